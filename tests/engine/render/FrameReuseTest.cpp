// The software renderer keeps the picture of the draws that stay the same from frame
// to frame (a frozen run under a dialog) and puts it back instead of drawing them:
// every frame must show exactly what drawing it whole shows, whatever changes under
// the dialog, and the kept picture must stand for those draws while nothing does.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

std::uint64_t hashOf(SDL_Surface* s) {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
        for (int x = 0; x < s->w * 4; ++x) h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

}  // namespace

class FrameReuseTest : public RenderTest {
protected:
    eng::SdlRenderer& renderer() { return static_cast<eng::SdlRenderer&>(platform_->getRenderer()); }

    struct Frame {
        std::uint64_t hash;
        int reused;
    };
    // A run under a dialog, 60 frames, with the changes below made at their frames.
    std::vector<Frame> play(bool reuse) {
        renderer().setFrameReuse(reuse);
        eng::Scene* scene = runScene();
        auto* ground = eng::Sprite::create("ground.png");
        ground->setAnchorPoint({0, 0});
        scene->addChild(ground, 0);
        auto* leaves = eng::Sprite::create("leaves.png");
        leaves->setAnchorPoint({0, 0});
        scene->addChild(leaves, 1);
        auto* cat = eng::Sprite::create("cat.png");
        cat->setPosition(120, 300);
        cat->setRotation(20);
        scene->addChild(cat, 2);
        auto* dark = eng::LayerColor::create(eng::Color4B{0, 0, 0, 128});
        scene->addChild(dark, 3);
        auto* dialog = eng::Sprite::create("card.png");
        dialog->setPosition(270, 480);
        dialog->setScale(0.2f);
        dialog->runAction(eng::ScaleTo::create(0.2f, 1.0f));   // grows in over 12 frames
        scene->addChild(dialog, 4);

        const std::vector<std::pair<int, std::function<void()>>> changes = {
            {22, [&] { cat->setPosition(121, 300); }},                        // a pixel's move under the dialog
            {26, [&] { cat->setTexture("cat2.png"); }},                       // another picture
            {30, [&] { cat->setOpacity(200); }},
            {34, [&] { dark->setOpacity(100); }},                             // the darkening itself
            {38, [&] { scene->addChild(eng::Sprite::create("cat.png"), 2); }},   // one more under it
            {42, [&] { cat->removeFromParent(); }},
            {46, [&] { dialog->setRotation(3); }},                            // the dialog, on top
            {50, [&] { leaves->setVisible(false); }},
        };
        std::vector<Frame> frames;
        for (int f = 1; f <= 60; ++f) {
            for (const auto& [at, change] : changes)
                if (at == f) change();
            step();
            SDL_Surface* shown = renderer().readFrame();
            frames.push_back({hashOf(shown), renderer().getReusedDrawsLastFrame()});
            SDL_FreeSurface(shown);
        }
        return frames;
    }
};

TEST_F(FrameReuseTest, EveryFrameShowsWhatDrawingItWholeShowsAndStillFramesReuseTheirPicture) {
    writePng("ground.png", 540, 960, {{0, 0, 540, 960, {40, 90, 60, 255}}, {0, 400, 540, 80, {200, 180, 40, 255}}});
    writePng("leaves.png", 540, 960, {{100, 0, 60, 960, {255, 255, 255, 90}}, {300, 200, 200, 30, {10, 200, 10, 255}}});
    writePng("cat.png", 60, 40, {{0, 0, 60, 40, {20, 20, 30, 255}}, {10, 10, 20, 10, {255, 200, 0, 255}}});
    writePng("cat2.png", 60, 40, {{0, 0, 60, 40, {200, 20, 30, 255}}});
    writePng("card.png", 300, 200, {{0, 0, 300, 200, {250, 240, 220, 255}}, {20, 20, 260, 30, {40, 160, 150, 200}}});

    const std::vector<Frame> whole = play(false);
    const std::vector<Frame> reused = play(true);
    ASSERT_EQ(whole.size(), reused.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(whole[i].hash, reused[i].hash) << "frame " << i + 1;
        EXPECT_EQ(whole[i].reused, 0) << "frame " << i + 1 << " reused with the reuse off";
    }
    // Once the dialog has grown in, still frames put back the picture of the whole frame
    // (five draws). A frame that changes under the dialog is drawn whole; two frames
    // later the picture is kept again and stands at least for the four draws under it.
    for (int f = 16; f <= 21; ++f) EXPECT_EQ(reused[f - 1].reused, 5) << "frame " << f;
    for (int change : {22, 26, 30, 34, 38, 42, 46, 50}) {
        EXPECT_EQ(reused[change - 1].reused, 0) << "frame " << change;
        EXPECT_GE(reused[change + 2].reused, 4) << "frame " << change + 3;
    }
}
