/*
 * Draws pictures and flat colours onto a 32-bit SDL surface on the CPU, with clipping, blending
 * and modulation. Each drawing call cuts its area to the destination's clip rectangle first, so
 * the inner loops need no bounds tests on the pixels they write. The picture calls then choose one
 * row function from the blend mode, the modulation and whether the picture has alpha, and run it
 * for each visible row. The single-pixel arithmetic in put() is the reference: the SSE2 rows must
 * give the same values, because they hand their last pixels back to it. Spans is built from a
 * picture beforehand and lets a blit step over transparent texels. Pixels are reached directly
 * through the surface's pointer and pitch, so both surfaces must have four-byte pixels that are
 * readable in memory.
 */
#include "engine/platform/sdl/SoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace eng::soft {

namespace {

// Alpha is the top byte of a pixel. The three colour bytes lie below it, and mod[0] belongs to the
// lowest.
constexpr std::uint32_t kAlphaShift = 24;

// For a and b up to 255 this needs no division: 128 * 128 gives t = 16512, then (16512 + 64) >> 8
// = 64, where the exact quotient is 64.25. The largest intermediate is 65407, which fits 16 bits,
// so the SSE2 code can do the same sum in 16-bit lanes.
inline std::uint32_t mul255(std::uint32_t a, std::uint32_t b) {   // a * b / 255, rounded
    const std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// A template argument rather than a runtime value, so the choice of blending is settled once per
// row function and not tested for each pixel.
enum Mode { kBlend, kAdd, kNone };

// One texel onto one pixel. `Plain`: no modulation. `Opaque`: the texel's alpha bits
// are not read (a picture without alpha).
template <Mode M, bool Plain, bool Opaque>
inline void put(std::uint32_t* d, std::uint32_t s, const Paint& p) {
    std::uint32_t a = Opaque ? 255 : s >> kAlphaShift;
    if (!Plain) {
        // Modulating rebuilds s from its colour bytes alone, so its top byte is zero afterwards.
        // From here on the alpha must be taken from `a`, not from s.
        a = mul255(a, p.alpha);
        s = mul255(s & 0xFF, p.mod[0]) | mul255((s >> 8) & 0xFF, p.mod[1]) << 8 |
            mul255((s >> 16) & 0xFF, p.mod[2]) << 16;
    }
    // This has to come before the test for zero alpha: without blending, a fully transparent texel
    // still replaces the pixel.
    if (M == kNone) {
        *d = (s & 0xFFFFFF) | a << kAlphaShift;
        return;
    }
    if (a == 0) return;
    const std::uint32_t t = *d;
    if (M == kAdd) {
        // Each channel is scaled by the alpha and then capped, so 200 + 100 becomes 255 instead of
        // carrying into the next channel. The destination's own alpha is kept.
        const std::uint32_t c0 = std::min<std::uint32_t>(255, (t & 0xFF) + mul255(s & 0xFF, a));
        const std::uint32_t c1 = std::min<std::uint32_t>(255, ((t >> 8) & 0xFF) + mul255((s >> 8) & 0xFF, a));
        const std::uint32_t c2 = std::min<std::uint32_t>(255, ((t >> 16) & 0xFF) + mul255((s >> 16) & 0xFF, a));
        *d = c0 | c1 << 8 | c2 << 16 | (t & 0xFF000000u);
        return;
    }
    // Only a shortcut: the weight below would be 256 and the destination's share 0, which gives
    // the same pixel.
    if (a == 255) {
        *d = (s & 0xFFFFFF) | 0xFF000000u;
        return;
    }
    // two channels at once: a weight of 0..256 keeps them apart in 32 bits
    const std::uint32_t w = a + (a >> 7), v = 256 - w;
    // The weights add up to 256, so a channel's sum is at most 255 * 256 = 65280 and cannot carry
    // into its neighbour 16 bits up. With a = 128 the weights are 129 and 127, and 200 over 100
    // gives (25800 + 12700) >> 8 = 150.
    const std::uint32_t c02 = (((s & 0xFF00FF) * w + (t & 0xFF00FF) * v) >> 8) & 0xFF00FF;
    const std::uint32_t c1 = (((s & 0x00FF00) * w + (t & 0x00FF00) * v) >> 8) & 0x00FF00;
    const std::uint32_t da = (255 * w + (t >> kAlphaShift) * v) >> 8;   // srcA + dstA * (1 - srcA)
    *d = c02 | c1 | da << kAlphaShift;
}

// The general row, one pixel at a time. The SSE2 specialisations below replace it for two common
// cases and must stay ahead of rowFor(), since a template cannot be specialised after it has been
// instantiated.
template <Mode M, bool Plain, bool Opaque>
void row(std::uint32_t* d, const std::uint32_t* s, int n, const Paint& p) {
    for (int i = 0; i < n; ++i) put<M, Plain, Opaque>(d + i, s[i], p);
}

#ifdef __SSE2__
// The plain blend four pixels at a time, to the same values as put().
template <>
void row<kBlend, true, false>(std::uint32_t* d, const std::uint32_t* s, int n, const Paint& p) {
    const __m128i zero = _mm_setzero_si128(), alphaBits = _mm_set1_epi32(int(0xFF000000u));
    const __m128i k256 = _mm_set1_epi16(256);
    int i = 0;
    // Takes whole groups of four only; the zero to three pixels left over go through put() at the
    // end.
    for (; i + 4 <= n; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i a = _mm_srli_epi32(src, 24);
        const __m128i none = _mm_cmpeq_epi32(a, zero), full = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
        // A mask of 0xFFFF means that all sixteen bytes compared equal, so all four texels are
        // transparent and the destination is not even read. The test after it does the same for
        // four opaque texels, which are stored without blending. Mixed groups take the full
        // arithmetic, where weights of 0 and 256 give the same results as these shortcuts.
        if (_mm_movemask_epi8(none) == 0xFFFF) continue;
        __m128i* at = reinterpret_cast<__m128i*>(d + i);
        if (_mm_movemask_epi8(full) == 0xFFFF) {
            _mm_storeu_si128(at, _mm_or_si128(src, alphaBits));
            continue;
        }
        const __m128i dst = _mm_loadu_si128(at);
        // weights 0..256 in every 16-bit lane of their pixel; the source's alpha lane as
        // 255 makes the alpha lane srcA + dstA * (1 - srcA)
        const __m128i w32 = _mm_add_epi32(a, _mm_srli_epi32(a, 7));
        // Copies each pixel's weight into both halves of its 32 bits; the unpacking then doubles
        // that, giving four equal 16-bit weights per pixel to match the four widened channels.
        const __m128i w2 = _mm_or_si128(w32, _mm_slli_epi32(w32, 16));
        const __m128i wLo = _mm_unpacklo_epi32(w2, w2), wHi = _mm_unpackhi_epi32(w2, w2);
        const __m128i s1 = _mm_or_si128(src, alphaBits);
        const __m128i sLo = _mm_unpacklo_epi8(s1, zero), sHi = _mm_unpackhi_epi8(s1, zero);
        const __m128i dLo = _mm_unpacklo_epi8(dst, zero), dHi = _mm_unpackhi_epi8(dst, zero);
        // The sum reaches at most 65280, which fits an unsigned 16-bit lane. The shift must be the
        // logical one, as an arithmetic shift would take sums from 32768 up for negative numbers.
        const __m128i rLo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(sLo, wLo), _mm_mullo_epi16(dLo, _mm_sub_epi16(k256, wLo))), 8);
        const __m128i rHi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(sHi, wHi), _mm_mullo_epi16(dHi, _mm_sub_epi16(k256, wHi))), 8);
        _mm_storeu_si128(at, _mm_packus_epi16(rLo, rHi));
    }
    for (; i < n; ++i) put<kBlend, true, false>(d + i, s[i], p);
}

