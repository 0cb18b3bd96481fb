// PNG files to and from SDL surfaces, through libpng's simplified API. The game's
// pictures are all PNG, and libpng is in the process already (FreeType links it);
// SDL_image would bring decoders for a dozen other formats and their libraries, which
// the dynamic loader would map and relocate at every start.
#pragma once

#include <SDL.h>

#include <string>

namespace eng::png {

// The picture as a new surface: ARGB8888 when it has alpha (an alpha channel or a
// transparent colour), XRGB8888 when every pixel is opaque. nullptr and `error` (a
// reason, without the path) on failure. Safe on any thread.
SDL_Surface* load(const std::string& path, std::string* error);

// The picture's size from its header; false if it is not a PNG one can read.
bool size(const std::string& path, int* width, int* height);

// Writes the surface (any 32-bit or 24-bit layout) as RGBA, or RGB when it has no
// alpha channel. False and `error` on failure.
bool save(SDL_Surface* surface, const std::string& path, std::string* error);

}  // namespace eng::png
