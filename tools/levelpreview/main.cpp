// levelpreview: draws level chunks to PNG so a designer can look instead of reading
// XML. Each picture is the whole 540 × 1920 chunk, its top edge at the top (so a
// pixel row is the file's y): the wall strips, the columns the cat's collision
// rectangle covers on each wall (x 50–160 and 380–490), every object's picture from
// the packaged sheets (a coloured box where there is none, as for the windmill's
// animation) with its collision rectangle outlined (red harmful, gold coin, blue
// pick-up) and its type written above it, and a ruler of y every 240.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "tools/levelcheck/Level.h"
#include "tools/levelpreview/PictureBook.h"
#include "tools/levelpreview/TinyFont.h"

using namespace levelcheck;

namespace {

constexpr int kWidth = static_cast<int>(kTrackWidth), kHeight = static_cast<int>(kChunkHeight);
constexpr int kOverviewScale = 4;  // the overview shows every chunk at a quarter of its size

void usage(FILE* out) {
    std::fprintf(out,
        "usage: levelpreview [--assets DIR] [--out DIR] [--overview FILE] MAPDIR [LEVEL ...]\n"
        "       levelpreview [--assets DIR] [--out DIR] FILE\n"
        "\n"
        "Draws map_LEVEL.xml of MAPDIR (every level 1 to 30 when none is named) to OUT/map_LEVEL.png:\n"
        "the 540 x 1920 chunk with its walls, each object's picture and collision rectangle (red\n"
        "harmful, gold coin, blue pick-up) and type, the cat's columns on both walls and a ruler of y.\n"
        "A MAPDIR that holds Tiled maps (any map_N.tmx, as tools/levels writes them) is drawn from\n"
        "its maps map_LEVEL.tmx instead; one FILE (map_N.xml or map_N.tmx) draws that level.\n"
        "\n"
        "  --assets DIR     the packaged asset tree with the sheets (default build/assets); without\n"
        "                   it objects are coloured boxes\n"
        "  --out DIR        where the pictures go (default /tmp/purr-levels)\n"
        "  --overview FILE  also every chosen level side by side at 1/4 size, in one picture\n");
}

SDL_Color colorOf(int type) {
    switch (contactOf(type)) {
        case Contact::Coin: return {255, 200, 40, 255};
        case Contact::Harmful: return {240, 60, 50, 255};
        default: return {70, 160, 255, 255};   // a pick-up
    }
}

void fillBlended(SDL_Surface* target, SDL_Rect rect, SDL_Color c) {
    SDL_Surface* dot = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dot) return;
    SDL_FillRect(dot, nullptr, SDL_MapRGBA(dot->format, c.r, c.g, c.b, c.a));
    SDL_SetSurfaceBlendMode(dot, SDL_BLENDMODE_BLEND);
    SDL_BlitScaled(dot, nullptr, target, &rect);
    SDL_FreeSurface(dot);
}

void outline(SDL_Surface* target, SDL_Rect r, int t, SDL_Color c) {
    const Uint32 px = SDL_MapRGBA(target->format, c.r, c.g, c.b, c.a);
    SDL_Rect sides[4] = {{r.x, r.y, r.w, t}, {r.x, r.y + r.h - t, r.w, t}, {r.x, r.y, t, r.h}, {r.x + r.w - t, r.y, t, r.h}};
    for (SDL_Rect& s : sides) SDL_FillRect(target, &s, px);
}

// The cat's collision rectangle on a wall, as a column of the whole chunk.
SDL_Rect catColumn(float wallX, int direction) {
    const Rect r = catRectOf(wallX, kCatY, direction, false);
    return SDL_Rect{static_cast<int>(r.x), 0, static_cast<int>(r.width), kHeight};
}

