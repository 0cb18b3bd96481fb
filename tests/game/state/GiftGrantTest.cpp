// grantGift on screen: the gift dialog closes with the gift's flag (navigate: the run
// resumes; not: only the dialog goes, so that a revive continues the run), and the
// run's HUD and the shop redraw their counts.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/notify/NotificationCenter.h"
#include "game/names/Notifications.h"
#include "game/state/DataManager.h"
#include "tests/support/AppFixture.h"

namespace {

class GiftGrantTest : public AppTest {};

TEST_F(GiftGrantTest, TheGiftDialogClosesWithTheGiftsFlagAndTheCountsRedraw) {
    struct Case {
        int gift;
        bool navigates;   // the dialog's close leads on: here, the run resumes and redraws again
    } cases[] = {{1, true}, {6, true}, {10, true}, {5, false}, {9, false}};
    for (const Case& c : cases) {
        relaunch();
        startRootScene();   // the main menu, with the gift dialog of type 6 on top (switches 1, 0)
        ASSERT_NE(find("GiftLayer"), nullptr);
        CountingGameLayer* run = CountingGameLayer::create();
        SceneManager::getInstance()->addDialog(run);
        int revives = 0;
        eng::NotificationCenter::getInstance().addObserver(&revives, GIFT_REVIVE, [&](eng::Ref*) { ++revives; });

        DataManager::getInstance()->grantGift(c.gift);
        EXPECT_EQ(run->refushes, 1) << "gift " << c.gift;
        EXPECT_EQ(revives, c.navigates ? 0 : 1) << "gift " << c.gift;
        step(13);   // the 0.2 s shrink
        std::vector<std::string> layers = layersOnScreen();
        EXPECT_EQ(std::count(layers.begin(), layers.end(), "GiftLayer"), 0) << "gift " << c.gift;
        EXPECT_EQ(run->refushes, c.navigates ? 2 : 1) << "gift " << c.gift;
    }
}

TEST_F(GiftGrantTest, WithoutAGiftDialogTheGrantStillRedrawsTheRunAndTheShop) {
    setSwitches(1, 1);   // no dialog on the main menu
    startRootScene();
    setSwitches(2, 1);   // and no pre-run shop: the shop below is the test's own
    CountingGameLayer* run = CountingGameLayer::create();
    CountingLayer* shop = CountingLayer::create("ShopLayer");
    SceneManager::getInstance()->addDialog(run);
    SceneManager::getInstance()->addDialog(shop);
    DataManager::getInstance()->grantGift(6);
    step(13);
    EXPECT_EQ(run->refushes, 1);
    EXPECT_EQ(shop->refushes, 1);
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(DataManager::getInstance()->getDaojuNum(id), 3);
}

}  // namespace
