// The level file reader (UIUtils::getMapData) on "map_1.xml" in the scratch asset
// root. Promises checked: the record's id is the level number; placements are the
// root's child elements in order, each kept or left out and told (the first ten one a
// line, the rest in one, those past the level's limit in one more); a document
// that is not well-formed gives no placements and one line; every position kept is
// finite.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "fuzz/FuzzSupport.h"
#include "game/app/UIUtils.h"
#include "game/rules/LevelFile.h"

namespace {
constexpr int kNamed = 10;   // the placements left out that a file's lines name one by one
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::beginInput();
    const std::string text = fuzz::textOf(data, size);
    fuzz::writeAsset("map_1.xml", text);
    const MapData level = UIUtils::getMapData(1);
    FUZZ_CHECK(level.id == 1, "level 1 read with id " + std::to_string(level.id));

    // How many elements the root holds, by TinyXML's own count.
    // (padded with NULs as the reader does: TinyXML may step past the end of the text)
    const std::string padded = text + std::string(4, '\0');
    TiXmlDocument doc;
    doc.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = doc.RootElement();
    const int lines = fuzz::logCount("level");
    if (doc.Error() || !root) {
        FUZZ_CHECK(level.placements.empty(), "placements read from a broken document");
        FUZZ_CHECK(lines == 1, std::to_string(lines) + " lines for a broken document");
    } else {
        int elements = 0;
        for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) ++elements;
        const int kept = static_cast<int>(level.placements.size());
        // Those read and left out are told one a line, the first ten, then one line counts
        // the rest; those past a level's limit are never read, and one line tells them.
        const int clipped = std::max(0, elements - rules::maxPlacements());
        const int leftOut = elements - clipped - kept;
        const int told = std::min(leftOut, kNamed) + (leftOut > kNamed ? 1 : 0) + (clipped > 0 ? 1 : 0);
        FUZZ_CHECK(leftOut >= 0 && lines == told,
                   std::to_string(kept) + " of " + std::to_string(elements) + " placements kept (" +
                       std::to_string(clipped) + " past the limit) with " + std::to_string(lines) + " lines");
    }
    for (const ObjectPosData& p : level.placements)
        FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y), "placement '" + p.name + "' at a position not finite");
    fuzz::endInput();
    return 0;
}
