#include "tools/levels/LevelWrite.h"

#include <charconv>
#include <cstdio>

#include <tinyxml.h>

#include "engine/base/XmlGuard.h"

namespace levels {

const char* const kFormatNote =
    "One element per object, from the bottom of the chunk upward: x is the centre from the\n"
    "     left edge of the 540-wide track, y the centre downward from the chunk's top edge.";

namespace {

std::string trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// A comment may not hold "--" nor end in "-": a designer's text is kept readable as XML.
std::string commentText(std::string s) {
    for (std::size_t at = s.find("--"); at != std::string::npos; at = s.find("--", at)) s.replace(at, 2, "- -");
    if (!s.empty() && s.back() == '-') s += ' ';
    return s;
}

}  // namespace

std::string shortest(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string shortest(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

int significantDigits(float v) {
    const std::string text = shortest(v);
    int digits = 0;
    bool leading = true;
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        ++digits;
    }
    // Trailing zeros of a whole number ("1700") are exact without being kept.
    if (text.find_first_of(".eE") == std::string::npos) {
        for (auto it = text.rbegin(); it != text.rend() && *it == '0' && digits > 1; ++it) --digits;
    }
    return digits;
}

std::string attributeText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char ref[8];
                    std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += ref;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string levelFileText(const LevelData& level) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (!level.comment.empty()) out += "<!-- " + commentText(level.comment) + " -->\n";
    out += std::string("<!-- ") + kFormatNote + " -->\n";
    out += "<map>\n";
    for (const rules::Placement& p : level.placements) {
        out += "  <object id=\"" + std::to_string(p.id) + "\" name=\"" + attributeText(p.name) + "\" type=\"" +
               std::to_string(p.type) + "\" x=\"" + shortest(p.x) + "\" y=\"" + shortest(p.y) + "\"/>\n";
    }
    out += "</map>\n";
    return out;
}

std::string levelComment(const std::string& text) {
    if (eng::xml::tooDeepAt(text, rules::kMaxLevelDepth) != std::string::npos) return "";
    TiXmlDocument doc;
    doc.SetTabSize(0);
    doc.Parse(eng::xml::nulPadded(text).c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) return "";
    const std::string note = trim(kFormatNote);
    for (const TiXmlNode* n = doc.FirstChild(); n && !n->ToElement(); n = n->NextSibling()) {
        if (!n->ToComment()) continue;
        const std::string c = trim(n->ValueStr());
        if (c != note && !c.empty()) return c;
    }
    return "";
}

}  // namespace levels