// The blend with modulation (a tint, a fade) four pixels at a time, to the same values
// as put().
template <>
void row<kBlend, false, false>(std::uint32_t* d, const std::uint32_t* s, int n, const Paint& p) {
    const __m128i zero = _mm_setzero_si128();
    // _mm_set_epi16 lists the highest lane first, so in memory order each pixel's lanes are
    // mod[0], mod[1], mod[2], alpha, the order in which the unpacked bytes arrive.
    const __m128i mod = _mm_set_epi16(short(p.alpha), short(p.mod[2]), short(p.mod[1]), short(p.mod[0]),
                                      short(p.alpha), short(p.mod[2]), short(p.mod[1]), short(p.mod[0]));
    const __m128i k128 = _mm_set1_epi16(128), k256 = _mm_set1_epi16(256);
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i alpha255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    // Works on two pixels widened to 16 bits a channel: modulate, spread the resulting alpha as
    // the weight, then blend. It is called once for each half of a group of four.
    auto half = [&](__m128i src16, __m128i dst16) {
        // src * mod / 255, rounded as mul255
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(src16, mod), k128);
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        // each pixel's alpha in all four of its lanes, as a weight of 0..256
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i w = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
        // The modulated alpha has already become the weight, so its lane is set to 255. The common
        // formula then yields the same destination alpha as put().
        const __m128i src = _mm_or_si128(_mm_andnot_si128(alphaLane, t), alpha255);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(src, w), _mm_mullo_epi16(dst16, _mm_sub_epi16(k256, w))), 8);
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Looks at the texels' own alpha only. Where the modulation brings the alpha down to zero,
        // the weight is 0 and the blend writes the destination back unchanged.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(in, 24), zero)) == 0xFFFF) continue;
        __m128i* at = reinterpret_cast<__m128i*>(d + i);
        const __m128i dst = _mm_loadu_si128(at);
        const __m128i lo = half(_mm_unpacklo_epi8(in, zero), _mm_unpacklo_epi8(dst, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(in, zero), _mm_unpackhi_epi8(dst, zero));
        _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) put<kBlend, false, false>(d + i, s[i], p);
}
#endif

