// The root scene and the navigation manager on the real engine with the real
// layouts: the layer list, clearing the screen, the relays, and the dialog that greets
// each arrival at the main menu by the host's switches and the day.
#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/settings/Settings.h"
#include "game/menus/GiftLayer.h"
#include "game/menus/MainLayer.h"
#include "game/run/GameLayer.h"
#include "game/run/NewRecordLayer2.h"
#include "game/state/GameManager.h"
#include "tests/support/AppFixture.h"

namespace {

using Names = std::vector<std::string>;

void arriveAtMainMenu() { SceneManager::getInstance()->addLayer(MainLayer::createLayer()); }

}  // namespace

class NavigationTest : public AppTest {};

TEST_F(NavigationTest, RootSceneIsMadeOnceWithTheMenuAndAsksForTheSwitchesOnce) {
    MainScene* scene = startRootScene();
    EXPECT_EQ(MainScene::createScene(), scene);
    step();
    // Before the host answers the switches are 1 and 0: the gift dialog greets the menu.
    EXPECT_EQ(layersOnScreen(), (Names{"MainLayer", "GiftLayer"}));
    EXPECT_EQ(scene->getLayerNames(), (Names{"MainLayer", "GiftLayer"}));
    EXPECT_EQ(dynamic_cast<GiftLayer*>(find("GiftLayer"))->getGiftType(), 6);
    EXPECT_EQ(host.count("startGetSwitch"), 1);
    EXPECT_EQ(host.count("showBanner"), 1);
}

