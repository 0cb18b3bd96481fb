// What the player touches in a run: a tap leaps (not under the windmill), the pause
// button and the back key pause with the panel (an interstitial by the host switch),
// continue resumes, the menu button leaves without a score, the music switch is stored
// at once, the teach picture turns its two pages, and the prop buttons use a prop for
// one of its stored count.
#include <gtest/gtest.h>

#include "engine/settings/Settings.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "tests/game/run/RunFixture.h"

namespace {

class HudTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        useLevels({});   // an empty track: the HUD alone decides what happens
    }
    // A press and a release of a button's touch, the release at `releaseAt` (the
    // button's centre when not given).
    void pressButton(const std::string& name, bool releaseOver = true) {
        eng::Node* button = find(name);
        ASSERT_NE(button, nullptr) << name;
        const eng::Size size = button->getContentSize();
        const eng::Vec2 at = button->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        eng::EventDispatcher& input = eng::Director::getInstance().getEventDispatcher();
        input.dispatchTouch(eng::TouchPhase::Began, 2, at);
        input.dispatchTouch(eng::TouchPhase::Ended, 2, releaseOver ? at : eng::Vec2(270, 600));
    }
};

TEST_F(HudTest, ATapLeapsExceptUnderTheWindmill) {
    TestRun* run = startRun();
    step();
    tapAt(eng::Vec2(270, 600));
    EXPECT_EQ(run->getCat()->getDirection(), 1);
    EXPECT_TRUE(run->getCat()->isJumping());
    step(30);
    run->useWudifengche();
    const int direction = run->getCat()->getDirection();
    tapAt(eng::Vec2(270, 600));
    EXPECT_EQ(run->getCat()->getDirection(), direction) << "the windmill takes no taps";
}

TEST_F(HudTest, PauseAndBackPauseWithThePanelAndContinueResumes) {
    const struct {
        int hostSwitch;
        int interstitials;   // from the pause button
    } cases[] = {{1, 1}, {0, 0}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostSwitch);
        TestRun* run = startRun(c.hostSwitch, 0);
        host.calls.clear();
        eng::Node* panel = run->pausePanel;
        step();
        tap("btn_pause");
        EXPECT_TRUE(run->isPaused());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(host.count("showInstl 1"), c.interstitials);
        step(13);
        tap("btn_continue");
        EXPECT_FALSE(run->isPaused());
        step(13);
        EXPECT_FALSE(panel->isVisible());

        // The back key: both of the layer's key routes hear it; the second finds it paused.
        pressBack();
        EXPECT_TRUE(run->isPaused());
        EXPECT_TRUE(panel->isVisible());
        step(13);
        pressBack();   // paused: it never closes the panel
        step(13);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(run->isPaused());
        SceneManager::getInstance()->addLayer(MainLayer::createLayer());
    }
}

TEST_F(HudTest, TheDesktopsKeysLeapAndPause) {
    TestRun* run = startRun(1, 0);
    host.calls.clear();
    eng::EventDispatcher& input = eng::Director::getInstance().getEventDispatcher();
    step();
    input.dispatchKey(eng::KeyCode::Space, true);   // a leap on the press, as a tap
    EXPECT_EQ(run->getCat()->getDirection(), 1);
    input.dispatchKey(eng::KeyCode::Space, false);
    step(20);
    input.dispatchKey(eng::KeyCode::Up, true);
    EXPECT_EQ(run->getCat()->getDirection(), -1);
    step(20);
    input.dispatchKey(eng::KeyCode::P, true);
    input.dispatchKey(eng::KeyCode::P, false);   // the pause button's work
    EXPECT_TRUE(run->isPaused());
    EXPECT_TRUE(run->pausePanel->isVisible());
    EXPECT_EQ(host.count("showInstl 1"), 1);
    input.dispatchKey(eng::KeyCode::Space, true);   // no leap while paused
    EXPECT_EQ(run->getCat()->getDirection(), -1);
}

TEST_F(HudTest, TheMenuButtonLeavesWithoutAScore) {
    TestRun* run = startRun();
    run->distance = 20000;   // score 120
    step();
    tap("btn_pause");
    step(13);
    tap("btn_main");
    EXPECT_EQ(layersOnScreen(), Names{"MainLayer"});
    EXPECT_EQ(GameManager::getInstance()->getMaxHigh(), 0);
}