using RowFn = void (*)(std::uint32_t*, const std::uint32_t*, int, const Paint&);

// Turns the two runtime flags into template arguments; the overload below does the same for the
// blend mode. They run once per drawing call, not per row.
template <Mode M>
RowFn rowFor(bool plain, bool opaque) {
    if (plain) return opaque ? row<M, true, true> : row<M, true, false>;
    return opaque ? row<M, false, true> : row<M, false, false>;
}

RowFn rowFor(const Paint& p, bool opaque) {
    switch (p.blend) {
        case SDL_BLENDMODE_ADD: return rowFor<kAdd>(p.plain(), opaque);
        case SDL_BLENDMODE_NONE: return rowFor<kNone>(p.plain(), opaque);
        // Blend modes other than add and none are drawn as the normal blend.
        default: return rowFor<kBlend>(p.plain(), opaque);
    }
}

// One row of a quad: pixels [xa, xb) of `out`, texels from 16.16 coordinates stepped
// per pixel, kept inside [tx0, tx1] x [ty0, ty1].
struct QuadRow {
    // Points at pixel 0 of the destination row, not at xa; sampleRow() adds x itself.
    std::uint32_t* out;
    int xa, xb;
    // Texel coordinates at pixel xa and their change per pixel, where 65536 is one texel.
    std::int64_t fu, fv, dfu, dfv;
    // Both ends are included, unlike xb above.
    int tx0, tx1, ty0, ty1;
};

