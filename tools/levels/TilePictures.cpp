#include "tools/levels/TilePictures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <SDL_image.h>
#include <rapidjson/document.h>

#include "game/rules/RunRules.h"
#include "game/rules/SpriteTypes.h"
#include "tools/levelpreview/PictureBook.h"

namespace fs = std::filesystem;

namespace levels {

namespace {

SDL_Surface* blank(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    return s;
}

}  // namespace

void drawOver(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) return;
    for (int sy = 0; sy < s->h; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst->h) continue;
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + sy * s->pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int sx = 0; sx < s->w; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst->w) continue;
            const Uint32 a = from[sx], b = to[dx];
            const double sa = (a >> 24) / 255.0, da = (b >> 24) / 255.0;
            const double oa = sa + da * (1 - sa);
            if (oa <= 0) continue;
            Uint32 out = static_cast<Uint32>(std::lround(oa * 255)) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const double sc = (a >> shift & 0xFF), dc = (b >> shift & 0xFF);
                out |= static_cast<Uint32>(std::lround((sc * sa + dc * da * (1 - sa)) / oa)) << shift;
            }
            to[dx] = out;
        }
    }
    SDL_FreeSurface(s);
}

namespace {

bool save(SDL_Surface* s, const fs::path& path, std::vector<std::string>* problems) {
    if (IMG_SavePNG(s, path.string().c_str()) == 0) return true;
    problems->push_back("cannot write " + path.string() + " (" + SDL_GetError() + ")");
    return false;
}

double number(const rapidjson::Value& o, const char* key, double fallback) {
    if (!o.IsObject()) return fallback;
    auto it = o.FindMember(key);
    return it != o.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : fallback;
}

}  // namespace

SDL_Surface* armaturePose(const std::string& assetDir, const std::string& name, const PictureBook& book, int width,
                          int height, std::vector<std::string>* problems) {
    fs::path file;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(assetDir, ec)) {
        if (e.is_regular_file() && e.path().filename() == name + ".ExportJson") file = e.path();
    }
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) {
        problems->push_back("no armature " + name + ".ExportJson under " + assetDir);
        return nullptr;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(bytes.str().c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("bones") || !doc["bones"].IsArray()) {
        problems->push_back(file.string() + ": no armature (not JSON, or no \"bones\" array)");
        return nullptr;
    }
    const rapidjson::Value* tracks = nullptr;
    if (doc.HasMember("animations") && doc["animations"].IsArray() && !doc["animations"].Empty() &&
        doc["animations"][0].IsObject() && doc["animations"][0].HasMember("tracks") &&
        doc["animations"][0]["tracks"].IsObject()) {
        tracks = &doc["animations"][0]["tracks"];
    }

    struct Part {
        std::string frame;
        double x = 0, y = 0;   // the bone's origin from the armature's, y up
        double z = 0;
        int order = 0;
    };
    std::map<std::string, std::pair<double, double>> origin;   // by bone, parents come first
    std::vector<Part> parts;
    bool turned = false;
    int order = 0;
    for (const rapidjson::Value& bone : doc["bones"].GetArray()) {
        if (!bone.IsObject() || !bone.HasMember("name") || !bone["name"].IsString()) continue;
        const std::string boneName = bone["name"].GetString();
        const rapidjson::Value* key = nullptr;
        if (tracks && tracks->HasMember(boneName.c_str())) {
            const rapidjson::Value& track = (*tracks)[boneName.c_str()];
            if (track.IsArray() && !track.Empty()) key = &track[0];
        }
        static const rapidjson::Value none(rapidjson::kObjectType);
        const rapidjson::Value& k = key ? *key : none;
        double x = number(bone, "x", 0) + number(k, "x", 0), y = number(bone, "y", 0) + number(k, "y", 0);
        turned |= number(bone, "rotation", 0) + number(k, "rotation", 0) != 0;
        turned |= number(bone, "scaleX", 1) * number(k, "scaleX", 1) != 1 ||
                  number(bone, "scaleY", 1) * number(k, "scaleY", 1) != 1;
        if (bone.HasMember("parent") && bone["parent"].IsString()) {
            auto p = origin.find(bone["parent"].GetString());
            if (p != origin.end()) {
                x += p->second.first;
                y += p->second.second;
            }
        }
        origin[boneName] = {x, y};
        const bool visible = !k.IsObject() || !k.HasMember("visible") || !k["visible"].IsBool() || k["visible"].GetBool();
        const int display = static_cast<int>(number(k, "display", 0));
        if (!visible || display < 0 || !bone.HasMember("displays") || !bone["displays"].IsArray()) continue;
        const rapidjson::Value& displays = bone["displays"];
        if (display >= static_cast<int>(displays.Size()) || !displays[display].IsObject() ||
            !displays[display].HasMember("frame") || !displays[display]["frame"].IsString()) {
            continue;
        }
        parts.push_back({displays[display]["frame"].GetString(), x, y, number(bone, "z", 0), order++});
    }
    if (turned) problems->push_back(file.string() + ": a bone is turned or scaled in the first pose; drawn without it");

    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.z < b.z; });
    SDL_Surface* out = blank(width, height);
    if (!out) return nullptr;
    for (const Part& part : parts) {
        SDL_Surface* pic = book.frame(part.frame);
        if (!pic) {
            problems->push_back(file.string() + ": no frame " + part.frame + " in the sheets; that part is left out");
            continue;
        }
        // A frame is drawn centred on its bone; the picture's y runs down.
        const int left = static_cast<int>(std::floor(width / 2.0 + part.x - pic->w / 2.0 + 0.5));
        const int top = static_cast<int>(std::floor(height / 2.0 - part.y - pic->h / 2.0 + 0.5));
        drawOver(out, pic, left, top);
    }
    return out;
}

