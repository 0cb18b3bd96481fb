// sheetpack OUT.png OUT.plist NAME PICTURE [NAME PICTURE ...]
// Packs the pictures (PNG) into one texture with 2 px padding and writes the sheet's
// property list, whose frames are named NAME. Any failure prints one line naming
// the file and exits with status 1, so the asset build stops there.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/sheetpack/Packer.h"

namespace {

constexpr int kPadding = 2;
constexpr int kMaxSide = 4096;

// "out/ui.png" gives "ui.png"; a path without a slash comes back whole.
std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int fail(const std::string& what) {
    std::fprintf(stderr, "sheetpack: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name and the two outputs make three, and the rest must be whole NAME PICTURE
    // pairs: argc 5 is one pair, 6 leaves a name without its picture.
    if (argc < 5 || (argc - 3) % 2 != 0)
        return fail("usage: sheetpack OUT.png OUT.plist NAME PICTURE [NAME PICTURE ...]");
    const std::string outPng = argv[1], outPlist = argv[2];

    std::vector<sheetpack::Item> items;
    std::vector<SDL_Surface*> pictures;
    // Captures by reference, so it frees whatever has been loaded by the time it is called. Each
    // early return before the pixels are copied has to call it.
    auto freeAll = [&] {
        for (SDL_Surface* s : pictures) SDL_FreeSurface(s);
    };
    for (int i = 3; i < argc; i += 2) {
        SDL_Surface* loaded = IMG_Load(argv[i + 1]);
        if (!loaded) {
            freeAll();
            return fail(std::string(argv[i + 1]) + ": cannot read picture for frame " + argv[i] +
                        " (" + IMG_GetError() + ")");
        }
        // One common 32-bit format lets the blits below copy pixels with their alpha, whatever
        // format the PNG was stored in.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) {
            freeAll();
            return fail(std::string(argv[i + 1]) + ": cannot convert (" + SDL_GetError() + ")");
        }
        // Both lists grow together, so the same index means the same picture here and in
        // sheet.frames.
        pictures.push_back(rgba);
        items.push_back({argv[i], rgba->w, rgba->h});
    }

    sheetpack::Sheet sheet;
    std::string error;
    if (!sheetpack::pack(items, kPadding, kMaxSide, &sheet, &error)) {
        freeAll();
        return fail(outPlist + ": " + error);
    }

    SDL_Surface* texture =
        SDL_CreateRGBSurfaceWithFormat(0, sheet.width, sheet.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!texture) {
        freeAll();
        return fail(outPng + ": cannot create the texture (" + SDL_GetError() + ")");
    }
    SDL_FillRect(texture, nullptr, 0);  // fully transparent between frames
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Blending onto the transparent texture would multiply colour by alpha: white at alpha 128
        // would be stored as about 128 grey instead of 255.
        SDL_SetSurfaceBlendMode(pictures[i], SDL_BLENDMODE_NONE);  // copy alpha as it is
        SDL_Rect dst{sheet.frames[i].x, sheet.frames[i].y, sheet.frames[i].width,
                     sheet.frames[i].height};
        SDL_BlitSurface(pictures[i], nullptr, texture, &dst);
    }
    freeAll();

    if (IMG_SavePNG(texture, outPng.c_str()) != 0) {
        // The message is copied before the next SDL call can replace it.
        std::string why = IMG_GetError();
        SDL_FreeSurface(texture);
        return fail(outPng + ": cannot write (" + why + ")");
    }
    SDL_FreeSurface(texture);

    // Opened only after the PNG is saved, so a failed picture leaves an existing property list
    // untouched.
    std::ofstream plist(outPlist, std::ios::binary | std::ios::trunc);
    plist << sheetpack::plistText(sheet, baseName(outPng));
    if (!plist.good()) return fail(outPlist + ": cannot write");
    return 0;
}