// Picks the nearest texel for each pixel into a small buffer, then blends the buffer with row(),
// so turned pictures use the same SSE2 code as straight blits.
template <Mode M, bool Plain, bool Opaque>
void sampleRow(const QuadRow& r, const SDL_Surface* picture, const Paint& p) {
    const auto* base = static_cast<const std::uint8_t*>(picture->pixels);
    const int pitch = picture->pitch;
    std::int64_t fu = r.fu, fv = r.fv;
    // the texels of a stretch of the row, then blended as a row of a blit
    constexpr int kChunk = 256;
    std::uint32_t texels[kChunk];
    for (int x = r.xa; x < r.xb; x += kChunk) {
        const int n = std::min(kChunk, r.xb - x);
        for (int i = 0; i < n; ++i, fu += r.dfu, fv += r.dfv) {
            // Rounding can leave a coordinate slightly outside the picture. For example -0.3 is
            // held as -19661, which shifts down to -1 and is clamped to tx0. The clamp is what
            // keeps the read below within the picture.
            const int tx = std::clamp(int(fu >> 16), r.tx0, r.tx1), ty = std::clamp(int(fv >> 16), r.ty0, r.ty1);
            texels[i] = reinterpret_cast<const std::uint32_t*>(base + std::ptrdiff_t(ty) * pitch)[tx];
        }
        row<M, Plain, Opaque>(r.out + x, texels, n, p);
    }
}

using SampleFn = void (*)(const QuadRow&, const SDL_Surface*, const Paint&);

template <Mode M>
SampleFn sampleFor(bool plain, bool opaque) {
    if (plain) return opaque ? sampleRow<M, true, true> : sampleRow<M, true, false>;
    return opaque ? sampleRow<M, false, true> : sampleRow<M, false, false>;
}

SampleFn sampleFor(const Paint& p, bool opaque) {
    switch (p.blend) {
        case SDL_BLENDMODE_ADD: return sampleFor<kAdd>(p.plain(), opaque);
        case SDL_BLENDMODE_NONE: return sampleFor<kNone>(p.plain(), opaque);
        default: return sampleFor<kBlend>(p.plain(), opaque);
    }
}

// The pitch counts bytes and may exceed four times the width, so the step to a row is made on a
// byte pointer. Neither overload checks y; callers clip first.
inline std::uint32_t* pixelRow(SDL_Surface* s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
}
inline const std::uint32_t* pixelRow(const SDL_Surface* s, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                  std::ptrdiff_t(y) * s->pitch);
}

}  // namespace

// Lists the runs of texels with non-zero alpha, row by row, and packs copies of those texels end
// to end. Alphas of 0, 255, 255, 0, 128 give the runs [1, 3), opaque, and [4, 5), not opaque,
// packed at 0 and 2. As the texels are copied, a later change to the picture does not reach an
// existing Spans.
Spans::Spans(const SDL_Surface* picture) {
    rowStart_.reserve(std::size_t(picture->h) + 1);
    for (int y = 0; y < picture->h; ++y) {
        // Row y's runs are those from rowStart_[y] up to rowStart_[y + 1]; a fully transparent row
        // has two equal entries.
        rowStart_.push_back(static_cast<std::uint32_t>(runs_.size()));
        const std::uint32_t* p = pixelRow(picture, y);
        int x = 0;
        while (x < picture->w) {
            while (x < picture->w && (p[x] >> kAlphaShift) == 0) ++x;
            if (x == picture->w) break;
            const int start = x;
            bool opaque = true;
            while (x < picture->w && (p[x] >> kAlphaShift) != 0) {
                // One partly transparent texel makes the whole run non-opaque; runs are split only
                // at fully transparent texels.
                opaque = opaque && (p[x] >> kAlphaShift) == 255;
                ++x;
            }
            // Run ends are kept in 16 bits, so a picture may be at most 65535 texels wide.
            runs_.push_back(Run{std::uint16_t(start), std::uint16_t(x), opaque, std::uint32_t(texels_.size())});
            texels_.insert(texels_.end(), p + start, p + x);
        }
    }
    // The closing entry, which gives the last row an end like the others.
    rowStart_.push_back(static_cast<std::uint32_t>(runs_.size()));
}

