// The run's frame: chunks in the order 1 … 30, 1 and replaced at exactly their top
// edge, the distance that drops its fraction, the truncated score and the ramp at its
// exact scores (not during a prop), the new-best banner once, the pause that freezes
// the track and the cat but not the layer's own timers, and the background.
#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/ImageView.h"
#include "game/rules/RunRules.h"
#include "game/run/BgLayer.h"
#include "tests/game/run/RunFixture.h"

namespace {

using RunLoopTest = RunTest;

TEST_F(RunLoopTest, ChunksComeInTheOrderOneToThirtyAndOneAgain) {
    TestRun* run = startRun();
    EXPECT_EQ(run->getChunkA()->getMapId(), 1);
    EXPECT_EQ(run->getChunkB()->getMapId(), 2);
    EXPECT_EQ(run->getChunkA()->getPositionY(), 1500);
    EXPECT_EQ(run->getChunkB()->getPositionY(), 3420);
    // Each step scrolls one chunk height: the lower chunk leaves and the next level
    // lands on top of the other one.
    auto topLevel = [run] {
        const MapSprite* a = run->getChunkA();
        const MapSprite* b = run->getChunkB();
        return (a->getPositionY() > b->getPositionY() ? a : b)->getMapId();
    };
    std::vector<int> built;
    run->speed = 3420;   // the first one from 1500
    run->moveTMXMap(1);
    built.push_back(topLevel());
    run->speed = rules::kChunkHeight;
    for (int i = 0; i < 30; ++i) {
        run->moveTMXMap(1);
        built.push_back(topLevel());
    }
    std::vector<int> expected;
    for (int n = 3; n <= 30; ++n) expected.push_back(n);
    for (int n = 1; n <= 3; ++n) expected.push_back(n);
    EXPECT_EQ(built, expected) << "the 31st chunk of a run is level 1";
}

TEST_F(RunLoopTest, AChunkWhoseTopReachesExactlyZeroIsReplaced) {
    TestRun* run = startRun();
    run->speed = 3420;
    run->moveTMXMap(1.0f);   // chunk A: 1500 − 3420 = −1920, its top at exactly 0
    EXPECT_EQ(run->getChunkA()->getMapId(), 3);
    EXPECT_EQ(run->getChunkA()->getPositionY(), 1920);   // −1920 + 1920 + 1920: on top of chunk B
    EXPECT_EQ(run->getChunkB()->getMapId(), 2);
    EXPECT_EQ(run->getChunkB()->getPositionY(), 0);
}

TEST_F(RunLoopTest, TheDistanceDropsItsFractionEveryFrame) {
    TestRun* run = startRun();
    ASSERT_EQ(run->getSpeed(), 360);
    for (int i = 0; i < 10; ++i) run->moveTMXMap(0.02f);
    EXPECT_EQ(run->getDistance(), 70);                       // 7 a frame, not 7.2
    EXPECT_FLOAT_EQ(run->getChunkA()->getPositionY(), 1428);  // the chunks do move 7.2
}

TEST_F(RunLoopTest, TheScoreTruncatesAndTheRampStepsAtItsExactScoresOnly) {
    TestRun* run = startRun();
    auto* label = dynamic_cast<eng::AtlasLabel*>(find("atlasLabel_juli"));
    ASSERT_NE(label, nullptr);
    const struct {
        int distance;
        const char* shown;
        float speed;
    } steps[] = {
        {8333, "49", 360},   // 49.998
        {8334, "50", 420},   // the ramp's first step
        {16666, "99", 420},
        {16667, "100", 480},
        {25000, "150", 540},
        {33334, "200", 600},
        {40000, "240", 600},
    };
    for (const auto& s : steps) {
        run->distance = s.distance;
        run->updateScore(0);
        EXPECT_EQ(label->getString(), s.shown) << s.distance;
        EXPECT_EQ(run->getSpeed(), s.speed) << s.distance;
    }
}

TEST_F(RunLoopTest, AThresholdPassedDuringAPropIsNotAppliedLater) {
    useLevels({});   // an empty track: nothing to pick up meanwhile
    TestRun* run = startRun();
    run->useWudifengche();
    EXPECT_EQ(run->getSpeed(), 1200);
    for (int d = 8200; d <= 9000; d += 20) {   // the whole of score 50 under the windmill
        run->distance = d;
        run->updateScore(0);
    }
    EXPECT_FLOAT_EQ(run->getSpeedFactor(), 0.6f);
    step(301);   // the windmill's five seconds
    EXPECT_FALSE(run->isPropActive(4));
    EXPECT_EQ(run->getSpeed(), 360);
    run->distance = 16667;   // score 100 sets the next step
    run->updateScore(0);
    EXPECT_EQ(run->getSpeed(), 480);
}

TEST_F(RunLoopTest, TheNewBestBannerShowsOncePerRunWhenTheStoredBestIsPassed) {
    TestRun* run = startRun();
    ASSERT_EQ(GameManager::getInstance()->getMaxHigh(), 0);
    run->distance = 166;   // score 0
    run->updateScore(0);
    EXPECT_EQ(run->newImage->getNumberOfRunningActions(), 0u);
    run->distance = 167;   // score 1 beats the best of 0
    run->updateScore(0);
    EXPECT_EQ(run->newImage->getNumberOfRunningActions(), 1u);
    step(100);
    run->distance = 1000;
    run->updateScore(0);
    EXPECT_EQ(run->newImage->getNumberOfRunningActions(), 0u) << "once per run";
    EXPECT_EQ(GameManager::getInstance()->getMaxHigh(), 0) << "the best is stored at death only";
}

TEST_F(RunLoopTest, APauseFreezesTheTrackAndTheCatButNotTheLayersTimers) {
    useLevels({});
    TestRun* run = startRun();
    step(10);
    tapAt(eng::Vec2(270, 600));   // a leap right
    step(5);
    CatSprite* cat = run->getCat();
    ASSERT_TRUE(cat->isJumping());
    const float x = cat->getPositionX(), a = run->getChunkA()->getPositionY();
    const float back = run->getBackground()->getBackTile(0)->getPositionY();
    const int distance = run->getDistance();
    const int lock = cat->getJumpLock().left;
    int ticks = 0;
    run->schedule([&](float) { ++ticks; }, "layer timer");
    run->gamePause(true);
    step(60);
    EXPECT_EQ(cat->getPositionX(), x);
    EXPECT_EQ(cat->getJumpLock().left, lock);
    EXPECT_EQ(run->getChunkA()->getPositionY(), a);
    EXPECT_EQ(run->getBackground()->getBackTile(0)->getPositionY(), back);
    EXPECT_EQ(run->getDistance(), distance);
    EXPECT_EQ(ticks, 60) << "the layer's own timers run on";
    run->gamePause(false);
    step();
    EXPECT_GT(cat->getPositionX(), x);
    EXPECT_LT(cat->getJumpLock().left, lock);
}

TEST_F(RunLoopTest, TheBackgroundSlidesAt80And40AndWrapsByTwoTiles) {
    TestRun* run = startRun();
    BgLayer* bg = run->getBackground();
    bg->update(1.0f);
    EXPECT_EQ(bg->getFrontTile(0)->getPositionY(), -280);
    EXPECT_EQ(bg->getFrontTile(1)->getPositionY(), 680);
    EXPECT_EQ(bg->getBackTile(0)->getPositionY(), -240);
    EXPECT_EQ(bg->getBackTile(1)->getPositionY(), 720);

    const struct {
        float frontY, move, after;
    } wraps[] = {{-955, 5, 960}, {-955, 4, -959}};   // exactly −960 wraps in the same frame
    for (const auto& w : wraps) {
        bg->getFrontTile(0)->setPositionY(w.frontY);
        bg->update(w.move / bg->getSpeed());
        EXPECT_FLOAT_EQ(bg->getFrontTile(0)->getPositionY(), w.after) << w.move;
    }
}

}  // namespace
