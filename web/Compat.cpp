/*
 * Supplies renameat2 on top of fstatat and renameat, turning RENAME_NOREPLACE into a look at the
 * new path before the rename.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags) {
    if (flags & ~static_cast<unsigned>(RENAME_NOREPLACE)) {
        errno = EINVAL;
        return -1;
    }
    struct stat st;
    // Not following links makes a dangling symlink count as taken.
    if ((flags & RENAME_NOREPLACE) && fstatat(newdirfd, newpath, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(olddirfd, oldpath, newdirfd, newpath);
}