// Copies a rectangle at its own size. A source rectangle reaching outside the picture is trimmed,
// not refused, and (x, y) is where the untrimmed rectangle's corner would go.
void blit(const SDL_Surface* picture, const Spans* spans, bool opaque, const SDL_Rect& src, SDL_Surface* dst,
          int x, int y, const Paint& paint) {
    // the source rectangle inside the picture, then its place inside the clip
    SDL_Rect s = src;
    SDL_Rect whole{0, 0, picture->w, picture->h};
    SDL_Rect inside{};
    if (!SDL_IntersectRect(&s, &whole, &inside)) return;
    // Moves the target by what was trimmed: a source starting at -2 and drawn at x = 5 now starts
    // at 0 and is drawn at 7, so the visible texels stay in place.
    x += inside.x - s.x;
    y += inside.y - s.y;
    s = inside;
    SDL_Rect clip{};
    SDL_GetClipRect(dst, &clip);
    const int left = std::max(x, clip.x), top = std::max(y, clip.y);
    const int right = std::min(x + s.w, clip.x + clip.w), bottom = std::min(y + s.h, clip.y + clip.h);
    if (left >= right || top >= bottom) return;
    const int sx0 = s.x + (left - x), sx1 = s.x + (right - x);   // texels [sx0, sx1) of each row

    const RowFn any = rowFor(paint, opaque);
    // runs known opaque under a plain blend are straight copies
    const bool copyOpaque = paint.plain() && (paint.blend == SDL_BLENDMODE_BLEND || paint.blend == SDL_BLENDMODE_NONE);
    for (int dy = top; dy < bottom; ++dy) {
        const int sy = s.y + (dy - y);
        const std::uint32_t* in = pixelRow(picture, sy);
        std::uint32_t* out = pixelRow(dst, dy) + (left - sx0);   // out[sx] is texel sx's pixel
        // For an opaque picture the spans are ignored, since they were made from alpha bits that
        // carry no meaning there.
        if (!spans || opaque) {
            // Those bits may hold anything, so alpha is forced to 255 instead of being copied.
            if (opaque && copyOpaque)
                for (int i = sx0; i < sx1; ++i) out[i] = in[i] | 0xFF000000u;
            else
                any(out + sx0, in + sx0, sx1 - sx0, paint);
            continue;
        }
        for (const Spans::Run* r = spans->begin(sy); r != spans->end(sy); ++r) {
            // Cuts the run to the visible columns. A run [1, 5) with sx0 = 3 starts at a = 3,
            // which is two texels into its packed copy.
            const int a = std::max<int>(r->x0, sx0), b = std::min<int>(r->x1, sx1);
            if (a >= b) continue;
            const std::uint32_t* texels = spans->texels() + r->packed + (a - r->x0);
            if (r->opaque && copyOpaque)
                std::memcpy(out + a, texels, std::size_t(b - a) * 4);
            else
                any(out + a, texels, b - a, paint);
        }
    }
}

