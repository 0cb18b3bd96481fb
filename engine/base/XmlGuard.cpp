#include "engine/base/XmlGuard.h"

namespace eng::xml {

Outline outline(const std::string& text, int maxDepth, std::size_t keep) {
    constexpr std::size_t npos = std::string::npos;
    Outline out;
    int depth = 0;
    for (std::size_t i = text.find('<'); i != npos; i = text.find('<', i + 1)) {
        if (text.compare(i, 4, "<!--") == 0 || text.compare(i, 9, "<![CDATA[") == 0) {
            i = text.find(text[i + 2] == '-' ? "-->" : "]]>", i);
            if (i == npos) return out;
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
        if (end >= text.size()) return out;
        const char kind = text[i + 1];
        if (kind == '/') {
            if (depth > 0) --depth;
        } else if (kind != '?' && kind != '!') {
            if (depth == 0 && out.root.empty()) {
                const std::size_t nameEnd = text.find_first_of(" \t\r\n/>", i + 1);
                out.root = text.substr(i + 1, nameEnd - i - 1);
            } else if (depth == 1 && ++out.children == keep + 1) {
                out.cutAt = i;
            }
            if (text[end - 1] != '/' && ++depth > maxDepth) {
                out.tooDeepAt = i;
                return out;
            }
        }
        i = end;
    }
    return out;
}

std::size_t tooDeepAt(const std::string& text, int maxDepth) {
    return outline(text, maxDepth, std::string::npos).tooDeepAt;
}

std::string nulPadded(const std::string& text, std::size_t length) {
    if (length > text.size()) length = text.size();
    std::string padded;
    padded.reserve(length + 4);
    padded.append(text, 0, length).append(4, '\0');
    return padded;
}

}  // namespace eng::xml
