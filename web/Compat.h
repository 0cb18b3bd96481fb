// What the page's C++ library (Emscripten 3.1.6's libc++) lacks, for code written
// against the desktop's: given to every C++ file of the web build (-include).
#pragma once

#ifdef __cplusplus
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
