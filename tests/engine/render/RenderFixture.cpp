#include "tests/engine/render/RenderFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

void RenderTest::SetUp() {
    EngineTest::SetUp();
    char tmpl[] = "/tmp/purr-render-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    eng::FileUtils::getInstance().setAssetRoot(root_);
    eng::FileUtils::getInstance().setSearchPaths({});
    eng::TextureCache::getInstance().clear();
    eng::SpriteFrameCache::getInstance().clear();
    platform_ = eng::createPlatform({.headless = true});
    ASSERT_TRUE(platform_);
}

void RenderTest::TearDown() {
    eng::Director::getInstance().reset();  // the scene's sprites go before the renderer
    eng::SpriteFrameCache::getInstance().clear();
    platform_.reset();
    eng::TextureCache::getInstance().clear();
    EngineTest::TearDown();
    std::filesystem::remove_all(root_);
}

void RenderTest::writePng(const std::string& name, int w, int h, const std::vector<Paint>& paints) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    for (const Paint& p : paints) {
        SDL_Rect r{p.x, p.y, p.w, p.h};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, p.color.r, p.color.g, p.color.b, p.color.a));
    }
    const std::string path = root_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

void RenderTest::writeFile(const std::string& name, const std::string& text) {
    const std::string path = root_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

eng::Color4B RenderTest::at(float designX, float designY) {
    step();
    return pixel(designX, designY);
}

eng::Color4B RenderTest::pixel(float designX, float designY) {
    const eng::Size out = platform_->getOutputSize();
    const eng::Size design = eng::Director::getInstance().getVisibleSize();
    const int x = static_cast<int>(std::floor(designX * out.width / design.width));
    const int y = static_cast<int>(std::floor((design.height - designY) * out.height / design.height));
    return platform_->readPixel(x, y);
}

::testing::AssertionResult near(eng::Color4B a, eng::Color4B e, int tolerance) {
    auto close = [&](int x, int y) { return std::abs(x - y) <= tolerance; };
    if (close(a.r, e.r) && close(a.g, e.g) && close(a.b, e.b) && close(a.a, e.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ","
                                         << int(a.a) << "), expected (" << int(e.r) << "," << int(e.g) << ","
                                         << int(e.b) << "," << int(e.a) << ")";
}
