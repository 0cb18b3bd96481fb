/*
 * Turns sprite sheets into surfaces that can be drawn by name. load() walks the asset tree and
 * hands each property list to readSheet(), which loads the texture once and records a rectangle in
 * it per frame name. Pixels are copied out only when frame() is first asked for a name, and the
 * cut is kept for later calls. picture() loads single files through a cache of its own. load() has
 * to come first, since it fills the frame table and sets the folder picture() reads from.
 */
#include "tools/levelpreview/PictureBook.h"

#include <cstdio>
#include <filesystem>

#include <SDL_image.h>
#include <tinyxml.h>

namespace fs = std::filesystem;

PictureBook::~PictureBook() {
    // The book frees what it handed out, so callers must not. Entries in pictures_ may be null,
    // which SDL_FreeSurface ignores; frames_ only borrows from textures_.
    for (auto& [name, s] : cut_) SDL_FreeSurface(s);
    for (auto& [name, s] : textures_) SDL_FreeSurface(s);
    for (auto& [name, s] : pictures_) SDL_FreeSurface(s);
}

int PictureBook::load(const std::string& assetDir) {
    assetDir_ = assetDir;
    std::error_code ec;
    if (!fs::is_directory(assetDir, ec)) return 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(assetDir, ec)) {
        if (e.is_regular_file() && e.path().extension() == ".plist") readSheet(e.path().string());
    }
    // Counts distinct names: a name found in two sheets is one frame, with the rectangle read
    // last.
    return static_cast<int>(frames_.size());
}

void PictureBook::readSheet(const std::string& plistPath) {
    TiXmlDocument doc;
    if (!doc.LoadFile(plistPath.c_str(), TIXML_ENCODING_UTF8)) {
        std::fprintf(stderr, "levelpreview: %s is not readable XML (%s); its frames are left out\n", plistPath.c_str(),
                     doc.ErrorDesc());
        return;
    }
    const TiXmlElement* top = doc.RootElement() ? doc.RootElement()->FirstChildElement("dict") : nullptr;
    if (!top) return;
    // A property list dict: <key>name</key> followed by its value element.
    auto valueOf = [](const TiXmlElement* dict, const char* key) -> const TiXmlElement* {
        for (const TiXmlElement* k = dict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
            if (k->GetText() && std::string(k->GetText()) == key) return k->NextSiblingElement();
        }
        return nullptr;
    };
    const TiXmlElement* frames = valueOf(top, "frames");
    const TiXmlElement* meta = valueOf(top, "metadata");
    if (!frames || !meta) return;  // an emitter or another kind of list: no frames
    const TiXmlElement* textureName = valueOf(meta, "textureFileName");
    if (!textureName || !textureName->GetText()) return;

    const std::string texturePath = (fs::path(plistPath).parent_path() / textureName->GetText()).string();
    // A reference into the map, so loading below fills the entry in place and a second sheet with
    // the same texture reuses it. Failures erase the entry, leaving no null texture behind.
    SDL_Surface*& texture = textures_[texturePath];
    if (!texture) {
        SDL_Surface* raw = IMG_Load(texturePath.c_str());
        if (!raw) {
            std::fprintf(stderr, "levelpreview: cannot load %s (%s); its frames are left out\n", texturePath.c_str(),
                         IMG_GetError());
            textures_.erase(texturePath);
            return;
        }
        texture = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        if (!texture) {
            textures_.erase(texturePath);
            return;
        }
    }
    for (const TiXmlElement* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const TiXmlElement* dict = k->NextSiblingElement();
        if (!k->GetText() || !dict || dict->ValueStr() != "dict") continue;
        const TiXmlElement* rect = valueOf(dict, "frame");
        const TiXmlElement* rotated = valueOf(dict, "rotated");
        int x = 0, y = 0, w = 0, h = 0;
        // "{{2,3},{40,50}}" gives x 2, y 3, w 40, h 50; an entry without all four whole numbers is
        // skipped.
        if (!rect || !rect->GetText() || std::sscanf(rect->GetText(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h) != 4) continue;
        if (rotated && rotated->ValueStr() == "true") continue;  // our packer never turns frames
        // Keeps only rectangles wholly inside the texture, so frame() can cut without clipping.
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > texture->w || y + h > texture->h) continue;
        frames_[k->GetText()] = Frame{texture, SDL_Rect{x, y, w, h}};
    }
}

SDL_Surface* PictureBook::frame(const std::string& name) const {
    auto cut = cut_.find(name);
    if (cut != cut_.end()) return cut->second;
    auto it = frames_.find(name);
    if (it == frames_.end()) return nullptr;
    const Frame& f = it->second;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, f.rect.w, f.rect.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    // Copies colour and alpha unchanged. Blending onto the empty surface would darken soft edges:
    // red 255 at alpha 128 would arrive as about 128.
    SDL_SetSurfaceBlendMode(f.texture, SDL_BLENDMODE_NONE);
    SDL_Rect from = f.rect;
    SDL_BlitSurface(f.texture, &from, s, nullptr);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    cut_[name] = s;
    return s;
}

SDL_Surface* PictureBook::picture(const std::string& relativePath) {
    auto it = pictures_.find(relativePath);
    if (it != pictures_.end()) return it->second;
    SDL_Surface* s = nullptr;
    if (SDL_Surface* raw = IMG_Load((fs::path(assetDir_) / relativePath).string().c_str())) {
        s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        if (s) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    }
    // A failed load is stored as null too, so a missing file is tried only once.
    pictures_[relativePath] = s;
    return s;
}
