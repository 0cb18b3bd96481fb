// The shop on the real engine with its real layout: the tabs as the layout starts
// them, the prop trade at 199 and 200 coins, the packs on a release over the button,
// the two modes and their close buttons, the coin label following every change, and
// the lottery's tip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/app/UIUtils.h"
#include "game/menus/ShopLayer.h"
#include "game/rules/Rect.h"
#include "game/menus/TipLayer.h"
#include "game/state/HostCallbacks.h"
#include "tests/support/DialogFixture.h"

namespace {

class ShopLayerTest : public DialogTest {
protected:
    // A shop of `mode` over the paused run, with these coins.
    CountingGameLayer* shopOverRun(int mode, int coinNum = 0) {
        setWallet(coinNum);
        CountingGameLayer* run = pausedRun();
        host.calls.clear();
        audio.calls.clear();
        SceneManager::getInstance()->addDialog(ShopLayer::createLayer(mode));
        step();
        return run;
    }
    static std::string coinLabel() { return widget<eng::AtlasLabel>("atlasLabel_coin")->getString(); }
    int clicks() const { return static_cast<int>(std::count(audio.calls.begin(), audio.calls.end(), "playEffect button.wav")); }
    static bool shown(const char* name) { return find(name)->isVisible(); }
};

TEST_F(ShopLayerTest, TheTabsStartAsTheLayoutHasThemAndSwap) {
    shopOverRun(1);
    struct Step { const char* click; bool props, propTabEnabled; };
    const Step steps[] = {
        {nullptr, true, false},       // the layout's start: the props tab
        {"btn_item", false, true},
        {"btn_item", false, true},    // a disabled tab takes no tap
        {"btn_prop", true, false},
    };
    for (const Step& s : steps) {
        if (s.click) tap(s.click);
        SCOPED_TRACE(s.click ? s.click : "at start");
        EXPECT_EQ(shown("panel_prop"), s.props);
        EXPECT_EQ(shown("panel_item"), !s.props);
        EXPECT_EQ(widget<eng::Button>("btn_prop")->isEnabled(), s.propTabEnabled);
        EXPECT_EQ(widget<eng::Button>("btn_item")->isEnabled(), !s.propTabEnabled);
    }
    EXPECT_EQ(clicks(), 2);
}

TEST_F(ShopLayerTest, AModeShowsItsButtonsAndItsCloseLeadsWhereItShould) {
    struct Case { int mode; const char* button; bool preRunWidgets; Names layers; bool resumed; };
    const Case cases[] = {
        {1, "btn_close", true, {"MainLayer"}, false},
        {1, "btn_start", true, {"GameLayer"}, true},
        {2, "btn_close", false, {"GameLayer"}, true},
        {3, "btn_close", true, {"GameLayer"}, true},   // no such mode: the layout as it is; close resumes
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("mode " + std::to_string(k.mode) + " " + k.button);
        relaunch();
        CountingGameLayer* run = shopOverRun(k.mode, 500);
        eng::RefPtr<CountingGameLayer> keep(run);
        for (const char* name : {"btn_start", "Button_lottery", "Image_record", "Image_bg"}) {
            EXPECT_EQ(shown(name), k.preRunWidgets) << name;
        }
        tap(k.button);
        EXPECT_EQ(layersOnScreen(), k.layers);
        EXPECT_EQ(!run->runPaused(), k.resumed);
        EXPECT_EQ(run->refushes, k.resumed ? 1 : 0);
    }
}

// Over a run the shop's coins lie exactly on the run's own counter (one counter shows,
// not a bright one and a dimmed one), and nothing of them on the run's shop button.
TEST_F(ShopLayerTest, TheInRunShopsCoinsCoverTheRunsAndLeaveItsShopButtonClear) {
    CountingGameLayer* run = shopOverRun(2, 500);
    eng::Node* shop = eng::Director::getInstance().getRunningScene()->getChildByName("ShopLayer");
    ASSERT_NE(shop, nullptr);
    auto rectOf = [](const eng::Node* n) {
        const eng::Size size = n->getContentSize();
        const eng::Vec2 a = n->convertToWorldSpace({0, 0}), b = n->convertToWorldSpace({size.width, size.height});
        return rules::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    };
    auto anchorOf = [](const eng::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); };
    for (const char* name : {"img_coin", "atlasLabel_coin"}) {
        SCOPED_TRACE(name);
        const eng::Node* mine = UIUtils::seekNodeByName(shop, name);
        const eng::Node* runs = UIUtils::seekNodeByName(run, name);
        ASSERT_TRUE(mine && runs);
        // Within a float's rounding of the run's panel position (960 - 19.2 against 940.8).
        EXPECT_NEAR(anchorOf(mine).x, anchorOf(runs).x, 1e-3);
        EXPECT_NEAR(anchorOf(mine).y, anchorOf(runs).y, 1e-3);
        EXPECT_EQ(mine->getAnchorPoint(), runs->getAnchorPoint());
        EXPECT_EQ(mine->getContentSize().height, runs->getContentSize().height);
        const rules::Rect cart = rectOf(UIUtils::seekNodeByName(run, "btn_shop"));
        const rules::Rect r = rectOf(mine);
        const bool overlaps = r.x < cart.x + cart.width && cart.x < r.x + r.width && r.y < cart.y + cart.height &&
                              cart.y < r.y + r.height;
        EXPECT_FALSE(overlaps) << "drawn over the run's shop button";
    }
    EXPECT_EQ(UIUtils::seekNodeByName(shop, "img_coin")->getContentSize(),
              UIUtils::seekNodeByName(run, "img_coin")->getContentSize());
}