TEST_F(HudTest, TheMusicSwitchIsStoredAtOnceAndTheNextRunShowsIt) {
    startRun();
    step();
    tap("btn_pause");
    step(13);
    auto* music = dynamic_cast<eng::Button*>(find("btn_music"));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->getPictureName(), "xon.png");
    tap("btn_music");
    EXPECT_FALSE(eng::Settings::getInstance().getBool("isMusic", true));
    EXPECT_EQ(music->getPictureName(), "xoff.png");
    startRun();
    EXPECT_EQ(dynamic_cast<eng::Button*>(find("btn_music"))->getPictureName(), "xoff.png");
}

TEST_F(HudTest, TheTeachPictureTurnsItsTwoPages) {
    TestRun* run = startRun();
    step();
    tap("btn_pause");
    step(13);
    auto* teach = dynamic_cast<eng::ImageView*>(find("img_teach"));
    EXPECT_EQ(teach->getPictureName(), "tom058.png");
    tap("btn_next");
    EXPECT_EQ(run->getTeachPage(), 2);
    EXPECT_EQ(teach->getPictureName(), "img_bigGift.png");
    tap("btn_next");
    EXPECT_EQ(teach->getPictureName(), "tom058.png");
}

TEST_F(HudTest, APropButtonUsesOneOfTheStoredCount) {
    TestRun* run = startRun();
    step();
    DataManager* data = DataManager::getInstance();
    ASSERT_EQ(data->getDaojuNum(3), 1);
    auto* label = dynamic_cast<eng::AtlasLabel*>(find("atlasLabel_prop_3"));

    pressButton("btn_prop_3", false);   // released off the button: cancelled
    EXPECT_FALSE(run->isPropActive(3));
    EXPECT_EQ(find("btn_prop_3")->getScale(), 1.0f);

    pressButton("btn_prop_3");
    EXPECT_TRUE(run->isPropActive(3));
    EXPECT_EQ(data->getDaojuNum(3), 0);
    EXPECT_EQ(label->getString(), "0");
    EXPECT_EQ(eng::Settings::getInstance().getInt("daoju_num_3", -1), 0);

    pressButton("btn_prop_3");   // none left: nothing starts, nothing is taken
    EXPECT_EQ(data->getDaojuNum(3), 0);

    // A prop that is running still costs one and refills its time.
    data->setDaojuNum(1, 2);
    pressButton("btn_prop_1");
    step(120);
    pressButton("btn_prop_1");
    EXPECT_EQ(data->getDaojuNum(1), 1);
    EXPECT_FLOAT_EQ(run->getPropSlots()[1]->getRemainingTime(), 5.0f);
}

// A prop button works whether or not the run is paused: the pause panel covers the
// track and the top bar but leaves the four prop buttons to the finger. The prop
// starts paused with the run (its five seconds stand still) and the rest of the
// panel still takes every touch.
TEST_F(HudTest, APropButtonWorksUnderThePausePanel) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "paused by the back key" : "paused by the pause button");
        TestRun* run = startRun();
        step();
        if (byBackKey) {
            pressBack();
        } else {
            tap("btn_pause");
        }
        step(13);
        ASSERT_TRUE(run->pausePanel->isVisible());
        DataManager* data = DataManager::getInstance();
        data->setDaojuNum(1, 1);   // two banana props
        pressButton("btn_prop_1");
        EXPECT_TRUE(run->isPropActive(1));
        EXPECT_EQ(data->getDaojuNum(1), 1);
        EXPECT_TRUE(run->isPaused());
        step(60);
        EXPECT_FLOAT_EQ(run->getPropSlots()[0]->getRemainingTime(), 5.0f) << "its time waits for the run";
        tapAt(eng::Vec2(270, 600));
        EXPECT_EQ(run->getCat()->getDirection(), -1) << "the panel takes a tap on the track";
        tap("btn_continue");
        EXPECT_FALSE(run->isPaused());
        SceneManager::getInstance()->addLayer(MainLayer::createLayer());
    }
}

}  // namespace
