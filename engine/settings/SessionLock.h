// One game at a time on a data folder: a lock on the folder itself (flock), held for
// as long as the object lives, by whichever copy of the game took it first. A second
// copy on the same folder would start from the same coins and the two would overwrite
// each other's gains; it is refused instead. The lock needs no file of its own, so it
// works in a read-only folder too, and the system drops it when the process ends,
// however it ends.
#pragma once

#include <string>

namespace eng {

class SessionLock {
public:
    enum class Result {
        Held,     // this process holds the folder now
        Busy,     // another process holds it
        Unavailable,  // no lock to be had (no such folder, a file system without locks): nothing to refuse
    };

    SessionLock() = default;
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    Result acquire(const std::string& folder);   // releases any folder held before
    void release();
    bool isHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace eng
