// The level checker models the run; the real run must play its lines exactly. A line
// of taps that the checker finds through a stretch of the shipped levels (never taking
// the pear or the windmill, which would change the speed the checker holds; level 26
// can't be passed without one, so the stretches end before it) is replayed through
// the real game, tap by tap as touches on the track, and the two agree frame by frame
// on the cat's x and both chunks' heights, to the bit, and the cat survives. And a tap
// in every frame, as fast as the jump lock lets a leap start, turns the real cat in the
// frames the model's turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/actors/CatSprite.h"
#include "game/actors/MapSprite.h"
#include "game/app/SceneManager.h"
#include "game/rules/CatModel.h"
#include "game/rules/RunRules.h"
#include "game/run/GameLayer.h"
#include "game/state/DataManager.h"
#include "tests/support/AppFixture.h"
#include "tools/levelcheck/Search.h"
#include "tools/levelcheck/Track.h"

namespace {

// A run held at one speed: past score 200 the ramp sets nothing more.
class SteadyRun : public GameLayer {
public:
    static SteadyRun* create(float factor, int startDistance) {
        SteadyRun* run = makeNamed(new SteadyRun(), "GameLayer");
        run->speedFactor = factor;
        run->speed = rules::speedOf(factor);
        run->distance = startDistance;
        return run;
    }
};

class RunAgreementTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        std::vector<std::string> problems;
        levelcheck::readLevels(std::string(PURR_TEST_ASSETS) + "/map", rules::kLevelCount, &levels, &problems);
        ASSERT_TRUE(problems.empty()) << problems.front();
        DataManager::getInstance()->loadMapData();
        setSwitches(2, 1);   // no pre-run shop, no tian pop-up
        startRootScene();
    }

    // Replays the checker's line through levels 1 … `count` at `speed` through `run`,
    // for up to `frames` frames (all of the line when 0); returns the frames compared.
    int replay(GameLayer* run, float speed, int count, int frames) {
        levelcheck::CheckOptions options;
        options.avoidSpeedPickups = true;
        options.wantLine = true;
        std::vector<int> order;
        for (int i = 0; i < count; ++i) order.push_back(i);
        const levelcheck::SpeedResult proof = levelcheck::checkSpeed(levels, order, count - 1, speed, options);
        EXPECT_TRUE(proof.survived) << "no line at " << speed;
        if (!proof.survived) return 0;
        const levelcheck::Track track(levels, order, count - 1, speed, options.dt, true);
        EXPECT_GT(std::count(proof.line.begin(), proof.line.end(), true), 3) << "a line that leaps";
        const rules::CatRules catRules = rules::CatRules::make(options.dt, options.reactionSeconds);
        rules::CatState model = rules::CatState::start(catRules);

        SceneManager::getInstance()->addLayer(run);
        eng::Director& director = eng::Director::getInstance();
        const int n = frames > 0 ? std::min(frames, proof.frames) : proof.frames;
        for (int f = 1; f <= n; ++f) {
            const bool tap = proof.line[static_cast<std::size_t>(f - 1)];
            if (tap) {
                director.queueTouch(eng::TouchPhase::Began, 1, eng::Vec2(270, 600));
                director.queueTouch(eng::TouchPhase::Ended, 1, eng::Vec2(270, 600));
            }
            step();
            model = model.next(tap, catRules);
            float a = 0, b = 0;
            track.liveChunkY(f, &a, &b);
            const bool agree = !run->isDead() && run->getCat()->getPositionX() == model.x &&
                               run->getChunkA()->getPositionY() == a && run->getChunkB()->getPositionY() == b &&
                               run->getSpeed() == speed;
            if (!agree) {
                ADD_FAILURE() << "frame " << f << ": dead " << run->isDead() << ", cat x " << run->getCat()->getPositionX()
                              << " (checker " << model.x << "), chunks " << run->getChunkA()->getPositionY() << ", "
                              << run->getChunkB()->getPositionY() << " (checker " << a << ", " << b << "), speed "
                              << run->getSpeed();
                return f;
            }
        }
        return n;
    }

    std::vector<levelcheck::Level> levels;
};

TEST_F(RunAgreementTest, LevelsOneToTwentyFiveAtTopSpeedPlayAsTheCheckerProvedThem) {
    // At 600, past every step of the ramp: some 4900 frames.
    const int frames = replay(SteadyRun::create(1.0f, 40000), rules::kBaseSpeed, 25, 0);
    EXPECT_GT(frames, 4800);
}

TEST_F(RunAgreementTest, ARunFromItsStartPlaysTheCheckersLineUntilTheFirstRampStep) {
    // The opening levels at 360, from distance 0 until the score reaches 50 (8334 units,
    // 1389 frames of 6): then the ramp raises the speed and the checker's one speed ends.
    EXPECT_EQ(replay(GameLayer::createLayer(), 360, 4, 1388), 1388);
}

TEST_F(RunAgreementTest, ATapInEveryFrameTurnsTheCatWhereTheModelTurnsIt) {
    DataManager::getInstance()->setMapDataForTests({});   // an empty track: nothing to die on
    GameLayer* run = GameLayer::createLayer();
    SceneManager::getInstance()->addLayer(run);
    const rules::CatRules catRules = rules::CatRules::make(1.0f / 60, 0);
    rules::CatState model = rules::CatState::start(catRules);
    eng::Director& director = eng::Director::getInstance();
    int turns = 0;
    for (int f = 1; f <= 100; ++f) {
        director.queueTouch(eng::TouchPhase::Began, 1, eng::Vec2(270, 600));
        director.queueTouch(eng::TouchPhase::Ended, 1, eng::Vec2(270, 600));
        step();
        const int before = model.direction;
        model = model.next(true, catRules);
        turns += model.direction != before;
        const CatSprite* cat = run->getCat();
        ASSERT_EQ(cat->getDirection(), model.direction) << "frame " << f;
        ASSERT_EQ(cat->getPositionX(), model.x) << "frame " << f;
        ASSERT_EQ(cat->getJumpLock().left, model.lock.left) << "frame " << f;
    }
    EXPECT_EQ(turns, 1 + 99 / rules::kJumpLockFrames);
}

}  // namespace
