// A 5 × 7 pixel font for the preview's labels (digits, letters, a few signs), drawn
// straight into a surface so the tool needs no font library.
#pragma once

#include <string>

#include <SDL.h>

namespace TinyFont {

constexpr int kGlyphWidth = 5, kGlyphHeight = 7;

// Width in pixels of a text at a scale (one blank column between letters).
int width(const std::string& text, int scale);
// Draws text with its top-left corner at (x, y); letters are shown in capitals and
// signs the font lacks as blanks.
void draw(SDL_Surface* target, const std::string& text, int x, int y, int scale, SDL_Color color);

}  // namespace TinyFont
