// The gift dialog on the real engine with its real layout: claiming and closing gift
// 6 on the menu and gift 5 over a run, the ads and host calls, where closing leads.
#include <gtest/gtest.h>

#include "engine/notify/NotificationCenter.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/menus/GiftLayer.h"
#include "game/menus/MainLayer.h"
#include "game/names/Notifications.h"
#include "game/run/NewRecordLayer2.h"
#include "game/state/DataManager.h"
#include "tests/support/AppFixture.h"

namespace {
using Names = std::vector<std::string>;
constexpr int kPopFrames = 13;   // 0.2 s of pop-in or shrink and the frame that starts it
}

class GiftLayerTest : public AppTest {
protected:
    // A paused run with gift `type` over it, popped in.
    CountingGameLayer* runWithGift(int type) {
        startRootScene();
        CountingGameLayer* run = CountingGameLayer::create();
        SceneManager::getInstance()->addLayer(run);
        run->gamePause(true);
        SceneManager::getInstance()->addDialog(GiftLayer::createLayer(type));
        step(kPopFrames);
        return run;
    }
    static std::vector<int> props() {
        DataManager* data = DataManager::getInstance();
        return {data->getDaojuNum(1), data->getDaojuNum(2), data->getDaojuNum(3), data->getDaojuNum(4)};
    }
};

