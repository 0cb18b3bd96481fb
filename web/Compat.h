// What the page's C library (Emscripten's musl) lacks of glibc's, for code written
// against both: given to every file of the web build (-include).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
// rename() that, with RENAME_NOREPLACE, fails with EEXIST instead of replacing a file.
// The page has one thread: nothing comes between the check and the rename.
int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags);
#endif

#ifdef __cplusplus
}

// std::bit_cast came to Emscripten's C++ library after the version Debian has.
#include <version>
#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
