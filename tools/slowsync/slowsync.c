/* A preload that makes every sync of the disk slow, as a phone's flash on a bad day:
 *
 *   LD_PRELOAD=build/tools/slowsync/libslowsync.so SLOWSYNC_MS=300 build/purrdash ...
 *
 * fsync, fdatasync, syncfs, sync_file_range and msync each sleep SLOWSYNC_MS
 * milliseconds (300 by default) before doing the real work. With SLOWSYNC_LOG=FILE it
 * appends one line at exit: "syncs N main-thread M", M the syncs made on the process's
 * first thread (the game's main loop thread on the desktop), so that a check can tell
 * that no frame waited for the disk. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static atomic_long syncs, mainThreadSyncs;

static void slow(void) {
    const char* ms = getenv("SLOWSYNC_MS");
    long wait = ms ? atol(ms) : 300;
    atomic_fetch_add(&syncs, 1);
    if (syscall(SYS_gettid) == getpid()) atomic_fetch_add(&mainThreadSyncs, 1);
    struct timespec t = {wait / 1000, (wait % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

#define REAL(name, ret, ...) \
    static ret (*real_##name)(__VA_ARGS__); \
    if (!real_##name) *(void**)(&real_##name) = dlsym(RTLD_NEXT, #name)

int fsync(int fd) {
    REAL(fsync, int, int);
    slow();
    return real_fsync(fd);
}

int fdatasync(int fd) {
    REAL(fdatasync, int, int);
    slow();
    return real_fdatasync(fd);
}

int syncfs(int fd) {
    REAL(syncfs, int, int);
    slow();
    return real_syncfs(fd);
}

int sync_file_range(int fd, off64_t offset, off64_t nbytes, unsigned int flags) {
    REAL(sync_file_range, int, int, off64_t, off64_t, unsigned int);
    slow();
    return real_sync_file_range(fd, offset, nbytes, flags);
}

int msync(void* addr, size_t length, int flags) {
    REAL(msync, int, void*, size_t, int);
    if (flags & MS_SYNC) slow();
    return real_msync(addr, length, flags);
}

__attribute__((destructor)) static void report(void) {
    const char* path = getenv("SLOWSYNC_LOG");
    if (!path || !*path) return;
    FILE* f = fopen(path, "a");
    if (!f) return;
    fprintf(f, "syncs %ld main-thread %ld\n", atomic_load(&syncs), atomic_load(&mainThreadSyncs));
    fclose(f);
}
