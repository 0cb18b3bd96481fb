// Every finger is a finger: what a second finger does to the dialogs on the real
// game. A dialog takes every touch that lands while it is up, whichever finger; two
// of its buttons pressed together act once; no dialog is left half-closed by another's
// action. Touches go through the engine's input queue, so that "in one frame" is one
// frame.
#include <gtest/gtest.h>

#include "game/menus/TipLayer.h"
#include "game/state/HostCallbacks.h"
#include "tests/game/run/RunFixture.h"

namespace {

class FingersTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        useLevels({});   // an empty track: nothing kills the cat by chance
    }

    static eng::Vec2 centreOf(const std::string& name) {
        eng::Node* node = find(name);
        EXPECT_NE(node, nullptr) << name;
        if (!node) return {};
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }
    // One phase of a finger, delivered in the next frame's input phase.
    static void queue(eng::TouchPhase phase, int finger, eng::Vec2 at) {
        eng::Director::getInstance().queueTouch(phase, finger, at);
    }
    static void down(int finger, eng::Vec2 at) { queue(eng::TouchPhase::Began, finger, at); }
    static void up(int finger, eng::Vec2 at) { queue(eng::TouchPhase::Ended, finger, at); }
    // A tap of one finger in the next frame.
    void tapIn(int finger, eng::Vec2 at) {
        down(finger, at);
        up(finger, at);
        step();
    }
};

// The three ways a second finger went through a dialog: with a finger resting on the
// in-run shop, the HUD's shop button under it opened a second shop; with one resting on
// the death dialog, a tap leapt the dead cat and the shop button opened the shop over
// the dialog; with one resting on the gift dialog, PLAY beneath it started a run.
TEST_F(FingersTest, AFingerRestingOnADialogKeepsTheNextOneFromWhatLiesBeneath) {
    TestRun* run = startRun();
    step();
    tapIn(1, centreOf("btn_shop"));
    ASSERT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer"}));
    down(2, {430, 33});
    step();
    tapIn(1, {492, 910});   // where the HUD's shop button lies beneath the shop
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer"}));
    up(2, {430, 33});
    step();
    tapIn(1, centreOf("btn_close"));
    EXPECT_EQ(layersOnScreen(), Names{"GameLayer"});
    EXPECT_FALSE(run->isPaused());

    relaunch();
    useLevels({});
    run = startRun();
    step();
    run->showResurrection();
    ASSERT_EQ(layersOnScreen(), (Names{"GameLayer", "DeadLayer"}));
    down(2, {20, 20});
    step();
    tapIn(1, {270, 480});
    EXPECT_EQ(run->getCat()->getDirection(), -1) << "the dead cat does not leap";
    EXPECT_FALSE(run->getCat()->isJumping());
    tapIn(1, {492, 910});
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "DeadLayer"}));

    relaunch();
    setSwitches(1, 0);
    startRootScene();
    step(15);   // the gift pops in
    ASSERT_EQ(layersOnScreen(), (Names{"MainLayer", "GiftLayer"}));
    down(2, {20, 20});
    step();
    tapIn(1, centreOf("btn_start"));   // PLAY, beneath the gift dialog
    EXPECT_EQ(layersOnScreen(), (Names{"MainLayer", "GiftLayer"}));
}

// Two fingers on the death dialog's two ways back, released in one frame, the free
// revive first: the ad panel's tip opens and the instant revive is not taken, so the
// host's revive still answers the tip and closes both dialogs. (It used to revive the
// cat at once under a tip that then ignored the host and ended the live run when
// closed.)
TEST_F(FingersTest, BothWaysBackOfTheDeathDialogPressedTogetherTakeTheFirstReleased) {
    TestRun* run = startRun();
    step();
    run->showResurrection();
    const eng::Vec2 free = centreOf("Button_free"), revive = centreOf("Button_revive");
    down(1, free);
    down(2, revive);
    step();
    up(1, free);
    up(2, revive);
    step(3);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "DeadLayer", "TipLayer"}));
    EXPECT_TRUE(run->isDead());
    EXPECT_EQ(host.count("showAd_2"), 1);

    HostCallbacks::revive();
    step(3);
    EXPECT_EQ(layersOnScreen(), Names{"GameLayer"});
    EXPECT_FALSE(run->isDead());
    EXPECT_FALSE(run->isPaused());
}

// The host reports ad 1 closed while the death dialog's ad-2 tip is open: that report
// answers the lottery's tips, not this one. The tip stays, waiting for ad 2's answer
// (it used to close and leave the death dialog with its countdown stopped and its free
// button spent), and a revive still brings the cat back.
TEST_F(FingersTest, TheAd1ReportLeavesTheDeathDialogsAdTipOpen) {
    TestRun* run = startRun();
    step();
    run->showResurrection();
    tapIn(1, centreOf("Button_free"));
    ASSERT_EQ(layersOnScreen(), (Names{"GameLayer", "DeadLayer", "TipLayer"}));
    clearLog();
    const int coins = DataManager::getInstance()->getCoinNum();
    HostCallbacks::reward(50);
    HostCallbacks::callCloseAd1(1);
    step(5);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "DeadLayer", "TipLayer"}));
    EXPECT_EQ(dynamic_cast<TipLayer*>(find("TipLayer"))->getTipKind(), 3);
    EXPECT_EQ(logCount("ad panel 2"), 1);
    EXPECT_EQ(DataManager::getInstance()->getCoinNum(), coins + 50) << "the coins the host granted are kept";

    HostCallbacks::revive();
    step(3);
    EXPECT_EQ(layersOnScreen(), Names{"GameLayer"});
    EXPECT_FALSE(run->isDead());
}

}  // namespace
