#include "game/rules/LevelFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <tinyxml.h>

#include "engine/base/XmlGuard.h"
#include "game/rules/RunRules.h"
#include "game/rules/SpriteTypes.h"

namespace rules {

namespace {

// TinyXML's double conversion, narrowed to float; false unless the result is finite.
bool readFloat(const TiXmlAttribute* a, float* out) {
    double v = 0;
    if (a->QueryDoubleValue(&v) != TIXML_SUCCESS) return false;
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    *out = static_cast<float>(v);
    return true;
}

void parse(TiXmlDocument* doc, const std::string& text, bool withLines) {
    doc->SetTabSize(withLines ? 4 : 0);   // 0: no line and column count
    doc->Parse(eng::xml::nulPadded(text).c_str(), nullptr, TIXML_ENCODING_UTF8);
}

int lineAt(const std::string& text, std::size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(std::min(offset, text.size())), '\n'));
}

bool insideChunk(float x, float y) { return x >= 0 && x <= kTrackWidth && y >= 0 && y <= kChunkHeight; }

}  // namespace

int maxPlacements() {
    static const int most = [] {
        float width = kTrackWidth, height = kChunkHeight;
        for (int type = kFirstType; type <= kLastType; ++type) {
            width = std::min(width, bodyOf(type)->width);
            height = std::min(height, bodyOf(type)->height);
        }
        // Boxes of the smallest width and height, centred anywhere in the chunk.
        return static_cast<int>((kTrackWidth + width) / width) * static_cast<int>((kChunkHeight + height) / height);
    }();
    return most;
}

std::string describeClipped(const Clipped& c) {
    char text[96];
    if (c.count == 1) {
        std::snprintf(text, sizeof text, "placement %d (line %d)", c.first, c.line);
    } else {
        std::snprintf(text, sizeof text, "placements %d to %d (from line %d)", c.first, c.first + c.count - 1, c.line);
    }
    return text;
}

std::string levelFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "map_%d.xml", number);
    return name;
}

LevelText parseLevel(const std::string& whole, bool withLines) {
    LevelText out;
    const int most = maxPlacements();
    const eng::xml::Outline shape = eng::xml::outline(whole, kMaxLevelDepth, static_cast<std::size_t>(most));
    if (shape.tooDeepAt != std::string::npos) {
        out.status = LevelText::Status::TooDeep;
        out.errorLine = lineAt(whole, shape.tooDeepAt);
        return out;
    }
    // The placements beyond the most a level holds are never parsed: the text ends
    // where the first of them starts, and the root is closed there.
    std::string cut;
    if (shape.cutAt != std::string::npos) {
        cut = whole.substr(0, shape.cutAt) + "</" + shape.root + ">";
        out.clipped = {most + 1, lineAt(whole, shape.cutAt), static_cast<int>(shape.children) - most};
    }
    const std::string& text = cut.empty() ? whole : cut;

    TiXmlDocument doc;
    parse(&doc, text, withLines);
    const TiXmlElement* root = doc.RootElement();
    if (doc.Error() || !root) {
        TiXmlDocument lined;
        parse(&lined, text, true);
        out.status = LevelText::Status::NotXml;
        std::string why = lined.Error() ? lined.ErrorDesc() : "no root element";
        if (!why.empty() && why.back() == '.') why.pop_back();
        char where[64];
        if (lined.Error() && lined.ErrorRow() > 0) {
            out.errorLine = lined.ErrorRow();
            std::snprintf(where, sizeof where, ", line %d, column %d", lined.ErrorRow(), lined.ErrorCol());
        } else {
            // A document cut short is found out only at its end, where TinyXML keeps no
            // position: the end is the place.
            out.errorLine = lineAt(text, text.size());
            std::snprintf(where, sizeof where, " at the end of the file, line %d", out.errorLine);
        }
        out.error = why + where;
        return out;
    }

    int index = 0;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        ++index;
        Placement p;
        p.line = withLines ? e->Row() : 0;
        p.index = index;
        bool hasType = false, hasX = false, hasY = false;
        p.hasId = p.hasName = false;
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            const std::string& name = a->NameTStr();
            if (name == "id") {
                int v = 0;
                p.hasId = a->QueryIntValue(&v) == TIXML_SUCCESS;
                if (p.hasId) p.id = v;
            } else if (name == "name") {
                p.name = a->ValueStr();
                p.hasName = true;
            } else if (name == "type") {
                int v = 0;
                hasType = a->QueryIntValue(&v) == TIXML_SUCCESS;
                if (hasType) p.type = v;
            } else if (name == "x") {
                hasX = readFloat(a, &p.x);
            } else if (name == "y") {
                hasY = readFloat(a, &p.y);
            }
        }
        const char* missing = !hasType ? "type" : !hasX ? "x" : !hasY ? "y" : nullptr;
        if (missing) {
            out.leftOut.push_back({index, p.line, std::string("no readable \"") + missing + "\""});
        } else if (!isKnownType(p.type)) {
            out.leftOut.push_back({index, p.line, "type " + std::to_string(p.type) + ", which is no sprite type (0 to 12)"});
        } else if (!insideChunk(p.x, p.y)) {
            char why[160];
            std::snprintf(why, sizeof why, "its centre at x %g y %g, outside the %g × %g chunk",
                          static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(kTrackWidth),
                          static_cast<double>(kChunkHeight));
            out.leftOut.push_back({index, p.line, why});
        } else {
            out.placements.push_back(std::move(p));
        }
    }

    if (!withLines && !out.leftOut.empty()) {
        // The lines of what was left out, from a second reading with the line count.
        TiXmlDocument lined;
        parse(&lined, text, true);
        const TiXmlElement* e = lined.RootElement() ? lined.RootElement()->FirstChildElement() : nullptr;
        int at = 1;
        for (LeftOut& l : out.leftOut) {
            for (; e && at < l.index; ++at) e = e->NextSiblingElement();
            l.line = e ? e->Row() : 0;
        }
    }
    return out;
}

}  // namespace rules
