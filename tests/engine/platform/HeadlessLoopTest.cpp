// The headless loop draws only when a picture is asked for (or every frame, for frame
// statistics), and the picture is the same either way.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/FrameNotes.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using eng::Director;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HeadlessLoopTest : public EngineTest {
protected:
    // A scene whose colour block moves every frame, run for 20 frames; returns the
    // screenshot's bytes and the frames' times.
    std::string runAndShoot(bool drawEveryFrame, std::vector<eng::FrameTimes>* times) {
        Director::getInstance().reset();
        Director::getInstance().setDesignResolution(540, 960);
        auto platform = eng::createPlatform({.headless = true});
        EXPECT_TRUE(platform);
        if (!platform) return "";
        eng::Scene* scene = runScene();
        eng::LayerColor* block = eng::LayerColor::create(eng::Color4B{200, 40, 90, 255}, 100, 100);
        scene->addChild(block);
        block->schedule([block](float) { block->setPosition(block->getPositionX() + 7, 300); }, "move");
        platform->setDrawEveryFrame(drawEveryFrame);
        platform->setFrameObserver([times](const eng::FrameTimes& t) { times->push_back(t); });
        EXPECT_EQ(platform->runLoop(20), 20u);
        EXPECT_EQ(Director::getInstance().isDrawn(), drawEveryFrame);
        const std::string png = dir_ / (drawEveryFrame ? "every.png" : "skipped.png");
        EXPECT_TRUE(platform->saveScreenshot(png));
        EXPECT_TRUE(Director::getInstance().isDrawn());
        Director::getInstance().reset();
        return readAll(png);
    }

    TempDir dir_{"headless-loop"};
};

TEST_F(HeadlessLoopTest, DrawsOnlyWhenAPictureIsAskedForAndThePixelsAreTheSame) {
    std::vector<eng::FrameTimes> skipped, every;
    const std::string onDemand = runAndShoot(false, &skipped);
    const std::string drawn = runAndShoot(true, &every);
    ASSERT_EQ(onDemand.rfind("\x89PNG", 0), 0u);
    EXPECT_TRUE(onDemand == drawn) << "a frame drawn on demand differs from one drawn in its step";

    ASSERT_EQ(skipped.size(), 20u);
    ASSERT_EQ(every.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(skipped[i].frame, i + 1);
        EXPECT_EQ(skipped[i].steps, 1);
        EXPECT_EQ(skipped[i].drawSeconds, 0.0) << "frame " << i + 1 << " was drawn";
        EXPECT_GT(every[i].drawSeconds, 0.0) << "frame " << i + 1 << " was not drawn";
    }
}

// Frame statistics tell what a late frame spent its time on: each frame's one-off work
// goes with its times, and what came before the loop (the launch) with none.
TEST_F(HeadlessLoopTest, EachFrameCarriesItsOwnWork) {
    Director::getInstance().setDesignResolution(540, 960);
    auto platform = eng::createPlatform({.headless = true});
    ASSERT_TRUE(platform);
    eng::Scene* scene = runScene();
    std::vector<eng::FrameTimes> times;
    platform->setFrameObserver([&times](const eng::FrameTimes& t) { times.push_back(t); });
    { eng::FrameNotes::Scope launch("layout"); }
    scene->schedule(
        [](float) {
            if (Director::getInstance().getFrameCount() == 2) eng::FrameNotes::Scope work("texture");
        },
        "work");
    EXPECT_EQ(platform->runLoop(4), 4u);
    platform->setFrameObserver(nullptr);
    ASSERT_EQ(times.size(), 4u);
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (i == 2)
            EXPECT_EQ(times[i].work.rfind("texture=", 0), 0u) << times[i].work;
        else
            EXPECT_EQ(times[i].work, "") << "frame " << times[i].frame;
    }
    EXPECT_FALSE(eng::FrameNotes::isEnabled()) << "no observer, no notes";
}

}  // namespace
