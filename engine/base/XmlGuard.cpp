#include "engine/base/XmlGuard.h"

namespace eng::xml {

std::size_t tooDeepAt(const std::string& text, int maxDepth) {
    constexpr std::size_t npos = std::string::npos;
    int depth = 0;
    for (std::size_t i = text.find('<'); i != npos; i = text.find('<', i + 1)) {
        if (text.compare(i, 4, "<!--") == 0 || text.compare(i, 9, "<![CDATA[") == 0) {
            i = text.find(text[i + 2] == '-' ? "-->" : "]]>", i);
            if (i == npos) return npos;
            continue;
        }
        std::size_t end = i + 1;
        for (char quote = 0; end < text.size(); ++end) {
            const char c = text[end];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (end >= text.size()) return npos;
        const char kind = text[i + 1];
        if (kind == '/') {
            if (depth > 0) --depth;
        } else if (kind != '?' && kind != '!' && text[end - 1] != '/' && ++depth > maxDepth) {
            return i;
        }
        i = end;
    }
    return npos;
}

std::string nulPadded(const std::string& text, std::size_t length) {
    if (length > text.size()) length = text.size();
    std::string padded;
    padded.reserve(length + 4);
    padded.append(text, 0, length).append(4, '\0');
    return padded;
}

}  // namespace eng::xml
