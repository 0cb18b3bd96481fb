// The tip dialog on the real engine with its real layout: its three kinds, their host
// calls and buttons, and the delayed close that the host's report of ad panel 1
// brings, with the reward tip after it.
#include <gtest/gtest.h>

#include "engine/notify/NotificationCenter.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/ImageView.h"
#include "game/menus/TipLayer.h"
#include "game/run/NewRecordLayer2.h"
#include "game/state/HostCallbacks.h"
#include "tests/support/DialogFixture.h"

namespace {

class TipLayerTest : public DialogTest {
protected:
    // A tip of `kind` over the paused run.
    void tipOverRun(int kind, int value) {
        pausedRun();
        host.calls.clear();
        SceneManager::getInstance()->addDialog(TipLayer::createLayer(kind, value));
        step();
    }
    static int tipsOnScreen() {
        Names layers = layersOnScreen();
        return static_cast<int>(std::count(layers.begin(), layers.end(), "TipLayer"));
    }
    static bool shown(const char* name) { return widget<eng::ImageView>(name)->isVisible(); }
};

TEST_F(TipLayerTest, EachKindShowsItsTextAndAsksForItsAd) {
    struct Case { int kind, value; const char* text; const char* gold; Names hostCalls; };
    const Case cases[] = {
        {1, 0, "Image_text_1", "0", {"showAd_1"}},
        {2, 200, "Image_text_2", "200", {}},
        {2, 0, "Image_text_2", "0", {}},
        {3, 0, "Image_text_3", "0", {"showAd_2"}},
        {4, 0, nullptr, "0", {}},   // no such kind: no text, no ad (and a line)
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("kind " + std::to_string(k.kind));
        relaunch();
        clearLog();
        tipOverRun(k.kind, k.value);
        EXPECT_EQ(host.calls, k.hostCalls);
        for (const char* name : {"Image_text_1", "Image_text_2", "Image_text_3"}) {
            EXPECT_EQ(shown(name), k.text && std::string(name) == k.text) << name;
        }
        EXPECT_EQ(widget<eng::AtlasLabel>("AtlasLabel_gold")->getString(), k.gold);
        EXPECT_EQ(logLines().size(), k.text ? 0u : 1u) << (logLines().empty() ? "" : logLines()[0]);
    }
}

TEST_F(TipLayerTest, ButtonsByKind) {
    struct Case { int kind; const char* button; Names layers; int interstitials; };
    const Case cases[] = {
        {1, "Button_ok", {"GameLayer", "TipLayer"}, 1},   // stays
        {1, "Button_close", {"GameLayer"}, 0},
        {2, "Button_ok", {"GameLayer"}, 0},
        {2, "Button_close", {"GameLayer"}, 0},
        {3, "Button_ok", {"GameLayer", "TipLayer"}, 1},   // stays
        {3, "Button_close", {"MainLayer"}, 1},   // the revive declined: the run ends (the menu's interstitial)
        {4, "Button_ok", {"GameLayer"}, 0},               // an unknown kind can't trap the player
        {4, "Button_close", {"GameLayer"}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("kind " + std::to_string(k.kind) + " " + k.button);
        relaunch();
        tipOverRun(k.kind, 50);
        pressAndDrag(k.button, {10, 10});   // released elsewhere: nothing
        EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "TipLayer"}));
        tap(k.button);
        EXPECT_EQ(layersOnScreen(), k.layers);
        EXPECT_EQ(host.count("showInstl 1"), k.interstitials);
    }
}

// The host reports ad panel 1 closed: a tip of ad panel 1 closes a frame later, from
// its own timer, and with the flag 1 the reward tip opens with the coins just granted.
// A reward tip hears the report too: it closes and a fresh one opens (meant: the host
// reports each ad it showed). The tip of ad panel 2 is not ad 1's: it stays.
TEST_F(TipLayerTest, TheHostsReportClosesTheTipAFrameLaterAndMayOpenTheRewardTip) {
    struct Case { int kind; int flag; bool rewardTip; };
    const Case cases[] = {
        {1, 1, true}, {1, 0, false}, {2, 1, true}, {2, 0, false}, {1, 2, false},
    };
    for (int kind3Flag : {0, 1}) {
        SCOPED_TRACE("kind 3, flag " + std::to_string(kind3Flag));
        relaunch();
        tipOverRun(3, 0);
        eng::RefPtr<eng::Node> tip = find("TipLayer");
        HostCallbacks::callCloseAd1(kind3Flag);
        step(5);
        EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "TipLayer"}));
        EXPECT_EQ(find("TipLayer"), tip.get());
    }
    for (const Case& k : cases) {
        SCOPED_TRACE("kind " + std::to_string(k.kind) + ", flag " + std::to_string(k.flag));
        relaunch();
        tipOverRun(k.kind, 7);
        eng::RefPtr<eng::Node> before = find("TipLayer");
        HostCallbacks::reward(200);
        HostCallbacks::callCloseAd1(k.flag);
        EXPECT_EQ(find("TipLayer"), before.get()) << "not at once: from the scheduler";
        // The close waits for the scheduler's timers: the next frame (or, with timers
        // first ticking one frame after they are set, the one after).
        EXPECT_LE(stepUntil([&] { return find("TipLayer") != before.get(); }, 2), 2);
        step(3);
        EXPECT_EQ(tipsOnScreen(), k.rewardTip ? 1 : 0);
        if (k.rewardTip) {
            EXPECT_EQ(widget<TipLayer>("TipLayer")->getTipKind(), 2);
            EXPECT_EQ(widget<eng::AtlasLabel>("AtlasLabel_gold")->getString(), "200");
            tap("Button_close");
            EXPECT_EQ(tipsOnScreen(), 0);
        }
        EXPECT_NE(find("GameLayer"), nullptr);
    }
}

TEST_F(TipLayerTest, TheReportWithNoTipOnStageChangesNothing) {
    pausedRun();
    SceneManager::getInstance()->addDialog(NewRecordLayer2::createLayer(1));
    HostCallbacks::reward(50);
    HostCallbacks::callCloseAd1(1);
    step(5);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "NewRecordLayer2"}));

    // A tip that was opened and closed before the report has stopped listening.
    tap("Button_lottery");
    tap("Button_close");
    HostCallbacks::callCloseAd1(1);
    step(5);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "NewRecordLayer2"}));
}

}  // namespace
