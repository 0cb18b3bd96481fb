// The software renderer's own blending (engine/platform/sdl/SoftRaster.h): a pixel gets
// the same value whether it is blended alone or four at a time (the rows are blended
// in fours where the machine allows, the rest one by one), in every blend, tinted or not.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/platform/sdl/SoftRaster.h"

namespace {

SDL_Surface* surface(int w, int h) { return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888); }

std::uint32_t& at(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

}  // namespace

TEST(SoftRasterTest, APixelBlendsTheSameAloneAndFourAtATime) {
    std::mt19937 random(7);
    SDL_Surface* one = surface(1, 1);
    SDL_Surface* four = surface(4, 1);
    SDL_Surface* dstOne = surface(1, 1);
    SDL_Surface* dstFour = surface(4, 1);
    eng::soft::Paint paints[4];
    paints[1].alpha = 200;
    paints[2].mod[0] = 30, paints[2].mod[1] = 255, paints[2].mod[2] = 128, paints[2].alpha = 77;
    paints[3].blend = SDL_BLENDMODE_ADD, paints[3].alpha = 150;
    for (int round = 0; round < 2000; ++round) {
        std::uint32_t texel = random(), under = random();
        if (round % 5 == 0) texel |= 0xFF000000u;   // opaque texels, and transparent ones
        if (round % 7 == 0) texel &= 0x00FFFFFFu;
        for (const eng::soft::Paint& paint : paints) {
            at(one, 0, 0) = texel;
            at(dstOne, 0, 0) = under;
            for (int x = 0; x < 4; ++x) at(four, x, 0) = texel, at(dstFour, x, 0) = under;
            eng::soft::blit(one, nullptr, false, SDL_Rect{0, 0, 1, 1}, dstOne, 0, 0, paint);
            eng::soft::blit(four, nullptr, false, SDL_Rect{0, 0, 4, 1}, dstFour, 0, 0, paint);
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(at(dstFour, x, 0), at(dstOne, 0, 0))
                    << std::hex << "texel " << texel << " over " << under << ", blend " << paint.blend << ", alpha "
                    << std::dec << int(paint.alpha) << ", pixel " << x;
        }
    }
    for (SDL_Surface* s : {one, four, dstOne, dstFour}) SDL_FreeSurface(s);
}
