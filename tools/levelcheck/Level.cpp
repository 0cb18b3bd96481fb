/*
 * Turns numbered level files into lists of placements and gathers what is wrong with them as lines
 * of text. readLevels goes through the numbers from 1: levelPathIn picks the path, readLevel fills
 * the Level from either a Tiled map or the game's XML, and checkRules then tests order and bounds.
 * Messages are appended to the caller's list and a faulty level does not end the pass, so one run
 * reports on the whole set.
 */
#include "tools/levelcheck/Level.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/levels/TiledMap.h"

namespace levelcheck {

namespace {

// Declared apart from its definition because GCC takes the attribute, which checks arguments
// against the format, only on a declaration.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    // Longer messages are cut at 511 characters; vsnprintf still ends them with a null.
    char buf[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

// Shortest decimal text of a float ("87.5", "1700").
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string baseName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// i must index placements. objectIds runs parallel to it for Tiled maps and is empty for XML
// levels, whose messages then give the line alone.
std::string Level::where(std::size_t i) const {
    const Placement& p = placements[i];
    std::string at = baseName(file) + " line " + std::to_string(p.line);
    if (i < objectIds.size()) at += ", object " + std::to_string(objectIds[i]);
    return at;
}

bool isTiledMap(const std::string& path) { return std::filesystem::path(path).extension() == ".tmx"; }

int levelNumberOf(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    int n = 0;
    char rest[8] = {};
    // The width 7 leaves room in rest for the closing null.
    if (std::sscanf(name.c_str(), "map_%d.%7s", &n, rest) != 2 || n < 1) return 0;
    const std::string ext = rest;
    // Rebuilding the name rejects spellings that sscanf lets through: "map_07.tmx" reads as 7, but
    // "map_7.tmx" is not the same name, so the result is 0.
    return (ext == "xml" || ext == "tmx") && name == "map_" + std::to_string(n) + "." + ext ? n : 0;
}

bool holdsTiledMaps(const std::string& dir) {
    std::error_code ec;
    // With ec, a directory that cannot be opened gives an empty range instead of an exception, and
    // the answer is false.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (isTiledMap(e.path().string()) && levelNumberOf(e.path().string()) > 0) return true;
    }
    return false;
}

std::string levelPathIn(const std::string& dir, int number) {
    std::string name = levelFileName(number);
    // One numbered map switches the whole directory: beside map_3.tmx, level 5 is sought as
    // map_5.tmx even if map_5.xml exists. The replacement counts on a four-character extension.
    if (holdsTiledMaps(dir)) name.replace(name.size() - 4, 4, ".tmx");
    return dir + "/" + name;
}

// True means the placements could be read, not that the file is faultless: problems may have grown
// either way.
bool readLevel(const std::string& path, int number, Level* level, std::vector<std::string>* problems) {
    level->number = number;
    level->file = path;
    // Cleared first, so that a reused Level keeps nothing of its former file when reading fails.
    level->placements.clear();
    level->objectIds.clear();
    const std::string name = baseName(path);
    if (isTiledMap(path)) {
        // Tiled gives every object an id, and an object without a name is a placement
        // named "": neither is a fault in a map.
        levels::MapRead map = levels::readMap(path);
        problems->insert(problems->end(), map.errors.begin(), map.errors.end());
        level->placements = std::move(map.level.placements);
        level->objectIds = std::move(map.objectIds);
        return map.readable;
    }

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems->push_back(format("%s: cannot read the file (%s)", name.c_str(), path.c_str()));
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();

    LevelText read = parseLevel(bytes.str(), true);
    if (read.status == LevelText::Status::NotXml) {
        problems->push_back(format("%s line %d: not well-formed XML (%s)", name.c_str(), read.errorLine,
                                   read.error.c_str()));
        return false;
    }
    if (read.status == LevelText::Status::TooDeep) {
        problems->push_back(format("%s line %d: nested deeper than %d elements", name.c_str(), read.errorLine,
                                   kMaxLevelDepth));
        return false;
    }
    for (const LeftOut& l : read.leftOut) {
        problems->push_back(format("%s line %d: placement %d has %s; the game leaves it out", name.c_str(), l.line,
                                   l.index, l.why.c_str()));
    }
    if (read.clipped.count > 0) {
        problems->push_back(format("%s: %s: a level holds at most %d placements, more than a chunk can show side "
                                   "by side; the game leaves them out",
                                   name.c_str(), describeClipped(read.clipped).c_str(), maxPlacements()));
    }
    for (const Placement& p : read.placements) {
        // The game places these too (id 0, name ""), but a shipped file names every placement.
        if (!p.hasId || !p.hasName) {
            problems->push_back(format("%s line %d: placement %d has no readable \"%s\"", name.c_str(), p.line, p.index,
                                       !p.hasId ? "id" : "name"));
        }
    }
    level->placements = std::move(read.placements);
    return true;
}

std::vector<std::string> checkRules(const Level& level) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < level.placements.size(); ++i) {
        const Placement& p = level.placements[i];
        // y grows downward, so it may stay equal or fall from one placement to the next. Only
        // neighbours are compared: 1500, 1400, 1450, 1420 reports just the 1450.
        if (i > 0 && p.y > level.placements[i - 1].y) {
            out.push_back(format("%s: placement %zu (y %s) lies below the one before it (y %s); "
                                 "placements are listed from the bottom of the chunk upward",
                                 level.where(i).c_str(), i + 1, num(p.y).c_str(),
                                 num(level.placements[i - 1].y).c_str()));
        }
        const std::optional<Body> body = bodyOf(p.type);   // the reader keeps known types only
        if (!body) continue;
        // A placement's position is its body's centre: 120 wide at x 50 spans -10 to 110 and is
        // reported, while touching an edge exactly passes.
        const float left = p.x - body->width / 2, right = p.x + body->width / 2;
        const float top = p.y - body->height / 2, bottom = p.y + body->height / 2;
        if (left < 0 || right > kTrackWidth || top < 0 || bottom > kChunkHeight) {
            out.push_back(format("%s: the %s (type %d) at x %s y %s reaches outside the %g × %g chunk",
                                 level.where(i).c_str(), typeName(p.type), p.type, num(p.x).c_str(), num(p.y).c_str(),
                                 static_cast<double>(kTrackWidth), static_cast<double>(kChunkHeight)));
        }
    }
    return out;
}

bool readLevels(const std::string& dir, int count, std::vector<Level>* levels, std::vector<std::string>* problems) {
    // Each number keeps its slot, at index n - 1, even when its file cannot be read.
    levels->assign(static_cast<std::size_t>(count), Level{});
    bool ok = true;
    for (int n = 1; n <= count; ++n) {
        Level& level = (*levels)[static_cast<std::size_t>(n - 1)];
        const std::size_t before = problems->size();
        readLevel(levelPathIn(dir, n), n, &level, problems);
        std::vector<std::string> broken = checkRules(level);
        problems->insert(problems->end(), broken.begin(), broken.end());
        // Judged by the list's growth rather than readLevel's result, so a level that reads well
        // but breaks a rule fails too.
        if (problems->size() != before) ok = false;
    }
    return ok;
}

}  // namespace levelcheck
