// The pictures the Tiled maps show, cut from the packaged asset tree (build/assets)
// into the folder "pictures" beside the maps: each sprite type's frame from its sheet
// ("dj4.png", "zd3.png"), the windmill pick-up, which the game draws as an armature,
// in the first pose of its first animation ("dj3.png"), the wall strip "m1.png", and
// "background.png", the run's grove (its back and front layers) behind the two
// screens of the chunk. They are generated, like the maps: an export writes them anew.
#pragma once

#include <string>
#include <vector>

#include <SDL.h>

#include "tools/levels/TiledMap.h"

class PictureBook;

namespace levels {

// Writes the pictures into mapDir/pictures and fills book with their names and sizes.
// False, with one line per missing picture in problems, when any could not be made.
bool writePictures(const std::string& assetDir, const std::string& mapDir, TileBook* book,
                   std::vector<std::string>* problems);

// An armature of the asset tree ("dj3": "dj3.ExportJson" anywhere under assetDir) in the
// first keyframe of its first animation, drawn centred on a width × height picture from
// the book's frames. Bones are placed by their offsets (a turn or scale in that pose is
// left out, with a line in problems); bones draw by z, equal z in file order. Null, with
// a line, when the file can't be read. The caller frees the surface.
SDL_Surface* armaturePose(const std::string& assetDir, const std::string& name, const PictureBook& book, int width,
                          int height, std::vector<std::string>* problems);

// Draws src over dst with its top-left corner at (x, y), straight alpha ("over"): SDL's
// own blend darkens the soft edges of a picture drawn onto a transparent one.
void drawOver(SDL_Surface* dst, SDL_Surface* src, int x, int y);

}  // namespace levels