// Fills a rectangle with the paint's modulation as its colour and the paint's alpha as its
// opacity.
void fill(const SDL_Rect& to, SDL_Surface* dst, const Paint& paint) {
    SDL_Rect clip{}, area{};
    SDL_GetClipRect(dst, &clip);
    if (!SDL_IntersectRect(&to, &clip, &area)) return;
    const std::uint32_t colour = std::uint32_t(paint.mod[0]) | std::uint32_t(paint.mod[1]) << 8 |
                                 std::uint32_t(paint.mod[2]) << 16 | 0xFF000000u;
    const std::uint32_t a = paint.alpha;
    // Both cases store one constant value: without blending the pixel takes the paint's alpha as
    // it is, and a blend at alpha 255 leaves nothing of the destination.
    if (paint.blend == SDL_BLENDMODE_NONE || (paint.blend == SDL_BLENDMODE_BLEND && a == 255)) {
        const std::uint32_t value = (colour & 0xFFFFFF) | a << kAlphaShift;
        for (int y = area.y; y < area.y + area.h; ++y) std::fill_n(pixelRow(dst, y) + area.x, area.w, value);
        return;
    }
    if (a == 0) return;
    if (paint.blend == SDL_BLENDMODE_ADD) {
        Paint plain;
        plain.blend = SDL_BLENDMODE_ADD;
        // The colour's top byte is 255, so the mask leaves exactly the paint's alpha there. Colour
        // and alpha are now in the texel, which is why put() is used in its plain form and reads
        // nothing from the paint handed to it.
        const std::uint32_t texel = colour & (0xFFFFFF | a << kAlphaShift);
        for (int y = area.y; y < area.y + area.h; ++y) {
            std::uint32_t* out = pixelRow(dst, y) + area.x;
            for (int i = 0; i < area.w; ++i) put<kAdd, true, false>(out + i, texel, plain);
        }
        return;
    }
    // blend: dst * (256 - w) + colour * w, the colour's share made once
    const std::uint32_t w = a + (a >> 7), v = 256 - w;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    // Unpacking the low half gives two copies of the colour, which serve both halves of each group
    // of four pixels.
    const __m128i share = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero), _mm_set1_epi16(short(w)));
    const __m128i keep = _mm_set1_epi16(short(v));
#endif
    const std::uint32_t share02 = (colour & 0xFF00FF) * w, share1 = (colour & 0x00FF00) * w, shareA = 255 * w;
    for (int y = area.y; y < area.y + area.h; ++y) {
        std::uint32_t* out = pixelRow(dst, y) + area.x;
        int i = 0;
#ifdef __SSE2__
        for (; i + 4 <= area.w; i += 4) {
            __m128i* at = reinterpret_cast<__m128i*>(out + i);
            const __m128i d = _mm_loadu_si128(at);
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep), share), 8);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep), share), 8);
            _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
        }
#endif
        // Finishes the last pixels of a row, or does the whole row without SSE2, with the same
        // weights and shift.
        for (; i < area.w; ++i) {
            const std::uint32_t t = out[i];
            out[i] = (((t & 0xFF00FF) * v + share02) >> 8 & 0xFF00FF) | (((t & 0x00FF00) * v + share1) >> 8 & 0x00FF00) |
                     (((t >> kAlphaShift) * v + shareA) >> 8) << kAlphaShift;
        }
    }
}