TEST_F(GiftLayerTest, Gift6OnTheMenuClaimedOrClosed) {
    startRootScene();   // switches 1 and 0 until the host answers
    step(kPopFrames);
    EXPECT_EQ(layersOnScreen(), (Names{"MainLayer", "GiftLayer"}));
    tap("btn_lingqu");
    EXPECT_EQ(props(), (std::vector<int>{3, 3, 3, 3}));
    step(kPopFrames);
    EXPECT_EQ(layersOnScreen(), Names{"MainLayer"});
    EXPECT_EQ(host.count("showGift"), 1);
    EXPECT_EQ(host.count("closeGift"), 1);
    EXPECT_EQ(SceneManager::getInstance()->getFirstOpen(), -1);

    SceneManager::getInstance()->addLayer(MainLayer::createLayer());   // the next arrival
    step(kPopFrames);
    tap("btn_close");
    step(kPopFrames);
    EXPECT_EQ(layersOnScreen(), Names{"MainLayer"});
    EXPECT_EQ(props(), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(host.count("showGift"), 2);
    EXPECT_EQ(host.count("closeGift"), 2);
}

// What opening asks of the host and shows, by gift and switches.
TEST_F(GiftLayerTest, OpeningBySwitchesAndGift) {
    struct Case { int type, hostSwitch, selfSwitch; bool instl, video; const char* tip; };
    const Case cases[] = {
        {6, 1, 0, true, false, "gift_tip.png"},
        {6, 1, 1, false, false, "gift_tip.png"},
        {6, 0, 0, false, false, "gift_tip.png"},
        {6, 2, 0, false, false, "gift_tip.png"},
        {5, 1, 0, true, false, "img/tip_2.png"},
        {5, 1, 1, true, true, "img/tip_2.png"},
        {5, 0, 1, false, true, "img/tip_2.png"},
        {5, 2, 0, false, false, "img/tip_2.png"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("gift " + std::to_string(k.type) + " switches " + std::to_string(k.hostSwitch) + "/" +
                     std::to_string(k.selfSwitch));
        setSwitches(k.hostSwitch, k.selfSwitch);
        host.calls.clear();
        GiftLayer* gift = GiftLayer::createLayer(k.type);
        EXPECT_EQ(host.count("showInstl 1"), k.instl ? 1 : 0);
        auto image = [gift](const char* name) {
            return dynamic_cast<eng::ImageView*>(UIUtils::seekNodeByName(gift, name))->getPictureName();
        };
        EXPECT_EQ(image("img_gift_title"), "img_gift_title_" + std::to_string(k.type) + ".png");
        EXPECT_EQ(image("img_content"), "img_gift_content_" + std::to_string(k.type) + ".png");
        EXPECT_EQ(image("img_tip"), k.tip);
        auto* video = dynamic_cast<eng::Button*>(UIUtils::seekNodeByName(gift, "Button_play"));
        EXPECT_EQ(video->isVisible(), k.video);
        EXPECT_EQ(video->isTouchEnabled(), k.video);
    }
}

// Closing gift 5 ends the run, or with selfSwitch 1 opens the result dialog in the
// form of this run's record.
TEST_F(GiftLayerTest, ClosingTheReviveGift) {
    struct Case { int selfSwitch; bool newRecord; Names layers; int form; };
    const Case cases[] = {
        {0, false, {"MainLayer", "GiftLayer"}, 0},   // the menu greets with gift 6 (switches 1/0)
        {1, true, {"GameLayer", "NewRecordLayer2"}, 2},
        {1, false, {"GameLayer", "NewRecordLayer2"}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("selfSwitch " + std::to_string(k.selfSwitch) + (k.newRecord ? " new record" : ""));
        relaunch();
        setSwitches(1, 0);
        runWithGift(5);
        setSwitches(1, k.selfSwitch);   // as the host has it when the dialog closes
        GameManager::getInstance()->newRecordFlag = k.newRecord;
        tap("btn_close");
        step(kPopFrames);
        EXPECT_EQ(layersOnScreen(), k.layers);
        if (k.form) {
            EXPECT_EQ(dynamic_cast<NewRecordLayer2*>(find("NewRecordLayer2"))->getForm(), k.form);
        }
    }
}

TEST_F(GiftLayerTest, ClaimingTheReviveGiftRevivesWithoutLeadingOn) {
    int revives = 0;
    CountingGameLayer* run = runWithGift(5);
    eng::NotificationCenter::getInstance().addObserver(this, "GIFT_REVIVE", [&](eng::Ref*) { ++revives; });
    tap("btn_lingqu");
    EXPECT_EQ(props(), (std::vector<int>{1, 1, 1, 4}));
    EXPECT_EQ(revives, 1);
    EXPECT_EQ(run->refushes, 1);      // the HUD redraws the new count
    step(kPopFrames);
    EXPECT_EQ(layersOnScreen(), Names{"GameLayer"});
    EXPECT_TRUE(run->runPaused());    // the revive, not the dialog, lets the run go on
    eng::NotificationCenter::getInstance().removeAllObservers(this);
}

TEST_F(GiftLayerTest, ClosingGift6ResumesTheRunUnlessAShopIsOpen) {
    CountingGameLayer* run = runWithGift(6);
    SceneManager::getInstance()->addDialog(CountingLayer::create("ShopLayer"));
    tap("btn_close");
    step(kPopFrames);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer"}));
    EXPECT_TRUE(run->runPaused());

    SceneManager::getInstance()->removeLayerByName("ShopLayer");
    SceneManager::getInstance()->addDialog(GiftLayer::createLayer(6));
    step(kPopFrames);
    tap("btn_close");
    step(kPopFrames - 1);
    EXPECT_TRUE(run->runPaused());    // not before the shrink is over
    step();
    EXPECT_FALSE(run->runPaused());
    EXPECT_EQ(run->refushes, 1);
    EXPECT_EQ(layersOnScreen(), Names{"GameLayer"});
}

TEST_F(GiftLayerTest, VideoButtonAsksTheHostForAVideo) {
    setSwitches(1, 1);   // the run waits behind its pre-run shop, the gift over both
    runWithGift(5);
    tap("Button_play");
    EXPECT_EQ(host.count("playVideo"), 1);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer", "GiftLayer"}));
}

// The buttons stay under the finger while the dialog shrinks: a second tap in those
// 0.2 s must not grant the gift again, nor grant it after the player closed.
TEST_F(GiftLayerTest, TapsWhileTheDialogShrinksDoNothing) {
    struct Case { const char* first; const char* second; int gained; };
    const Case cases[] = {
        {"btn_lingqu", "btn_lingqu", 2},
        {"btn_close", "btn_lingqu", 0},
        {"btn_lingqu", "btn_close", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.first) + " then " + k.second);
        relaunch();
        startRootScene();   // gift 6 on the menu (switches 1 and 0)
        step(kPopFrames);
        host.calls.clear();
        audio.calls.clear();
        const int before = DataManager::getInstance()->getDaojuNum(1);
        tap(k.first);
        step(2);
        tap(k.second);
        step(kPopFrames);
        for (int id = 1; id <= 4; ++id) EXPECT_EQ(DataManager::getInstance()->getDaojuNum(id), before + k.gained);
        EXPECT_EQ(layersOnScreen(), Names{"MainLayer"});
        EXPECT_EQ(host.count("closeGift"), 1);
        EXPECT_EQ(std::count(audio.calls.begin(), audio.calls.end(), "playEffect button.wav"), 1);
    }
}