SDL_Surface* render(const Level& level, PictureBook& book) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 30, 34, 48, 255));

    // Walls: "m1.png" strips laid every screen height, anchored at the outer edges.
    const int strip = static_cast<int>(kScreenHeight);
    SDL_Surface* wall = book.picture("img/m1.png");
    for (int row = 0; row < 2; ++row) {
        const int top = kHeight - (row + 1) * strip;
        if (wall) {
            SDL_Rect left{0, top, wall->w, wall->h}, right{kWidth - wall->w, top, wall->w, wall->h};
            SDL_BlitSurface(wall, nullptr, out, &left);
            SDL_BlitSurface(wall, nullptr, out, &right);
        } else {
            const int face = static_cast<int>(kWallFace);
            SDL_Rect left{0, top, face, strip}, right{kWidth - face, top, face, strip};
            SDL_FillRect(out, &left, SDL_MapRGBA(out->format, 142, 59, 39, 255));
            SDL_FillRect(out, &right, SDL_MapRGBA(out->format, 142, 59, 39, 255));
        }
    }
    // The cat's columns: its collision rectangle on the left and on the right wall.
    fillBlended(out, catColumn(kLeftWallX, -1), {255, 80, 220, 40});
    fillBlended(out, catColumn(kRightWallX, 1), {255, 80, 220, 40});
    // Ruler: y every 240 (the chunk seams at 0 and 1920 are the picture's edges).
    for (int y = 240; y < kHeight; y += 240) {
        fillBlended(out, {0, y, kWidth, 1}, {255, 255, 255, 60});
        TinyFont::draw(out, std::to_string(y), 4, y + 3, 2, {255, 255, 255, 220});
    }

    for (const Placement& p : level.placements) {
        const Body body = bodyOf(p.type).value_or(Body{6, 6});
        const SDL_Rect box{static_cast<int>(p.x - body.width / 2), static_cast<int>(p.y - body.height / 2),
                           static_cast<int>(body.width), static_cast<int>(body.height)};
        const SDL_Color c = colorOf(p.type);
        const std::string name = lookOf(p.type).frame;   // "" for the windmill, an animation
        if (SDL_Surface* pic = name.empty() ? nullptr : book.frame(name)) {
            SDL_Rect at{static_cast<int>(p.x) - pic->w / 2, static_cast<int>(p.y) - pic->h / 2, pic->w, pic->h};
            SDL_BlitSurface(pic, nullptr, out, &at);
        } else {
            fillBlended(out, box, {c.r, c.g, c.b, 110});
        }
        outline(out, box, 2, c);
        const std::string label = std::to_string(p.type) + " " + typeName(p.type);
        const int labelY = box.y >= 18 ? box.y - 16 : box.y + box.h + 3;
        const int labelX = std::clamp(static_cast<int>(p.x) - TinyFont::width(label, 2) / 2, 2,
                                      kWidth - 2 - TinyFont::width(label, 2));
        fillBlended(out, {labelX - 2, labelY - 2, TinyFont::width(label, 2) + 4, 18}, {0, 0, 0, 150});
        TinyFont::draw(out, label, labelX, labelY, 2, c);
    }

    const std::string title = "MAP " + std::to_string(level.number);
    const int tw = TinyFont::width(title, 3);
    fillBlended(out, {(kWidth - tw) / 2 - 6, 4, tw + 12, 33}, {0, 0, 0, 170});
    TinyFont::draw(out, title, (kWidth - tw) / 2, 10, 3, {255, 255, 255, 255});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets = "build/assets", outDir = "/tmp/purr-levels", overview, mapDir;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--assets" && hasValue) {
            assets = argv[++i];
        } else if (arg == "--out" && hasValue) {
            outDir = argv[++i];
        } else if (arg == "--overview" && hasValue) {
            overview = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && mapDir.empty()) {
            mapDir = arg;
        } else if (!arg.empty() && arg[0] != '-' && std::atoi(arg.c_str()) > 0) {
            numbers.push_back(std::atoi(arg.c_str()));
        } else {
            std::fprintf(stderr, "levelpreview: unknown or incomplete option \"%s\" (see --help)\n", arg.c_str());
            return 2;
        }
    }
    if (mapDir.empty()) {
        usage(stderr);
        return 2;
    }
    // One file, or levels of a folder (its Tiled maps when it holds any).
    std::vector<std::pair<int, std::string>> inputs;
    std::error_code dirError;
    if (!std::filesystem::is_directory(mapDir, dirError)) {
        if (!numbers.empty()) {
            std::fprintf(stderr, "levelpreview: %s is one file; levels are named only with a folder\n", mapDir.c_str());
            return 2;
        }
        inputs.emplace_back(levelNumberOf(mapDir), mapDir);
    } else {
        if (numbers.empty()) {
            for (int n = 1; n <= kLevelCount; ++n) numbers.push_back(n);
        }
        for (int n : numbers) inputs.emplace_back(n, levelPathIn(mapDir, n));
    }

    PictureBook book;
    if (book.load(assets) == 0) {
        std::fprintf(stderr, "levelpreview: no sprite sheets under %s; objects are drawn as boxes\n", assets.c_str());
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);

    std::vector<SDL_Surface*> shots;
    int failed = 0;
    for (const auto& [n, file] : inputs) {
        Level level;
        std::vector<std::string> problems;
        const bool read = readLevel(file, n, &level, &problems);
        for (const std::string& p : checkRules(level)) problems.push_back(p);
        for (const std::string& p : problems) std::fprintf(stderr, "levelpreview: %s\n", p.c_str());
        if (!read) {
            ++failed;
            continue;
        }
        SDL_Surface* shot = render(level, book);
        const std::string path = outDir + "/map_" + std::to_string(n) + ".png";
        if (!shot || IMG_SavePNG(shot, path.c_str()) != 0) {
            std::fprintf(stderr, "levelpreview: cannot write %s (%s)\n", path.c_str(), SDL_GetError());
            ++failed;
        } else {
            std::printf("%s\n", path.c_str());
        }
        if (shot) shots.push_back(shot);
    }

    if (!overview.empty() && !shots.empty()) {
        const int w = kWidth / kOverviewScale, h = kHeight / kOverviewScale, gap = 8;
        const int count = static_cast<int>(shots.size());
        SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, count * (w + gap) + gap, h + 2 * gap, 32,
                                                            SDL_PIXELFORMAT_ARGB8888);
        if (sheet) {
            SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 12, 14, 20, 255));
            for (int i = 0; i < count; ++i) {
                SDL_Rect to{gap + i * (w + gap), gap, w, h};
                SDL_SoftStretchLinear(shots[static_cast<std::size_t>(i)], nullptr, sheet, &to);
            }
            if (IMG_SavePNG(sheet, overview.c_str()) != 0) {
                std::fprintf(stderr, "levelpreview: cannot write %s (%s)\n", overview.c_str(), SDL_GetError());
                ++failed;
            } else {
                std::printf("%s\n", overview.c_str());
            }
            SDL_FreeSurface(sheet);
        }
    }
    for (SDL_Surface* s : shots) SDL_FreeSurface(s);
    return failed ? 1 : 0;
}
