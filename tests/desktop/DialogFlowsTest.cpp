// The dialogs around the run played against the desktop host, as the executable
// plays them: the lottery through ad panel 1 to the reward tip, the free revive
// through ad panel 2 to the revive or the run's end, a video that the shop's coins
// follow, and the placeholders of the death panel and the coin tip.
#include <gtest/gtest.h>

#include "desktop/DesktopHost.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/ui/AtlasLabel.h"
#include "game/menus/ShopLayer.h"
#include "game/menus/TipLayer.h"
#include "game/run/DeadLayer.h"
#include "tests/support/DialogFixture.h"

namespace {

class DialogFlowsTest : public DialogTest {
protected:
    void TearDown() override {
        eng::NotificationCenter::getInstance().removeAllObservers(this);
        HostBridge::set(nullptr);
        desktop.reset();
        DialogTest::TearDown();
    }
    // The desktop host in place of the recording one, answering by itself.
    void useDesktopHost(Ad2Answer ad2 = Ad2Answer::Revive) {
        HostConfig config;
        config.answer = HostAnswer::Auto;
        config.ad2 = ad2;
        desktop = std::make_unique<DesktopHost>(config);
        HostBridge::set(desktop.get());
    }
    // Frames as the session runs them: the host ticks, then the frame is stepped.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            desktop->tick();
            step();
        }
    }
    // The paused run, once the main menu's interstitial (switches 1 and 1) has gone.
    void pausedRunAfterTheMenusAd() {
        pausedRun();
        frames(kAutoAnswerFrames);
        ASSERT_EQ(desktop->getShowing(), "");
    }
    static std::string label(const char* name) { return widget<eng::AtlasLabel>(name)->getString(); }

    std::unique_ptr<DesktopHost> desktop;
};

TEST_F(DialogFlowsTest, TheShopsLotteryLeadsThroughAdPanel1ToTheRewardTip) {
    useDesktopHost();
    pausedRunAfterTheMenusAd();
    SceneManager::getInstance()->addDialog(ShopLayer::createLayer(1));
    step();
    tap("Button_lottery");
    EXPECT_EQ(desktop->getShowing(), "showAd_1");
    frames(kAutoAnswerFrames + 2);
    EXPECT_EQ(desktop->getShowing(), "");
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer", "TipLayer"}));
    EXPECT_EQ(widget<TipLayer>("TipLayer")->getTipKind(), 2);
    EXPECT_EQ(label("AtlasLabel_gold"), "50");
    EXPECT_EQ(label("atlasLabel_coin"), "50");
    tap("Button_ok");
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer"}));
}

TEST_F(DialogFlowsTest, AVideoBringsItsCoinsToTheShop) {
    useDesktopHost();
    pausedRunAfterTheMenusAd();
    SceneManager::getInstance()->addDialog(ShopLayer::createLayer(1));
    desktop->call("playVideo");   // as the revive gift's video button asks
    frames(kAutoAnswerFrames);
    EXPECT_EQ(label("atlasLabel_coin"), "50");
}

TEST_F(DialogFlowsTest, TheFreeReviveLeadsThroughAdPanel2ToTheRunsAnswer) {
    struct Case { Ad2Answer ad2; const char* posted; int closeLines; };
    const Case cases[] = {{Ad2Answer::Revive, "REVIVE", 0}, {Ad2Answer::Close, "CLOSE_AD_2", 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.posted);
        relaunch();
        useDesktopHost(k.ad2);
        Names posts;
        for (const char* name : {"REVIVE", "CLOSE_AD_2"}) {
            eng::NotificationCenter::getInstance().addObserver(this, name, [&posts, name](eng::Ref*) {
                posts.push_back(name);
            });
        }
        pausedRunAfterTheMenusAd();
        clearLog();
        SceneManager::getInstance()->addDialog(DeadLayer::create());
        EXPECT_EQ(logCount("showDead [placeholder: death panel ad shown]"), 1);
        step();
        tap("Button_free");
        EXPECT_EQ(desktop->getShowing(), "showAd_2");
        frames(kAutoAnswerFrames);
        EXPECT_EQ(posts, Names{k.posted});
        EXPECT_EQ(logCount("closeAd_2 [placeholder: ad panel 2 closed]"), k.closeLines);

        SceneManager::getInstance()->removeLayerByName("DeadLayer");   // as the run does either way
        step();
        EXPECT_EQ(logCount("closeDead [placeholder: death panel ad closed]"), 1);
    }
}

TEST_F(DialogFlowsTest, ATradeShortOfCoinsShowsTheHostsTip) {
    useDesktopHost();
    pausedRunAfterTheMenusAd();
    SceneManager::getInstance()->addDialog(ShopLayer::createLayer(2));
    step();
    clearLog();
    tap("btn_prop_1");
    EXPECT_EQ(logCount("showTip [placeholder: tip shown: not enough coins]"), 1);
}

}  // namespace
