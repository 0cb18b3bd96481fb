#include "tools/levelcheck/Level.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <tinyxml.h>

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

std::optional<Body> bodyOf(int type) {
    static const Body bodies[13] = {{75, 75},  {64, 64},   {91, 78},   {105, 105}, {59, 84},
                                    {79, 78},  {73, 97},   {120, 58},  {120, 58},  {180, 74},
                                    {180, 74}, {270, 81},  {270, 81}};
    if (type < 0 || type > 12) return std::nullopt;
    return bodies[type];
}

bool isHarmful(int type) { return type < 1 || type > 6; }

const char* typeName(int type) {
    switch (type) {
        case 0: return "harm";
        case 1: return "banana";
        case 2: return "pear";
        case 3: return "windmill";
        case 4: case 5: case 6: return "coin";
        case 7: case 8: case 9: case 10: case 11: case 12: return "block";
        default: return "unknown";
    }
}

std::string levelFileName(int number) { return "map_" + std::to_string(number) + ".xml"; }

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
    const std::string text = bytes.str();

    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = doc.RootElement();
    if (doc.Error() || !root) {
        problems->push_back(format("%s line %d: not well-formed XML (%s)", name.c_str(), doc.ErrorRow(),
                                   doc.Error() ? doc.ErrorDesc() : "no root element"));
        return false;
    }

    int index = 0;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        ++index;
        Placement p;
        p.line = e->Row();
        bool hasId = false, hasName = false, hasType = false, hasX = false, hasY = false;
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            const std::string& key = a->NameTStr();
            double v = 0;
            if (key == "id") {
                hasId = a->QueryIntValue(&p.id) == TIXML_SUCCESS;
            } else if (key == "name") {
                p.name = a->ValueStr();
                hasName = true;
            } else if (key == "type") {
                hasType = a->QueryIntValue(&p.type) == TIXML_SUCCESS;
            } else if (key == "x") {
                hasX = a->QueryDoubleValue(&v) == TIXML_SUCCESS && std::isfinite(v);
                p.x = static_cast<float>(v);
            } else if (key == "y") {
                hasY = a->QueryDoubleValue(&v) == TIXML_SUCCESS && std::isfinite(v);
                p.y = static_cast<float>(v);
            }
        }
        const char* missing = !hasId ? "id" : !hasName ? "name" : !hasType ? "type" : !hasX ? "x" : !hasY ? "y" : nullptr;
        if (missing) {
            problems->push_back(format("%s line %d: placement %d has no readable \"%s\"", name.c_str(), p.line, index,
                                       missing));
            // The game leaves out a placement it cannot place; without an id or a
            // name it still places it.
            if (!hasType || !hasX || !hasY) continue;
        }
        level->placements.push_back(std::move(p));
    }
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
        std::optional<Body> body = bodyOf(p.type);
        if (!body) {
            out.push_back(format("%s line %d: type %d is not a sprite type (0 to 12)", name.c_str(), p.line, p.type));
            continue;
        }
        const float left = p.x - body->width / 2, right = p.x + body->width / 2;
        const float top = p.y - body->height / 2, bottom = p.y + body->height / 2;
        if (left < 0 || right > kFieldWidth || top < 0 || bottom > kChunkHeight) {
            out.push_back(format("%s line %d: the %s (type %d) at x %s y %s reaches outside the %g × %g chunk",
                                 name.c_str(), p.line, typeName(p.type), p.type, num(p.x).c_str(), num(p.y).c_str(),
                                 static_cast<double>(kFieldWidth), static_cast<double>(kChunkHeight)));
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
