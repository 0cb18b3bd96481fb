#include "tests/engine/render/RenderFixture.h"

#include <cmath>
#include <cstdlib>

#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

void RenderTest::SetUp() {
    EngineTest::SetUp();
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