// Scales an upright rectangle by nearest texel, with optional mirroring. Unlike blit(), it draws
// nothing if the source rectangle reaches outside the picture.
void stretch(const SDL_Surface* picture, bool opaque, const SDL_Rect& src, const SDL_Rect& to, SDL_RendererFlip flip,
             SDL_Surface* dst, const Paint& paint) {
    if (src.w <= 0 || src.h <= 0 || to.w <= 0 || to.h <= 0) return;
    if (src.x < 0 || src.y < 0 || src.x + src.w > picture->w || src.y + src.h > picture->h) return;
    SDL_Rect clip{}, shown{};
    SDL_GetClipRect(dst, &clip);
    if (!SDL_IntersectRect(&to, &clip, &shown)) return;
    // Source texels per target pixel in 16.16 fixed point. The shifted size has to fit 32 bits, so
    // a source side can be at most 65535.
    const std::uint32_t stepX = (std::uint32_t(src.w) << 16) / std::uint32_t(to.w);
    const std::uint32_t stepY = (std::uint32_t(src.h) << 16) / std::uint32_t(to.h);
    const bool mirrorX = (flip & SDL_FLIP_HORIZONTAL) != 0, mirrorY = (flip & SDL_FLIP_VERTICAL) != 0;
    // the texel column of each pixel of the row, once for all rows
    std::vector<std::uint32_t> column(std::size_t(shown.w));
    for (int x = shown.x; x < shown.x + shown.w; ++x) {
        // Counted from the full target, not from its visible part, so clipping does not shift the
        // picture. Adding half a step samples at pixel centres: two texels over four pixels have a
        // step of 32768 and give columns 0, 0, 1, 1.
        const int i = mirrorX ? to.x + to.w - 1 - x : x - to.x;
        column[std::size_t(x - shown.x)] = std::min<std::uint32_t>(std::uint32_t(src.w - 1), (stepX / 2 + std::uint32_t(i) * stepX) >> 16);
    }
    const RowFn one = rowFor(paint, opaque);
    std::vector<std::uint32_t> texels(std::size_t(shown.w));
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        const int j = mirrorY ? to.y + to.h - 1 - y : y - to.y;
        const int ty = src.y + int(std::min<std::uint32_t>(std::uint32_t(src.h - 1), (stepY / 2 + std::uint32_t(j) * stepY) >> 16));
        const std::uint32_t* in = pixelRow(picture, ty) + src.x;
        // Gathers the row's texels first so that the ordinary row function can blend them.
        for (std::size_t k = 0; k < texels.size(); ++k) texels[k] = in[column[k]];
        one(pixelRow(dst, y) + shown.x, texels.data(), shown.w, paint);
    }
}

// In a parallelogram the diagonals share a midpoint, so p0 + p2 equals p1 + p3. The tolerance
// grows with the size: edges from p0 summing to 199 allow 0.2. The added 1 leaves tiny shapes some
// room for rounding.
bool isParallelogram(const SDL_FPoint p[4]) {
    const double size = std::fabs(p[1].x - p[0].x) + std::fabs(p[1].y - p[0].y) + std::fabs(p[3].x - p[0].x) +
                        std::fabs(p[3].y - p[0].y);
    const double tol = 1e-3 * (size + 1);
    return std::fabs(double(p[0].x) + p[2].x - p[1].x - p[3].x) <= tol &&
           std::fabs(double(p[0].y) + p[2].y - p[1].y - p[3].y) <= tol;
}

