// Pictures drawn straight into a 32-bit surface, for the software renderer: SDL's
// software renderer fills triangles at 20 to 30 ns a pixel and blends its encoded
// runs at several ns a pixel where the runs are short; these cost about what a blit
// costs (1 to 3 ns a pixel).
//
// Pictures and the surface drawn on share one 32-bit layout of SDL's (ARGB8888 or
// ABGR8888, the surface with or without alpha): colour channels at bits 0, 8 and 16,
// alpha at 24. Sampling is nearest-texel. Blending is SDL's:
//   blend: dst = src * srcA + dst * (1 - srcA), dstA = srcA + dstA * (1 - srcA)
//   add:   dst = dst + src * srcA (saturated), dstA = dstA
//   none:  dst = src
// with the colour and alpha modulation applied to the texel first (src * mod / 255).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace eng::soft {

// Where a picture is not fully transparent: per row, runs of texels that are not
// (alpha > 0), each marked when every texel of it is opaque, and those texels packed
// one run after the other. Made once per picture. A large picture that is mostly
// transparent (a backdrop's leaves over the sky) is read from the packed texels in
// one stream: reading its runs from the picture itself costs a cache miss a run.
class Spans {
public:
    struct Run {
        std::uint16_t x0, x1;   // texels [x0, x1) of the row
        bool opaque;
        std::uint32_t packed;   // where texel x0 is in texels()
    };
    Spans() = default;
    explicit Spans(const SDL_Surface* picture);   // 32-bit, alpha at bits 24..31
    const Run* begin(int row) const { return runs_.data() + rowStart_[std::size_t(row)]; }
    const Run* end(int row) const { return runs_.data() + rowStart_[std::size_t(row) + 1]; }
    std::size_t runCount() const { return runs_.size(); }
    const std::uint32_t* texels() const { return texels_.data(); }

private:
    std::vector<std::uint32_t> rowStart_;   // h + 1 offsets into runs_
    std::vector<Run> runs_;
    std::vector<std::uint32_t> texels_;
};

// How texels reach the surface: the modulation (channels in the surface's order:
// c0, c1, c2 at bits 0, 8, 16, alpha at 24) and the blend.
struct Paint {
    std::uint8_t mod[3] = {255, 255, 255};
    std::uint8_t alpha = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    bool plain() const { return mod[0] == 255 && mod[1] == 255 && mod[2] == 255 && alpha == 255; }
};

// The picture's texels `src` at their size, top-left at (x, y) of `dst`, clipped to
// `dst`'s clip rectangle. `spans` (of the whole picture) skips what is transparent;
// an opaque picture (`opaque`: its alpha bits are not read) has none.
void blit(const SDL_Surface* picture, const Spans* spans, bool opaque, const SDL_Rect& src, SDL_Surface* dst,
          int x, int y, const Paint& paint);

// The rectangle `to` of `dst` (clipped to its clip rectangle) filled with the colour
// (c0, c1, c2 in the surface's order, as Paint's modulation) at `paint.alpha`, blended.
void fill(const SDL_Rect& to, SDL_Surface* dst, const Paint& paint);

// The picture's texels `src` stretched onto the rectangle `to` of `dst` (clipped to
// its clip rectangle), mirrored as `flip` says: destination pixel i of a row shows
// texel src.x + (step / 2 + i * step) >> 16, step = (src.w << 16) / to.w (SDL's own
// nearest-texel stretch), and likewise down the rows.
void stretch(const SDL_Surface* picture, bool opaque, const SDL_Rect& src, const SDL_Rect& to, SDL_RendererFlip flip,
             SDL_Surface* dst, const Paint& paint);

// Four corners in order around them that make a parallelogram (p0 + p2 = p1 + p3, to
// a thousandth of their size).
bool isParallelogram(const SDL_FPoint p[4]);

// A parallelogram of output pixels: corners p[0..3] in order around it, p[0] + p[2] =
// p[1] + p[3], showing texel coordinates t[0..3] (texels from the picture's top-left)
// by the affine map between them. A pixel is drawn when its centre lies inside (edges
// half-open); its texel is the one under the mapped centre, kept inside `within` (the
// texels the quad shows). False, with nothing drawn, for corners that are no
// parallelogram.
bool drawQuad(const SDL_Surface* picture, bool opaque, const SDL_FPoint p[4], const SDL_FPoint t[4],
              const SDL_Rect& within, SDL_Surface* dst, const Paint& paint);

}  // namespace eng::soft
