// The tian dialog over a paused run: claim gift 3 once and resume, or resume without.
#include <gtest/gtest.h>

#include <map>

#include "game/menus/TianLayer.h"
#include "tests/support/DialogFixture.h"

namespace {

class TianLayerTest : public DialogTest {};

TEST_F(TianLayerTest, EitherButtonClosesAndResumesOnlyOkGrants) {
    struct Case { std::vector<const char*> taps; int coinsGained; };
    const Case cases[] = {
        {{"Button_ok"}, 1200},
        {{"Button_ok", "Button_ok"}, 1200},   // the second tap finds the run, not the dialog
        {{"Button_close"}, 0},
        {{"Button_close", "Button_ok"}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.taps.front()) + " x" + std::to_string(k.taps.size()));
        relaunch();
        setWallet(300);
        CountingGameLayer* run = pausedRun();
        SceneManager::getInstance()->addDialog(TianLayer::create());
        step();
        // Where the buttons are: a second tap lands there whether or not the dialog is.
        std::map<std::string, eng::Vec2> at;
        for (const char* name : {"Button_ok", "Button_close"}) at[name] = find(name)->convertToWorldSpace({20, 20});
        for (const char* name : k.taps) tapAt(at[name]);
        EXPECT_EQ(coins(), 300 + k.coinsGained);
        EXPECT_EQ(eng::Settings::getInstance().getInt("coinNum"), 300 + k.coinsGained);
        EXPECT_EQ(layersOnScreen(), Names{"GameLayer"});
        EXPECT_FALSE(run->runPaused());
        EXPECT_GE(run->refushes, 1) << "the HUD shows the coins";
    }
}

TEST_F(TianLayerTest, ATouchDraggedOffAButtonDoesNothing) {
    CountingGameLayer* run = pausedRun();
    SceneManager::getInstance()->addDialog(TianLayer::create());
    step();
    for (const char* name : {"Button_ok", "Button_close"}) pressAndDrag(name, {20, 900});
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "TianLayer"}));
    EXPECT_TRUE(run->runPaused());
}

}  // namespace
