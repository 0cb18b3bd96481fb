// The cat's leap and lock, the windmill and the helmet on the cat, the prop slots'
// five seconds, the props' start orders (refill, the pear against the windmill, rows
// closing up), the combo badge, and the tian pop-up's schedule.
#include <gtest/gtest.h>

#include "engine/armature/Armature.h"
#include "engine/base/Clock.h"
#include "engine/settings/Settings.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "game/rules/CatModel.h"
#include "tests/game/run/RunFixture.h"

namespace {

class PropsTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        useLevels({});   // an empty track: nothing is picked up or hit by chance
    }
    // The props in the slots by row, top first: "1 2 4".
    static std::string rows(const TestRun* run) {
        std::string out;
        for (int row = 0; row < 3; ++row) {
            for (const auto& slot : run->getPropSlots()) {
                if (slot->getPosIndex() != row) continue;
                if (!out.empty()) out += ' ';
                out += std::to_string(slot->getPropId());
            }
        }
        return out;
    }
};

TEST_F(PropsTest, TheCatLeapsIn33FramesAndTurnsBackOnlyAfterTheLock) {
    TestRun* run = startRun();
    CatSprite* cat = run->getCat();
    step();
    tapAt(eng::Vec2(270, 600));
    step();   // the leap's first frame
    int frames = 1, firstTurn = 0;
    for (; cat->isJumping() && frames < 100; ++frames) {
        if (!firstTurn && cat->getCanJump()) firstTurn = frames + 1;
        step();
    }
    EXPECT_EQ(frames, 33) << "440 units at 800 units a second";
    EXPECT_EQ(cat->getPositionX(), rules::kRightWallX);
    EXPECT_EQ(firstTurn, 13) << "0.2 s, 12 frames, after the leap's frame";
}

// A tap 0.2 s or more after a leap turns the cat back in mid-air; a tap sooner does
// nothing. At 60 frames a second that is 12 frames: the taps go through the input
// queue, each in the input phase of its frame, as a player's do.
TEST_F(PropsTest, ATapTwelveFramesAfterALeapTurnsTheCatBack) {
    struct Case { int framesLater; int direction; };
    const Case cases[] = {{11, 1}, {12, -1}, {13, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.framesLater) + " frames later");
        TestRun* run = startRun();
        CatSprite* cat = run->getCat();
        step();
        auto tapInNextFrame = [] {
            eng::Director::getInstance().queueTouch(eng::TouchPhase::Began, 1, eng::Vec2(270, 600));
            eng::Director::getInstance().queueTouch(eng::TouchPhase::Ended, 1, eng::Vec2(270, 600));
        };
        tapInNextFrame();
        step();   // the leap's frame
        ASSERT_EQ(cat->getDirection(), 1);
        step(c.framesLater - 1);
        const float x = cat->getPositionX();
        tapInNextFrame();
        step();
        EXPECT_EQ(cat->getDirection(), c.direction);
        EXPECT_EQ(cat->getPositionX() < x, c.direction == -1);
        EXPECT_TRUE(cat->isJumping());
    }
}

TEST_F(PropsTest, ALongFrameLandsTheCatExactlyOnTheWall) {
    TestRun* run = startRun();
    CatSprite* cat = run->getCat();
    cat->jump();
    cat->update(1.0f);
    EXPECT_EQ(cat->getPositionX(), rules::kRightWallX);
    EXPECT_FALSE(cat->isJumping());
    EXPECT_EQ(cat->getArmature()->getCurrentAnimation(), CatSprite::kAnimRun);
}

TEST_F(PropsTest, TheWindmillLeapsByItselfThenTheCatBlinksInvincibleForThreeSeconds) {
    TestRun* run = startRun();
    CatSprite* cat = run->getCat();
    run->useWudifengche();
    EXPECT_EQ(cat->getArmature()->getCurrentAnimation(), CatSprite::kAnimWindmill);
    step();
    EXPECT_TRUE(cat->isJumping()) << "it leaves the wall without a tap";
    cat->useFengChe();   // a second time: the animation is not restarted
    int landings = 0;
    for (int f = 0; f < 120; ++f) {
        const int before = cat->getDirection();
        step();
        landings += cat->getDirection() != before;
    }
    EXPECT_GE(landings, 3);
    int frames = 121;
    for (; cat->getIsUseFengChe() && frames < 400; ++frames) step();
    EXPECT_EQ(frames, 300) << "five seconds of windmill";
    EXPECT_TRUE(cat->getIsWuDi());
    int blinking = 0;
    for (; cat->getIsWuDi() && blinking < 400; ++blinking) step();
    EXPECT_EQ(blinking, 180) << "three seconds of invincibility";
    EXPECT_TRUE(cat->isVisible()) << "the blink ends visible";
}

