// Whole numbers in command-line values and script words: the whole text is the number,
// with nothing before or after it.
#pragma once

#include <charconv>
#include <climits>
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

// For a text that did not read as a number at most `max` (and at least `min`): "too
// large: at most 2147483647" (or "too small: at least -2147483648") when it is a whole
// number beyond them, "" when it is no whole number at all.
inline std::string rangeProblem(const std::string& text, long long min, unsigned long long max) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t digits = negative ? 1 : 0;
    if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos) return "";
    if (negative) return min < 0 ? "too small: at least " + std::to_string(min) : "";
    return "too large: at most " + std::to_string(max);
}

inline std::string intRangeProblem(const std::string& text) { return rangeProblem(text, INT_MIN, INT_MAX); }