// Each arrival at the menu, by the switches: the first at launch, the second at the
// end of a run, the third from anywhere else.
TEST_F(NavigationTest, MainMenuDialogBySwitches) {
    struct Case { int hostSwitch, selfSwitch; Names first, later; };
    const Case cases[] = {
        {0, 0, {"MainLayer", "NoticeLayer"}, {"MainLayer"}},
        {0, 1, {"MainLayer", "NoticeLayer"}, {"MainLayer"}},
        {1, 0, {"MainLayer", "GiftLayer"}, {"MainLayer", "GiftLayer"}},
        {2, 0, {"MainLayer", "GiftLayer"}, {"MainLayer", "GiftLayer"}},
        {1, 1, {"MainLayer"}, {"MainLayer"}},
        {2, 1, {"MainLayer"}, {"MainLayer"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("hostSwitch " + std::to_string(k.hostSwitch) + " selfSwitch " + std::to_string(k.selfSwitch));
        eng::clock::advance(24 * 3600);   // a new day for each case: the notice is due again
        relaunch();
        setSwitches(k.hostSwitch, k.selfSwitch);
        startRootScene();
        EXPECT_EQ(layersOnScreen(), k.first);

        // Only the menu's arrival opens a dialog by these rules; a run with both
        // switches at 1 waits behind its own pre-run shop.
        SceneManager::getInstance()->addLayer(GameLayer::createLayer());
        const bool preRunShop = k.hostSwitch == 1 && k.selfSwitch == 1;
        EXPECT_EQ(layersOnScreen(), preRunShop ? (Names{"GameLayer", "ShopLayer"}) : Names{"GameLayer"});
        SceneManager::getInstance()->gameOver();
        EXPECT_EQ(layersOnScreen(), k.later);

        arriveAtMainMenu();
        EXPECT_EQ(layersOnScreen(), k.later);
        step();
    }
}

TEST_F(NavigationTest, NoticeOncePerDayAcrossRestarts) {
    auto launchWithHostSwitch0 = [this] {
        relaunch();
        setSwitches(0, 0);
        startRootScene();
    };
    auto noticeShown = [] { return find("NoticeLayer") != nullptr; };

    launchWithHostSwitch0();
    EXPECT_TRUE(noticeShown());
    EXPECT_TRUE(eng::Settings::getInstance().getBool("is_show_song"));
    arriveAtMainMenu();                        // back from a run the same day
    EXPECT_FALSE(noticeShown());

    eng::clock::advance(6 * 3600);            // later the same day, a new process
    launchWithHostSwitch0();
    EXPECT_FALSE(noticeShown());

    eng::clock::advance(24 * 3600);           // the next day
    launchWithHostSwitch0();
    EXPECT_TRUE(noticeShown());
    arriveAtMainMenu();
    EXPECT_FALSE(noticeShown());
}

TEST_F(NavigationTest, ClearingTheScreenGoesByTheNameList) {
    setSwitches(1, 1);
    MainScene* scene = startRootScene();
    SceneManager* nav = SceneManager::getInstance();
    CountingLayer* olderTip = CountingLayer::create("TipLayer");
    CountingLayer* newerTip = CountingLayer::create("TipLayer");
    nav->addDialog(olderTip);
    nav->addDialog(newerTip);
    nav->addDialog(CountingLayer::create("TianLayer"));
    eng::Node* stray = eng::Node::create();   // not added through addLayer: survives a clearing
    stray->setName("stray");
    scene->addChild(stray);

    nav->removeLayerByName("TipLayer");       // the older of the two
    EXPECT_EQ(layersOnScreen(), (Names{"MainLayer", "TipLayer", "TianLayer", "stray"}));
    EXPECT_EQ(find("TipLayer"), newerTip);
    nav->removeLayerByName("TianLayer");      // a dialog closing itself: its name stays listed
    nav->removeLayerByName("NoSuchLayer");
    EXPECT_EQ(scene->getLayerNames(), (Names{"MainLayer", "TipLayer", "TipLayer", "TianLayer"}));

    scene->removeAllLayer();                  // the stale names find nothing
    EXPECT_EQ(layersOnScreen(), Names{"stray"});
    EXPECT_TRUE(scene->getLayerNames().empty());

    nav->addDialog(CountingLayer::create("TipLayer"));
    nav->addDialog(CountingLayer::create("TipLayer"));
    nav->addLayer(NewRecordLayer2::createLayer(1));   // a full layer takes the dialogs with it
    EXPECT_EQ(layersOnScreen(), (Names{"stray", "NewRecordLayer2"}));

    eng::Node* results = find("NewRecordLayer2");
    nav->removeLayer(static_cast<BaseLayer*>(results));
    EXPECT_EQ(layersOnScreen(), Names{"stray"});
    EXPECT_EQ(scene->getLayerNames(), Names{"NewRecordLayer2"});
}

TEST_F(NavigationTest, RelaysReachTheirLayerByNameOrDoNothing) {
    setSwitches(1, 1);
    startRootScene();
    setSwitches(2, 1);   // no pre-run shop: the shop below is the test's own
    SceneManager* nav = SceneManager::getInstance();

    // On the main menu with no run, shop or gift dialog nothing happens.
    nav->recoveryGame();
    nav->gameOver();
    nav->refushGameLayer();
    nav->refushShopLayer();
    nav->closeGiftLayer(true);
    step(30);
    EXPECT_EQ(layersOnScreen(), Names{"MainLayer"});

    CountingGameLayer* run = CountingGameLayer::create();
    nav->addLayer(run);
    CountingLayer* shop = CountingLayer::create("ShopLayer");
    nav->addDialog(shop);
    run->gamePause(true);
    nav->recoveryGame();
    EXPECT_FALSE(run->runPaused());
    EXPECT_EQ(run->refushes, 1);
    nav->refushGameLayer();
    nav->refushShopLayer();
    EXPECT_EQ(run->refushes, 2);
    EXPECT_EQ(shop->refushes, 1);

    nav->gameOver();
    EXPECT_EQ(layersOnScreen(), Names{"MainLayer"});
    EXPECT_EQ(nav->getFirstOpen(), 0);
}

TEST_F(NavigationTest, NavigationBeforeTheRootSceneIsLoggedAndSkipped) {
    SceneManager::getInstance()->addLayer(GameLayer::createLayer());
    SceneManager::getInstance()->addDialog(GameLayer::createLayer());
    SceneManager::getInstance()->recoveryGame();
    EXPECT_EQ(logCount("addLayer: there is no root scene yet"), 1);
    EXPECT_EQ(logCount("addDialog: there is no root scene yet"), 1);
    step();
    EXPECT_EQ(MainScene::g_mainScene, nullptr);
}
