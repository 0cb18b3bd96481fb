// The level files "map_%d.xml": a root element (any name) holding one element (any
// name) per object placement, in document order, each with the attributes "id",
// "name", "type", "x" and "y". Deeper elements, text and comments are ignored, and so
// is any other attribute.
//
// Broken input never stops the game; each fault is one log line:
// - a file that is missing, unreadable or not well-formed XML (no root element) gives
//   a level with no placements: its chunk has its walls and nothing else;
// - a placement without "id" gets id 0, one without "name" the name "";
// - a placement without a readable "type", "x" or "y" (absent, not a number, or a
//   position that is not a finite 32-bit float) is left out: without a type or a
//   position it can't be placed fairly, and a made-up type 0 would put a harmful
//   item on the track. The line names the file, the placement's index among the
//   root's elements (from 1) and its line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "engine/base/Log.h"
#include "engine/base/XmlGuard.h"
#include "engine/files/FileUtils.h"
#include "game/app/UIUtils.h"

namespace {

constexpr const char* kTag = "level";
constexpr int kLevelCount = 30;
constexpr int kMaxDepth = 64;   // elements; a level uses 2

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

}  // namespace

MapData UIUtils::getMapData(int n) {
    char file[32];
    std::snprintf(file, sizeof file, "map_%d.xml", n);
    MapData level;
    level.id = n;

    // A missing or unreadable file is logged by the file lookup, with its name.
    std::optional<std::string> text = eng::FileUtils::getInstance().readText(file);
    if (!text) return level;

    // A level is a root and its placements; a file nested far deeper is not a level,
    // and would run TinyXML's recursive reader out of stack.
    if (const std::size_t at = eng::xml::tooDeepAt(*text, kMaxDepth); at != std::string::npos) {
        const long line = 1 + std::count(text->begin(), text->begin() + static_cast<long>(at), '\n');
        ENG_LOGE(kTag, "level file \"%s\" is nested deeper than %d elements (line %ld): level %d has no placements",
                 file, kMaxDepth, line, n);
        return level;
    }

    // TinyXML's line count takes a good share of the parse: the normal reading goes
    // without it, and a file with a fault is read again for the lines in its log lines.
    TiXmlDocument doc;
    parse(&doc, *text, false);
    const TiXmlElement* root = doc.RootElement();
    if (doc.Error() || !root) {
        TiXmlDocument lined;
        parse(&lined, *text, true);
        std::string why = lined.Error() ? lined.ErrorDesc() : "no root element";
        if (!why.empty() && why.back() == '.') why.pop_back();
        ENG_LOGE(kTag, "level file \"%s\" is not well-formed XML (%s, line %d, column %d): level %d has no placements",
                 file, why.c_str(), lined.ErrorRow(), lined.ErrorCol(), n);
        return level;
    }

    std::vector<std::pair<int, const char*>> leftOut;   // placement index (from 1), attribute
    int index = 0;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        ++index;
        ObjectPosData p;
        bool hasType = false, hasX = false, hasY = false;
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            const std::string& name = a->NameTStr();
            if (name == "id") {
                int v = 0;
                if (a->QueryIntValue(&v) == TIXML_SUCCESS) p.id = v;
            } else if (name == "name") {
                p.name = a->ValueStr();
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
        if (!hasType || !hasX || !hasY) {
            leftOut.emplace_back(index, !hasType ? "type" : !hasX ? "x" : "y");
            continue;
        }
        level.placements.push_back(std::move(p));
    }

    if (!leftOut.empty()) {
        TiXmlDocument lined;
        parse(&lined, *text, true);
        const TiXmlElement* e = lined.RootElement() ? lined.RootElement()->FirstChildElement() : nullptr;
        int at = 1;
        for (const auto& [i, attribute] : leftOut) {
            for (; e && at < i; ++at) e = e->NextSiblingElement();
            ENG_LOGW(kTag, "level file \"%s\": placement %d (line %d) has no readable \"%s\"; left out", file, i,
                     e ? e->Row() : 0, attribute);
        }
    }
    return level;
}

std::vector<MapData> UIUtils::getAllMapData() {
    std::vector<MapData> levels;
    levels.reserve(kLevelCount);
    for (int n = 1; n <= kLevelCount; ++n) levels.push_back(getMapData(n));
    return levels;
}
