// PNG files through libpng: the layouts pictures load in, screenshots written and read
// back, and files that are not PNG or are cut short refused with a reason.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <iterator>

#include "engine/platform/sdl/PngFile.h"
#include "tests/support/TestFiles.h"

namespace {

Uint32 pixelAt(SDL_Surface* s, int x, int y) {
    return static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
}

TEST(PngFile, LoadsAlphaAsArgbAndOpaquePicturesAsXrgbAndWritesThemBack) {
    TempDir dir("png");
    // half-transparent red on the left, opaque blue on the right
    dir.writePng("alpha.png", 4, 2, {{0, 0, 2, 2, {255, 0, 0, 128}}, {2, 0, 2, 2, {0, 0, 255, 255}}});
    std::string error;
    SDL_Surface* alpha = eng::png::load(dir / "alpha.png", &error);
    ASSERT_NE(alpha, nullptr) << error;
    EXPECT_EQ(alpha->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(pixelAt(alpha, 0, 0), 0x80FF0000u);
    EXPECT_EQ(pixelAt(alpha, 3, 1), 0xFF0000FFu);

    // An opaque surface is written without alpha and comes back as XRGB8888.
    SDL_Surface* opaque = SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 32, SDL_PIXELFORMAT_XRGB8888);
    static_cast<Uint32*>(opaque->pixels)[0] = 0x00102030;
    static_cast<Uint32*>(opaque->pixels)[2] = 0x00FFFFFF;
    ASSERT_TRUE(eng::png::save(opaque, dir / "opaque.png", &error)) << error;
    SDL_Surface* back = eng::png::load(dir / "opaque.png", &error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->format->format, SDL_PIXELFORMAT_XRGB8888);
    EXPECT_EQ(pixelAt(back, 0, 0) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(pixelAt(back, 1, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixelAt(back, 2, 0) & 0xFFFFFF, 0xFFFFFFu);

    // ... and one with alpha keeps it.
    ASSERT_TRUE(eng::png::save(alpha, dir / "again.png", &error)) << error;
    SDL_Surface* again = eng::png::load(dir / "again.png", &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(pixelAt(again, 0, 0), 0x80FF0000u);
    for (SDL_Surface* s : {alpha, opaque, back, again}) SDL_FreeSurface(s);
}

TEST(PngFile, RefusesWhatIsNotAWholePngWithAReason) {
    TempDir dir("png");
    dir.writePng("whole.png", 64, 64, {{0, 0, 64, 64, {10, 200, 30, 255}}});
    std::ifstream in(dir / "whole.png", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a PNG", "GIF89a and more"},
        {"header only", whole.substr(0, 33)},
        {"cut in its pixels", whole.substr(0, whole.size() - 20)},
    };
    for (const Case& c : cases) {
        dir.write("bad.png", c.bytes);
        std::string error;
        SDL_Surface* s = eng::png::load(dir / "bad.png", &error);
        EXPECT_EQ(s, nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        SDL_FreeSurface(s);
    }
    std::string error;
    EXPECT_EQ(eng::png::load(dir / "missing.png", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
