// The level files "map_%d.xml", read with the one level reader (game/rules/LevelFile.h)
// and turned into the game's level records. Broken input never stops the game; each
// fault is one log line naming the file:
// - a file that is missing, unreadable, not well-formed XML or nested too deep gives a
//   level with no placements: its chunk has its walls and nothing else;
// - a placement without "id" gets id 0, one without "name" the name "";
// - a placement that can't be placed (no readable type or position, a type that is no
//   sprite type, a centre outside the chunk) is left out, named by its place among the
//   root's elements and its line; after the first ten of a file, one line counts the
//   rest (the level checker names each);
// - the placements beyond the most a level holds (rules::maxPlacements) are left out
//   in one line.
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "game/app/UIUtils.h"
#include "game/rules/LevelFile.h"
#include "game/rules/RunRules.h"

namespace {
constexpr const char* kTag = "level";
constexpr std::size_t kLeftOutNamed = 10;  // a file's left-out placements told one by one
}  // namespace

MapData UIUtils::getMapData(int n) {
    const std::string file = rules::levelFileName(n);
    MapData level;
    level.id = n;

    // A missing or unreadable file is logged by the file lookup, with its name.
    std::optional<std::string> text = eng::FileUtils::getInstance().readText(file);
    if (!text) return level;

    rules::LevelText read = rules::parseLevel(*text, false);
    switch (read.status) {
        case rules::LevelText::Status::TooDeep:
            ENG_LOGE(kTag, "level file \"%s\" is nested deeper than %d elements (line %d): level %d has no placements",
                     file.c_str(), rules::kMaxLevelDepth, read.errorLine, n);
            return level;
        case rules::LevelText::Status::NotXml:
            ENG_LOGE(kTag, "level file \"%s\" is not well-formed XML (%s): level %d has no placements", file.c_str(),
                     read.error.c_str(), n);
            return level;
        case rules::LevelText::Status::Level: break;
    }
    for (std::size_t i = 0; i < read.leftOut.size() && i < kLeftOutNamed; ++i) {
        const rules::LeftOut& l = read.leftOut[i];
        ENG_LOGW(kTag, "level file \"%s\": placement %d (line %d) has %s; left out", file.c_str(), l.index, l.line,
                 l.why.c_str());
    }
    if (read.leftOut.size() > kLeftOutNamed) {
        ENG_LOGW(kTag, "level file \"%s\": %zu more placements left out, the first at line %d (levelcheck names each)",
                 file.c_str(), read.leftOut.size() - kLeftOutNamed, read.leftOut[kLeftOutNamed].line);
    }
    if (read.clipped.count > 0) {
        ENG_LOGW(kTag, "level file \"%s\": %s left out: a level holds at most %d placements, more than a chunk can "
                 "show side by side",
                 file.c_str(), rules::describeClipped(read.clipped).c_str(), rules::maxPlacements());
    }
    level.placements.reserve(read.placements.size());
    for (rules::Placement& p : read.placements) {
        level.placements.push_back(ObjectPosData{p.id, std::move(p.name), p.type, p.x, p.y});
    }
    return level;
}

std::vector<MapData> UIUtils::getAllMapData() {
    std::vector<MapData> levels;
    levels.reserve(rules::kLevelCount);
    for (int n = 1; n <= rules::kLevelCount; ++n) levels.push_back(getMapData(n));
    return levels;
}