TEST_F(PropsTest, TheHelmetIsWornWhileItRunsEvenThroughAWindmill) {
    TestRun* run = startRun();
    CatSprite* cat = run->getCat();
    eng::Armature* look = cat->getArmature();
    run->usefangbaotoukui();
    EXPECT_TRUE(look->isBoneVisible("Layer5"));
    EXPECT_FALSE(look->isBoneVisible("head"));
    run->useWudifengche();
    cat->cancleFengChe();
    EXPECT_TRUE(look->isBoneVisible("Layer7")) << "the helmet stays on";
    run->breakTouKui();
    EXPECT_FALSE(look->isBoneVisible("Layer5"));
    EXPECT_TRUE(look->isBoneVisible("head"));
}

TEST_F(PropsTest, ASlotCountsFiveSecondsOfUnpausedPlay) {
    TestRun* run = startRun();
    run->useFengkuanxiangjiao();
    PropNode* slot = run->getPropSlots()[0].get();
    ASSERT_EQ(slot->getPropId(), 1);
    auto* bar = dynamic_cast<eng::LoadingBar*>(UIUtils::seekNodeByName(slot, "loadingBar_prop"));
    step(150);
    EXPECT_NEAR(bar->getPercent(), 50, 0.5);
    run->gamePause(true);
    step(600);
    EXPECT_NEAR(bar->getPercent(), 50, 0.5) << "no time passes in a pause";
    run->gamePause(false);
    step(90);   // four seconds in: started again, five more from now
    run->useFengkuanxiangjiao();
    EXPECT_EQ(bar->getPercent(), 100);
    step(299);
    EXPECT_TRUE(run->isPropActive(1));
    step(2);
    EXPECT_FALSE(run->isPropActive(1));
    EXPECT_EQ(run->getCoinFactor(), 1);

    slot->initItemStatus(2, 0);
    slot->update(10);   // a frame longer than what is left ends it in that frame
    EXPECT_EQ(bar->getPercent(), 0);
    EXPECT_EQ(slot->getPropId(), 0);
}

