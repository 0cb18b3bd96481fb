#include "engine/settings/SessionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace eng {

SessionLock::~SessionLock() { release(); }

SessionLock::Result SessionLock::acquire(const std::string& folder) {
    release();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Result::Unavailable;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        // A file system without locks (some network drives) can't tell: play on.
        return busy ? Result::Busy : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Held;
}

void SessionLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);   // closing the only descriptor drops the lock
    fd_ = -1;
}

}  // namespace eng