bool writePictures(const std::string& assetDir, const std::string& mapDir, TileBook* book,
                   std::vector<std::string>* problems) {
    *book = TileBook::ofBodies();
    PictureBook sheets;
    if (sheets.load(assetDir) == 0) {
        problems->push_back("no sprite sheets under " + assetDir + " (the packaged assets: make build)");
        return false;
    }
    const fs::path dir = fs::path(mapDir) / kPictureFolder;
    std::error_code ec;
    fs::create_directories(dir, ec);
    bool ok = true;
    auto keep = [&](Picture* p, SDL_Surface* s, bool owned) {
        p->width = s->w;
        p->height = s->h;
        ok &= save(s, fs::path(mapDir) / p->file, problems);
        if (owned) SDL_FreeSurface(s);
    };

    for (int t = rules::kFirstType; t <= rules::kLastType; ++t) {
        const rules::Look look = rules::lookOf(t);
        Picture& p = book->sprites[t];
        if (!look.frame.empty()) {
            SDL_Surface* s = sheets.frame(look.frame);
            if (!s) {
                problems->push_back("no frame " + look.frame + " (type " + std::to_string(t) + ") in the sheets under " +
                                    assetDir);
                ok = false;
                continue;
            }
            keep(&p, s, false);
        } else {
            SDL_Surface* s = armaturePose(assetDir, look.armature, sheets, p.width, p.height, problems);
            if (!s) {
                ok = false;
                continue;
            }
            keep(&p, s, true);
        }
    }

    SDL_Surface* wall = sheets.picture("img/m1.png");
    SDL_Surface* back = sheets.picture("img/m1_bk.png");
    SDL_Surface* front = sheets.picture("img/m1_bk2.png");
    if (!wall || !back || !front) {
        problems->push_back("no " + std::string(!wall ? "img/m1.png" : !back ? "img/m1_bk.png" : "img/m1_bk2.png") +
                            " under " + assetDir);
        return false;
    }
    keep(&book->wall, wall, false);
    // The grove: the back layer and the front one over it, one screen each, from the top.
    SDL_Surface* ground = blank(book->background.width, book->background.height);
    if (!ground) return false;
    for (int top = 0; top < ground->h; top += static_cast<int>(rules::kScreenHeight)) {
        SDL_Rect at{0, top, back->w, back->h};
        SDL_SetSurfaceBlendMode(back, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(back, nullptr, ground, &at);
        drawOver(ground, front, 0, top);
    }
    keep(&book->background, ground, true);
    return ok;
}

}  // namespace levels
