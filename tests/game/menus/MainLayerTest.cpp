// The main menu on the real engine with its real layout: the music switch, the back
// key, the about panel, the start button and the ads it asks for on entry.
#include <gtest/gtest.h>

#include "engine/settings/Settings.h"
#include "engine/ui/Button.h"
#include "game/menus/MainLayer.h"
#include "tests/support/AppFixture.h"

namespace {
using Names = std::vector<std::string>;
}

class MainLayerTest : public AppTest {
protected:
    // The menu alone on the root scene (switches 1 and 1: no greeting dialog).
    MainLayer* startMenu() {
        setSwitches(1, 1);
        startRootScene();
        step();
        return dynamic_cast<MainLayer*>(find("MainLayer"));
    }
    int audioCount(const std::string& line) const {
        return static_cast<int>(std::count(audio.calls.begin(), audio.calls.end(), line));
    }
    static void releaseKey(eng::KeyCode code) {
        eng::Director::getInstance().getEventDispatcher().dispatchKey(code, true);
        eng::Director::getInstance().getEventDispatcher().dispatchKey(code, false);
    }
};

TEST_F(MainLayerTest, MusicButtonFlipsStoresAndDrivesTheMusic) {
    eng::Settings::getInstance().setBool("isMusic", false);
    ASSERT_NE(startMenu(), nullptr);
    auto* music = dynamic_cast<eng::Button*>(find("btn_music"));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->getNormalPicture().getName(), "xoff.png");
    EXPECT_EQ(audioCount("playMusic menu.mp3 loop"), 0);   // the menu's request found the switch off

    tap(music);   // on: the music starts; no click sound, the switch was off before the click
    EXPECT_EQ(music->getNormalPicture().getName(), "xon.png");
    EXPECT_TRUE(eng::Settings::getInstance().getBool("isMusic", false));
    EXPECT_EQ(audioCount("playMusic menu.mp3 loop"), 1);
    EXPECT_EQ(audioCount("playEffect button.wav"), 0);

    tap(music);   // off: the music pauses; this click is heard
    EXPECT_EQ(music->getNormalPicture().getName(), "xoff.png");
    EXPECT_FALSE(eng::Settings::getInstance().getBool("isMusic", true));
    EXPECT_EQ(audioCount("pauseMusic"), 1);
    EXPECT_EQ(audioCount("playEffect button.wav"), 1);

    // A new menu reads the stored switch again and does not restart the music.
    SceneManager::getInstance()->addLayer(MainLayer::createLayer());
    EXPECT_EQ(dynamic_cast<eng::Button*>(find("btn_music"))->getNormalPicture().getName(), "xoff.png");
    EXPECT_EQ(audioCount("playMusic menu.mp3 loop"), 1);
}

TEST_F(MainLayerTest, BackKeyAsksTheHostToExitTwice) {
    ASSERT_NE(startMenu(), nullptr);
    releaseKey(eng::KeyCode::Enter);
    EXPECT_EQ(host.count("exitGame"), 0);
    releaseKey(eng::KeyCode::Back);   // the keypad and the menu's own listener both hear it
    EXPECT_EQ(host.count("exitGame"), 2);

    tap("btn_about");
    step(13);
    releaseKey(eng::KeyCode::Back);
    EXPECT_EQ(host.count("exitGame"), 4);
}

TEST_F(MainLayerTest, AboutPanelOpensClosesAndGoesWithTheMenu) {
    MainLayer* menu = startMenu();
    ASSERT_NE(menu, nullptr);
    eng::Node* panel = find("panel_about");
    eng::Node* card = find("img_about");
    ASSERT_TRUE(panel && card);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(card->getPosition(), eng::Vec2(270, 480));

    tap("btn_about");
    EXPECT_TRUE(panel->isVisible());
    step(13);
    EXPECT_FLOAT_EQ(card->getScale(), 1.0f);
    tap("btn_close");
    step(13);
    EXPECT_FALSE(panel->isVisible());
    menu->dealButtonClick(find("btn_close"));   // closing a closed panel: it stays hidden
    step(13);
    EXPECT_FALSE(panel->isVisible());

    // PLAY starts the run while the panel is open: it is in sight, beside the card,
    // and the panel lets the finger through to it; the panel goes with the menu.
    tap("btn_about");
    step(13);
    eng::Node* play = find("btn_start");
    auto onScreen = [](eng::Node* n) {
        const eng::Vec2 a = n->convertToWorldSpace({0, 0});
        const eng::Vec2 b = n->convertToWorldSpace({n->getContentSize().width, n->getContentSize().height});
        return eng::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    };
    EXPECT_FALSE(onScreen(card).intersectsRect(onScreen(play))) << "the card does not hide PLAY";
    tap(play);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer"}));   // both switches 1: the pre-run shop
    EXPECT_EQ(audioCount("playEffect button.wav"), 5);
}

TEST_F(MainLayerTest, StartButtonHandsTheScreenToTheRun) {
    ASSERT_NE(startMenu(), nullptr);
    tap("btn_start");
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer"}));   // both switches 1: the pre-run shop
}

// Every entry asks for the banner; only both switches at 1 add an interstitial.
TEST_F(MainLayerTest, EntryAsksForAdsBySwitches) {
    ASSERT_NE(startMenu(), nullptr);
    struct Case { int hostSwitch, selfSwitch; Names calls; };
    const Case cases[] = {
        {1, 1, {"showInstl 1", "showBanner"}},
        {1, 0, {"showBanner"}},
        {0, 1, {"showBanner"}},
        {0, 0, {"showBanner"}},
        {2, 1, {"showBanner"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.hostSwitch) + "/" + std::to_string(k.selfSwitch));
        setSwitches(k.hostSwitch, k.selfSwitch);
        host.calls.clear();
        SceneManager::getInstance()->addDialog(MainLayer::createLayer());   // no greeting rule on this path
        EXPECT_EQ(host.calls, k.calls);
    }
}
