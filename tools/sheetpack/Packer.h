// Sprite-sheet packing: places pictures on shelves in the smallest power-of-two
// texture that holds them, and writes the sheet's property list (the format in
// engine/README.md, "Sprite sheets"). Frames are packed untrimmed and upright.
#pragma once

#include <string>
#include <vector>

namespace sheetpack {

struct Item {
    std::string name;                // the frame name the game asks for
    int width = 0, height = 0;       // pixels
};

struct Placed {
    std::string name;
    int x = 0, y = 0;                // top-left corner in the texture, pixels
    int width = 0, height = 0;
};

struct Sheet {
    int width = 0, height = 0;       // texture size, powers of two
    std::vector<Placed> frames;      // in the order of the items given
};

// Packs `items` with `padding` pixels between frames and along the texture's
// border, into a texture no side of which exceeds `maxSide`. Returns false and sets
// `error` for an empty or duplicate name, a non-positive size, or items that do
// not fit.
bool pack(const std::vector<Item>& items, int padding, int maxSide, Sheet* out,
          std::string* error);

// The sheet's ".plist" text; `textureFileName` is the picture's bare file name.
std::string plistText(const Sheet& sheet, const std::string& textureFileName);

}  // namespace sheetpack
