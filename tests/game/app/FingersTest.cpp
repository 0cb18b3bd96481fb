// Every finger is a finger: what a second finger does to the dialogs on the real
// game. A dialog takes every touch that lands while it is up, whichever finger; two
// of its buttons pressed together act once; no dialog is left half-closed by another's
// action. Touches go through the engine's input queue, so that "in one frame" is one
// frame.
#include <gtest/gtest.h>

#include <functional>

#include "engine/settings/Settings.h"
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
    static TestRun* run() { return dynamic_cast<TestRun*>(find("GameLayer")); }
    // What a stray touch could change: the layers, the host's calls, the player's data
    // and the run's state.
    std::string state() const {
        std::string out;
        for (const std::string& name : layersOnScreen()) out += name + " ";
        DataManager* data = DataManager::getInstance();
        out += "| host " + std::to_string(host.calls.size()) + " | coins " + std::to_string(data->getCoinNum());
        for (int id = 1; id <= 4; ++id) out += " " + std::to_string(data->getDaojuNum(id));
        out += data->getIsMusic() ? " | music" : " | silent";
        if (TestRun* r = run()) {
            out += std::string(" | run") + (r->isPaused() ? " paused" : "") + (r->isDead() ? " dead" : "") +
                   (r->getCat()->isJumping() ? " leaping" : "");
        }
        return out;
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

// Every dialog the game opens, with a second finger: held on the dialog while the
// first taps what lies beneath it and then one of the dialog's buttons; landing on
// the dialog's two buttons in the same frame; lifting from them in the same frame. A
// dialog takes every finger (nothing beneath changes), and of its two buttons the
// first released acts, once.
TEST_F(FingersTest, EveryDialogTakesEveryFingerAndActsOncePerPress) {
    struct Dialog {
        const char* what;
        std::function<void()> open;   // the game's own way to it
        const char* beneath;          // a widget under the dialog no finger may reach
        const char* first;            // released first
        const char* second;
        Names layers;                 // once the first has acted
        std::function<void()> check;  // more of what the first did, and the second did not
    };
    // The store lives on from case to case (a relaunch keeps it): what a case changed
    // is counted from what it found once its dialog was open.
    DataManager* data = nullptr;
    int coinsBefore = 0;
    std::vector<int> propsBefore;
    auto props = [&] {
        return std::vector<int>{data->getDaojuNum(1), data->getDaojuNum(2), data->getDaojuNum(3), data->getDaojuNum(4)};
    };
    auto propsGained = [&] {
        std::vector<int> now = props();
        for (std::size_t i = 0; i < now.size(); ++i) now[i] -= propsBefore[i];
        return now;
    };
    auto coinsGained = [&] { return data->getCoinNum() - coinsBefore; };
    // A question to the run on screen; a failure (and false) when there is none.
    auto runIs = [](bool (GameLayer::*what)() const) {
        TestRun* r = run();
        EXPECT_NE(r, nullptr) << "no run on screen";
        return r && (r->*what)();
    };
    // The main menu, or a run, with these switches; then a tap on `button` (if any).
    auto menuThen = [this](int hostSwitch, int selfSwitch, const char* button) {
        setSwitches(hostSwitch, selfSwitch);
        startRootScene();
        step();
        if (button) tapIn(1, centreOf(button));
    };
    auto runThen = [this](int hostSwitch, int selfSwitch, const char* button) {
        startRun(hostSwitch, selfSwitch);
        step();
        if (button) tapIn(1, centreOf(button));
    };
    auto deadWith = [&](int hostSwitch, int selfSwitch) {
        runThen(hostSwitch, selfSwitch, nullptr);
        run()->showResurrection();
    };
    auto dead = [&] { deadWith(2, 1); };
    auto result = [&] {
        dead();
        step(180);   // the death dialog's countdown ends in the result dialog
    };
    const Dialog dialogs[] = {
        {"the daily notice, its gift offer",
         [&] {
             eng::Settings::getInstance().setBool("is_show_song", false);   // not shown yet today
             menuThen(0, 1, "Button_know");
         },
         "btn_start", "Button_ok", "Button_close", {"MainLayer"},
         [&] {
             EXPECT_EQ(propsGained(), (std::vector<int>{2, 2, 2, 2})) << "gift 6";
             EXPECT_EQ(host.count("showInstl 1"), 0) << "the close did not act";
         }},
        {"the gift dialog of the main menu", [&] { menuThen(1, 0, nullptr); },
         "btn_start", "btn_lingqu", "btn_close", {"MainLayer"},
         [&] { EXPECT_EQ(propsGained(), (std::vector<int>{2, 2, 2, 2})) << "claimed"; }},
        {"the revive gift", [&] { deadWith(2, 0); },
         "btn_shop", "btn_lingqu", "btn_close", {"GameLayer"},
         [&] { EXPECT_FALSE(runIs(&GameLayer::isDead)) << "revived, the close not taken"; }},
        {"the shop before a run",
         [&] {
             DataManager::getInstance()->setCoinNum(1000);
             startRun(1, 1);
         },
         "btn_shop", "btn_prop_1", "btn_prop_2", {"GameLayer", "ShopLayer"},
         [&] {
             EXPECT_EQ(coinsGained(), -200) << "one trade";
             EXPECT_EQ(propsGained(), (std::vector<int>{1, 0, 0, 0}));
         }},
        {"the shop in a run",
         [&] {
             DataManager::getInstance()->setCoinNum(1000);
             runThen(2, 1, "btn_shop");
         },
         "btn_shop", "btn_close", "btn_prop_1", {"GameLayer"},
         [&] {
             EXPECT_FALSE(runIs(&GameLayer::isPaused));
             EXPECT_EQ(coinsGained(), 0) << "nothing bought";
         }},
        {"the lottery tip over the result",
         [&] {
             result();
             tapIn(1, centreOf("Button_lottery"));
         },
         "Button_continue", "Button_ok", "Button_close", {"GameLayer", "NewRecordLayer2", "TipLayer"},
         [&] { EXPECT_EQ(host.count("showInstl 1"), 1); }},
        {"the reward tip",
         [&] {
             result();
             tapIn(1, centreOf("Button_lottery"));
             HostCallbacks::reward(50);
             HostCallbacks::callCloseAd1(1);
             step(3);
         },
         "Button_continue", "Button_ok", "Button_close", {"GameLayer", "NewRecordLayer2"}, nullptr},
        {"the death dialog's ad tip",
         [&] {
             dead();
             tapIn(1, centreOf("Button_free"));
         },
         "Button_revive", "Button_ok", "Button_close", {"GameLayer", "DeadLayer", "TipLayer"},
         [&] {
             EXPECT_EQ(host.count("showInstl 1"), 1);
             EXPECT_TRUE(runIs(&GameLayer::isDead)) << "the run did not end";
         }},
        {"the death dialog", dead, "btn_shop", "Button_free", "Button_revive",
         {"GameLayer", "DeadLayer", "TipLayer"},
         [&] {
             EXPECT_EQ(host.count("showAd_2"), 1);
             EXPECT_TRUE(runIs(&GameLayer::isDead)) << "the instant revive not taken";
         }},
        {"the revive offer", [&] { deadWith(0, 1); },
         "btn_shop", "Button_ok", "Button_close", {"GameLayer"},
         [&] { EXPECT_FALSE(runIs(&GameLayer::isDead)); }},
        {"the result dialog over the run", result, "btn_shop", "Button_lottery", "Button_continue",
         {"GameLayer", "NewRecordLayer2", "TipLayer"},
         [&] { EXPECT_TRUE(runIs(&GameLayer::isDead)) << "the same run: no new one"; }},
        {"the tian pop-up",
         [&] {
             runThen(0, 1, nullptr);
             run()->popTian(0);
         },
         "btn_shop", "Button_ok", "Button_close", {"GameLayer"},
         [&] {
             EXPECT_EQ(coinsGained(), 1200) << "gift 3, once";
             EXPECT_FALSE(runIs(&GameLayer::isPaused));
         }},
        {"the pause panel", [&] { runThen(2, 1, "btn_pause"); },
         "btn_shop", "btn_continue", "btn_main", {"GameLayer"},
         [&] { EXPECT_FALSE(runIs(&GameLayer::isPaused)); }},
        {"the about panel", [&] { menuThen(1, 1, "btn_about"); },
         "btn_music", "btn_close", "btn_start", {"MainLayer"},
         [&] {
             eng::Node* panel = find("panel_about");
             EXPECT_TRUE(panel && !panel->isVisible());
         }},
    };
    enum class Fingers { SecondHeld, LandTogether, LiftTogether };
    const std::pair<Fingers, const char*> patterns[] = {{Fingers::SecondHeld, "a second finger held on it"},
                                                        {Fingers::LandTogether, "two land in one frame"},
                                                        {Fingers::LiftTogether, "two lift in one frame"}};
    const eng::Vec2 blank{20, 20};   // on every dialog's shield, off its buttons
    for (const Dialog& d : dialogs) {
        for (const auto& [fingers, how] : patterns) {
            SCOPED_TRACE(std::string(d.what) + ", " + how);
            relaunch();
            useLevels({});
            data = DataManager::getInstance();
            d.open();
            step(15);   // pop-ins
            host.calls.clear();
            coinsBefore = data->getCoinNum();
            propsBefore = props();
            const eng::Vec2 first = centreOf(d.first), second = centreOf(d.second);
            switch (fingers) {
                case Fingers::SecondHeld: {
                    down(2, blank);
                    step();
                    const std::string before = state();
                    tapIn(1, centreOf(d.beneath));
                    step(2);
                    EXPECT_EQ(state(), before) << "a tap on " << d.beneath << " beneath the dialog";
                    tapIn(1, first);
                    step();
                    up(2, blank);
                    break;
                }
                case Fingers::LandTogether:
                    down(1, first);
                    down(2, second);
                    step();
                    up(1, first);
                    step();
                    up(2, second);
                    break;
                case Fingers::LiftTogether:
                    down(1, first);
                    step();
                    down(2, second);
                    step();
                    up(1, first);
                    up(2, second);
                    break;
            }
            step(20);   // closing animations and the one-frame work of notifications
            EXPECT_EQ(layersOnScreen(), d.layers);
            if (d.check) d.check();
        }
    }
}

}  // namespace