// 200 coins a prop; short of them the host tells the player, and nothing changes. A
// second tap buys a second prop only if the coins still cover it.
TEST_F(ShopLayerTest, APropCosts200CoinsOrTheHostsTip) {
    struct Case { int coins; int id; int taps; int coinsAfter; int bought; int tips; };
    const Case cases[] = {
        {199, 1, 1, 199, 0, 1},
        {200, 2, 1, 0, 1, 0},
        {399, 3, 2, 199, 1, 1},
        {400, 4, 2, 0, 2, 0},
        {1000, 1, 3, 400, 3, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.coins) + " coins, " + std::to_string(k.taps) + " taps on prop " +
                     std::to_string(k.id));
        relaunch();
        CountingGameLayer* run = shopOverRun(2, k.coins);
        const std::string button = "btn_prop_" + std::to_string(k.id);
        for (int n = 0; n < k.taps; ++n) tap(button);
        std::vector<int> expected{1, 1, 1, 1};
        expected[k.id - 1] += k.bought;
        EXPECT_EQ(coins(), k.coinsAfter);
        EXPECT_EQ(props(), expected);
        EXPECT_EQ(eng::Settings::getInstance().getInt("coinNum"), k.coinsAfter);
        EXPECT_EQ(eng::Settings::getInstance().getInt("daoju_num_" + std::to_string(k.id)), expected[k.id - 1]);
        EXPECT_EQ(host.count("showTip"), k.tips);
        EXPECT_EQ(coinLabel(), std::to_string(k.coinsAfter));
        EXPECT_EQ(run->refushes, k.bought) << "the HUD under the shop follows each trade";
        EXPECT_EQ(clicks(), k.taps);
    }
}

TEST_F(ShopLayerTest, APackIsGrantedOnAReleaseOverItsButtonOnly) {
    const int packCoins[] = {200, 666, 1200, 3800};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE("pack " + std::to_string(i));
        relaunch();
        shopOverRun(2, 100);
        tap("btn_item");
        const std::string name = "btn_item_" + std::to_string(i);
        auto* pack = widget<eng::Button>(name);

        pressAndDrag(name, {20, 20});   // dragged off: cancelled
        EXPECT_EQ(pack->getScaleX(), 1.0f);
        EXPECT_EQ(coins(), 100);

        eng::EventDispatcher& input = eng::Director::getInstance().getEventDispatcher();
        const eng::Vec2 centre = pack->convertToWorldSpace({pack->getContentSize().width / 2, pack->getContentSize().height / 2});
        input.dispatchTouch(eng::TouchPhase::Began, 1, centre);
        EXPECT_EQ(pack->getScaleX(), 0.95f);
        input.dispatchTouch(eng::TouchPhase::Moved, 1, centre + eng::Vec2(5, 5));
        EXPECT_EQ(coins(), 100);
        input.dispatchTouch(eng::TouchPhase::Ended, 1, centre + eng::Vec2(5, 5));
        EXPECT_EQ(pack->getScaleX(), 1.0f);
        EXPECT_EQ(coins(), 100 + packCoins[i - 1]);
        EXPECT_EQ(coinLabel(), std::to_string(100 + packCoins[i - 1]));
        EXPECT_EQ(clicks(), 3);   // the tab and the two presses
    }
}

TEST_F(ShopLayerTest, APackHeldWhileTheShopClosesGrantsNothing) {
    shopOverRun(2, 0);
    tap("btn_item");
    auto* pack = widget<eng::Button>("btn_item_4");
    const eng::Vec2 centre = pack->convertToWorldSpace({pack->getContentSize().width / 2, pack->getContentSize().height / 2});
    eng::EventDispatcher& input = eng::Director::getInstance().getEventDispatcher();
    input.dispatchTouch(eng::TouchPhase::Began, 1, centre);
    tap("btn_close");   // a second finger
    input.dispatchTouch(eng::TouchPhase::Ended, 1, centre);
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(layersOnScreen(), Names{"GameLayer"});
}

TEST_F(ShopLayerTest, TheCoinLabelFollowsVideosAndTheLotteryTheRecordIsReadOnce) {
    eng::Settings::getInstance().setInt("MAX_HIGH", 342);
    shopOverRun(1, 40);
    EXPECT_EQ(coinLabel(), "40");
    EXPECT_EQ(widget<eng::AtlasLabel>("AtlasLabel_record")->getString(), "342");

    HostCallbacks::reward(50);      // a rewarded video: the coins, then its end
    EXPECT_EQ(coinLabel(), "40");
    HostCallbacks::setPlay();
    EXPECT_EQ(coinLabel(), "90");

    tap("Button_lottery");
    EXPECT_EQ(widget<TipLayer>("TipLayer")->getTipKind(), 1);
    EXPECT_EQ(host.count("showAd_1"), 1);
    HostCallbacks::reward(50);      // ad panel 1: the coins, then its close
    HostCallbacks::callCloseAd1(1);
    EXPECT_EQ(coinLabel(), "140");
    step(3);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer", "TipLayer"}));
    EXPECT_EQ(widget<eng::AtlasLabel>("AtlasLabel_gold")->getString(), "50");

    eng::Settings::getInstance().setInt("MAX_HIGH", 999);
    tap("Button_close");            // the reward tip
    tap("Button_online");           // the click only
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer"}));
    EXPECT_EQ(widget<eng::AtlasLabel>("AtlasLabel_record")->getString(), "342");
}

}  // namespace
