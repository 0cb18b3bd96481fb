#include "engine/files/RenameNoReplace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#ifdef __ANDROID__
#include <dlfcn.h>
#endif

namespace eng {

namespace {

#ifndef RENAME_NOREPLACE
constexpr unsigned kRenameNoReplace = 1;   // <linux/fs.h>; Android's headers before API 30 lack it
#else
constexpr unsigned kRenameNoReplace = RENAME_NOREPLACE;
#endif

using Renameat2 = int (*)(int, const char*, int, const char*, unsigned);

// The C library's renameat2, or null where it has none. On Android it is looked up as
// the game runs: the library is built for API 21, and only a phone with API 30 or later
// has it (calling the system call directly instead could be stopped by the app's
// seccomp filter on older releases, which would kill the process).
Renameat2 platformRenameat2() {
#if defined(__ANDROID__)
    static const Renameat2 found = reinterpret_cast<Renameat2>(dlsym(RTLD_DEFAULT, "renameat2"));
    return found;
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return [](int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
        return ::renameat2(fromDir, from, toDir, to, flags);
    };
#else
    return nullptr;
#endif
}

bool byKernel(const std::string& from, const std::string& to) {
    Renameat2 fn = platformRenameat2();
    if (!fn) {
        errno = ENOSYS;
        return false;
    }
    return fn(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kRenameNoReplace) == 0;
}

bool byHardLink(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) != 0) return false;   // EEXIST when `to` is there
    if (::unlink(from.c_str()) == 0) return true;
    // The old name could not go: take the new one back, so that nothing moved.
    const int why = errno;
    ::unlink(to.c_str());
    errno = why;
    return false;
}

bool byCheckedRename(const std::string& from, const std::string& to) {
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT) return false;   // not known to be free (a folder that can't be searched)
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// The kernel or the file system has no no-replace rename (an old kernel, a file system
// that refuses the flag): the next way is worth a try.
bool kernelLacksIt(int error) { return error == ENOSYS || error == EINVAL || error == EOPNOTSUPP; }

// The file system makes no hard links (or the system's policy forbids them).
bool noHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EACCES;
}

}  // namespace

bool renameNoReplaceBy(RenameWay way, const std::string& from, const std::string& to) {
    switch (way) {
    case RenameWay::Kernel: return byKernel(from, to);
    case RenameWay::HardLink: return byHardLink(from, to);
    case RenameWay::Checked: return byCheckedRename(from, to);
    }
    errno = EINVAL;
    return false;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    if (byKernel(from, to)) return true;
    if (!kernelLacksIt(errno)) return false;
    if (byHardLink(from, to)) return true;
    if (!noHardLinks(errno)) return false;
    return byCheckedRename(from, to);
}

}  // namespace eng