TEST_F(PropsTest, PropsTakeRowsRefillAndCloseUp) {
    const struct {
        const char* what;
        std::vector<int> starts;    // props started in this order
        int endProp;                // then this one ends (0: none)
        const char* rows;           // the slots' props by row
        float speed;
        int coinFactor;
    } cases[] = {
        {"prop 1 twice: one slot", {1, 1}, 0, "1", 360, 2},
        {"the pear halves the speed", {2}, 0, "2", 180, 1},
        {"the pear ends the windmill", {4, 2}, 0, "2", 180, 1},
        {"the windmill ends the pear", {2, 4}, 0, "4", 1200, 1},
        {"three rows", {1, 3, 2}, 0, "1 3 2", 180, 2},
        {"the top row ends: the others move up", {1, 3, 2}, 1, "3 2", 180, 1},
        {"the middle row ends", {1, 3, 2}, 3, "1 2", 180, 2},
        {"the next prop takes the free row", {1, 3, 4}, 1, "3 4", 1200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestRun* run = startRun();
        for (int id : c.starts) {
            switch (id) {
                case 1: run->useFengkuanxiangjiao(); break;
                case 2: run->useBingtangxueli(); break;
                case 3: run->usefangbaotoukui(); break;
                case 4: run->useWudifengche(); break;
            }
        }
        if (c.endProp) {
            for (const auto& slot : run->getPropSlots()) {
                if (slot->getPropId() == c.endProp) slot->removeProp();
            }
        }
        EXPECT_EQ(rows(run), c.rows);
        EXPECT_EQ(run->getSpeed(), c.speed);
        EXPECT_EQ(run->getCoinFactor(), c.coinFactor);
        EXPECT_EQ(run->getNextSlotIndex(), static_cast<int>((std::string(c.rows).size() + 1) / 2));
        step(13);   // the slides are over
        for (const auto& slot : run->getPropSlots()) {
            if (slot->getPosIndex() < 0) continue;
            EXPECT_EQ(slot->getPosition(), eng::Vec2(135, PropNode::rowY(slot->getPosIndex())));
            EXPECT_EQ(slot->getOpacity(), 255);
        }
    }
}

TEST_F(PropsTest, ASlotHandedOutAgainShowsFullyOpaque) {
    TestRun* run = startRun();
    run->useFengkuanxiangjiao();
    PropNode* slot = run->getPropSlots()[0].get();
    slot->removeProp();
    step(20);   // slid out, faded, hidden
    EXPECT_FALSE(slot->isVisible());
    run->useBingtangxueli();
    EXPECT_EQ(slot->getPropId(), 2);
    EXPECT_TRUE(slot->isVisible());
    EXPECT_EQ(slot->getOpacity(), 255);
}

TEST_F(PropsTest, PropOneInTheFirstSecondsStopsTheLevelBanner) {
    TestRun* run = startRun();
    step(30);
    run->useFengkuanxiangjiao();
    step(150);
    EXPECT_EQ(run->levelImage->getPositionX(), -200) << "no level banner in this run";
    TestRun* other = startRun();
    step(140);
    EXPECT_NE(other->levelImage->getPositionX(), -200);
}

TEST_F(PropsTest, TheComboBadgeShowsEveryTwentyCoinsAndStartsAgainAfter160) {
    TestRun* run = startRun();
    struct Badge {
        int count;
        float x;
    };
    std::vector<Badge> badges;
    for (int coin = 1; coin <= 180; ++coin) {
        audio.calls.clear();
        run->addComboNum();
        if (audioCount("playEffect iceIn.wav") == 1) badges.push_back({coin, run->comboImage->getPositionX()});
    }
    const std::vector<std::pair<int, float>> expected = {{20, 220}, {40, 220}, {60, 220}, {80, 220}, {100, 190},
                                                         {120, 190}, {140, 190}, {160, 190}, {180, 220}};
    ASSERT_EQ(badges.size(), expected.size());
    for (std::size_t i = 0; i < badges.size(); ++i) {
        EXPECT_EQ(badges[i].count, expected[i].first);
        EXPECT_EQ(badges[i].x, expected[i].second) << badges[i].count;
    }
    EXPECT_EQ(run->getComboCount(), 20) << "the 180th coin since the start shows 20";

    for (int coin = 0; coin < 19; ++coin) run->addComboNum();   // 39
    run->resetComboNum();                                      // a helmet hit
    audio.calls.clear();
    for (int coin = 0; coin < 19; ++coin) run->addComboNum();
    EXPECT_EQ(audioCount("playEffect iceIn.wav"), 0);
    run->addComboNum();
    EXPECT_EQ(audioCount("playEffect iceIn.wav"), 1);
}

TEST_F(PropsTest, TheTianPopUpIsScheduledByTheSwitchTheDrawAndTheDailyCount) {
    // The draw comes from the run's seed, the game's clock in seconds: find clocks whose
    // first draw goes on (r > 4) and whose does not.
    auto drawAt = [](std::time_t t) {
        srand48(static_cast<long>(t));
        return lrand48() % 10;
    };
    std::time_t yes = localTime(2025, 3, 10), no = yes;
    while (drawAt(yes) <= 4) ++yes;
    while (drawAt(no) > 4) ++no;

    const struct {
        const char* what;
        int hostSwitch;
        std::time_t clock;
        int countBefore;
        bool scheduled;
    } cases[] = {
        {"switch 0, an even draw", 0, yes, 0, true},
        {"the fourth of the day", 0, yes, 3, true},
        {"after four a day", 0, yes, 4, false},
        {"the other half of the draws", 0, no, 0, false},
        {"host switch 1", 1, yes, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::clock::setFixed(c.clock);
        eng::Settings::getInstance().setInt("tian_count", c.countBefore);
        TestRun* run = startRun(c.hostSwitch, 0);
        EXPECT_EQ(run->isTianPending(), c.scheduled);
        EXPECT_EQ(eng::Settings::getInstance().getInt("tian_count", 0), c.countBefore + (c.scheduled ? 1 : 0));
    }

    // Ten seconds of the layer's own time: a pause does not hold it.
    eng::clock::setFixed(yes);
    eng::Settings::getInstance().setInt("tian_count", 0);
    TestRun* run = startRun(0, 0);
    step(180);
    run->gamePause(true);
    step(419);
    EXPECT_EQ(layersOnScreen(), Names{"GameLayer"});
    step();
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "TianLayer"}));

    // The shop button cancels it; the count stays raised.
    eng::Settings::getInstance().setInt("tian_count", 0);
    startRun(0, 0);
    step(300);
    tap("btn_shop");
    EXPECT_EQ(eng::Settings::getInstance().getInt("tian_count", 0), 1);
    step(400);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer"}));
}

}  // namespace