// Draws a turned, skewed or scaled picture. False means that the corners or their texel positions
// form no parallelogram and nothing was drawn; true also covers quads with no area or nothing
// visible. Texels are read only from inside `within`.
bool drawQuad(const SDL_Surface* picture, bool opaque, const SDL_FPoint p[4], const SDL_FPoint t[4],
              const SDL_Rect& within, SDL_Surface* dst, const Paint& paint) {
    // p = p0 + s * e1 + u * e2 for s, u in [0, 1): e1 along p0 -> p1, e2 along p0 -> p3
    const double e1x = p[1].x - p[0].x, e1y = p[1].y - p[0].y;
    const double e2x = p[3].x - p[0].x, e2y = p[3].y - p[0].y;
    if (!isParallelogram(p) || !isParallelogram(t)) return false;
    const double f1x = t[1].x - t[0].x, f1y = t[1].y - t[0].y;
    const double f2x = t[3].x - t[0].x, f2y = t[3].y - t[0].y;
    const double det = e1x * e2y - e1y * e2x;
    // Also protects the divisions by det that follow.
    if (std::fabs(det) < 1e-9) return true;   // no area: nothing to draw
    SDL_Rect whole{0, 0, picture->w, picture->h}, texels{};
    if (!SDL_IntersectRect(&within, &whole, &texels)) return true;

    // (s, u) of a point: s = cross(d, e2) / det, u = cross(e1, d) / det, d = q - p0
    const double sdx = e2y / det, sdy = -e2x / det;   // ds per pixel in x and in y
    // For an upright quad 10 wide and 5 high, det is 50, so s rises by 0.1 per pixel in x and u by
    // 0.2 per pixel in y, while the other two rates are 0.
    const double udx = -e1y / det, udy = e1x / det;
    SDL_Rect clip{};
    SDL_GetClipRect(dst, &clip);
    const double minY = std::min({p[0].y, p[1].y, p[2].y, p[3].y}), maxY = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    const double minX = std::min({p[0].x, p[1].x, p[2].x, p[3].x}), maxX = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    // (clamped in floating point: corners may lie far past the surface)
    const int y0 = int(std::max(double(clip.y), std::floor(minY - 0.5)));
    // The row bounds are included and slightly generous; a row that no pixel centre falls into
    // ends up with an empty x range and is skipped.
    const int y1 = int(std::min(double(clip.y + clip.h - 1), std::ceil(maxY - 0.5)));
    const int xLo = int(std::max(double(clip.x), std::floor(minX - 0.5)));
    const int xHi = int(std::min(double(clip.x + clip.w - 1), std::ceil(maxX - 0.5)));
    if (y0 > y1 || xLo > xHi) return true;

    const SampleFn sample = sampleFor(paint, opaque);
    const int tx0 = texels.x, ty0 = texels.y, tx1 = texels.x + texels.w - 1, ty1 = texels.y + texels.h - 1;
    // texel coordinates per step of s and u, in 16.16 fixed point along a row
    constexpr double kOne = 65536.0;
    for (int y = y0; y <= y1; ++y) {
        const double qy = y + 0.5 - p[0].y;
        // s(x) = sa + sdx * x, u(x) = ua + udx * x, for the pixel centre x + 0.5
        const double sa = (0.5 - p[0].x) * sdx + qy * sdy, ua = (0.5 - p[0].x) * udx + qy * udy;
        double lo = xLo, hi = xHi + 1;   // the x range [lo, hi) where 0 <= s < 1 and 0 <= u < 1
        auto within01 = [&](double a, double dx) {
            // The value is the same along the whole row, so the row is kept or emptied as a whole.
            // Once emptied it stays so, because the other limit can only raise lo or lower hi.
            if (dx == 0) {
                if (!(a >= 0 && a < 1)) hi = lo;
                return;
            }
            // With a = -0.5 and dx = 0.25 the limits are 2 and 6, giving pixels 2 to 5. With a =
            // 1.5 and dx = -0.25 they are again 2 and 6 after the swap, but s is 1 at 2 and 0 at
            // 6, so the pixels are 3 to 6.
            double from = -a / dx, to = (1 - a) / dx;   // s = 0 and s = 1
            if (dx < 0) std::swap(from, to);
            // x >= from where s rises through 0 (x > from where it falls), likewise at 1
            lo = std::max(lo, dx > 0 ? std::ceil(from) : std::floor(from) + 1);
            hi = std::min(hi, dx > 0 ? std::ceil(to) : std::floor(to) + 1);
        };
        within01(sa, sdx);
        within01(ua, udx);
        const int xa = int(lo), xb = int(hi);
        if (xa >= xb) continue;
        // the texel coordinates at xa, and their steps per pixel
        const double s = sa + sdx * xa, u = ua + udx * xa;
        // Worked out afresh for each row in floating point, so the rounding of the fixed-point
        // steps builds up only along one row.
        const double tu = t[0].x + s * f1x + u * f2x, tv = t[0].y + s * f1y + u * f2y;
        const double dtu = sdx * f1x + udx * f2x, dtv = sdx * f1y + udx * f2y;
        const QuadRow r{pixelRow(dst, y),
                        xa,
                        xb,
                        std::int64_t(std::floor(tu * kOne)),
                        std::int64_t(std::floor(tv * kOne)),
                        std::int64_t(std::llround(dtu * kOne)),
                        std::int64_t(std::llround(dtv * kOne)),
                        tx0,
                        tx1,
                        ty0,
                        ty1};
        sample(r, picture, paint);
    }
    return true;
}

}  // namespace eng::soft
