// Whole numbers in command-line values and script words: the whole text is the number,
// with nothing before or after it.
#pragma once

#include <charconv>
#include <string>

// An int, with an optional '-': "-12".
inline bool readInt(const std::string& text, int* out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// A count, digits only: "240" (no sign, not even '+').
inline bool readCount(const std::string& text, unsigned long* out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}
