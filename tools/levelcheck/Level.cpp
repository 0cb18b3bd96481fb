#include "tools/levelcheck/Level.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>


namespace levelcheck {

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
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

bool readLevel(const std::string& path, int number, Level* level, std::vector<std::string>* problems) {
    level->number = number;
    level->file = path;
    level->placements.clear();
    const std::string name = baseName(path);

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
    const std::string name = baseName(level.file);
    for (std::size_t i = 0; i < level.placements.size(); ++i) {
        const Placement& p = level.placements[i];
        if (i > 0 && p.y > level.placements[i - 1].y) {
            out.push_back(format("%s line %d: placement %zu (y %s) lies below the one before it (y %s); "
                                 "placements are listed from the bottom of the chunk upward",
                                 name.c_str(), p.line, i + 1, num(p.y).c_str(),
                                 num(level.placements[i - 1].y).c_str()));
        }
        const std::optional<Body> body = bodyOf(p.type);   // the reader keeps known types only
        if (!body) continue;
        const float left = p.x - body->width / 2, right = p.x + body->width / 2;
        const float top = p.y - body->height / 2, bottom = p.y + body->height / 2;
        if (left < 0 || right > kTrackWidth || top < 0 || bottom > kChunkHeight) {
            out.push_back(format("%s line %d: the %s (type %d) at x %s y %s reaches outside the %g × %g chunk",
                                 name.c_str(), p.line, typeName(p.type), p.type, num(p.x).c_str(), num(p.y).c_str(),
                                 static_cast<double>(kTrackWidth), static_cast<double>(kChunkHeight)));
        }
    }
    return out;
}

bool readLevels(const std::string& dir, int count, std::vector<Level>* levels, std::vector<std::string>* problems) {
    levels->assign(static_cast<std::size_t>(count), Level{});
    bool ok = true;
    for (int n = 1; n <= count; ++n) {
        Level& level = (*levels)[static_cast<std::size_t>(n - 1)];
        const std::size_t before = problems->size();
        readLevel(dir + "/" + levelFileName(n), n, &level, problems);
        std::vector<std::string> broken = checkRules(level);
        problems->insert(problems->end(), broken.begin(), broken.end());
        if (problems->size() != before) ok = false;
    }
    return ok;
}

}  // namespace levelcheck
