/*
 * Prepares words for one-line messages: shown() escapes and cuts text byte by byte, and
 * errnoText() starts the system's reason in lower case.
 */
#include "desktop/Messages.h"

#include <cctype>
#include <cstdio>
#include <cstring>

std::string shown(std::string_view text, std::size_t keep) {
    std::string out;
    // Counts input bytes; escapes can make the output four times as long.
    const std::size_t n = text.size() > keep ? keep : text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so byte 0xC3 prints as \xc3 without sign extension.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (n < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string errnoText(int error) {
    std::string why = std::strerror(error);
    if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    return why;
}
