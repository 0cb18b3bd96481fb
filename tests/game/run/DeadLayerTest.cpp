// The death dialog over a paused run, on the real engine with its real layout: the
// countdown's digits, bar and end in frames, whatever the frame time; the free revive
// through ad panel 2; the instant revive, granted once; the host's panel calls.
#include <gtest/gtest.h>

#include <map>

#include "engine/notify/NotificationCenter.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "game/menus/TipLayer.h"
#include "game/names/Notifications.h"
#include "game/run/DeadLayer.h"
#include "game/run/NewRecordLayer2.h"
#include "tests/support/DialogFixture.h"

namespace {

class DeadLayerTest : public DialogTest {
protected:
    CountingGameLayer* deathOverRun() {
        CountingGameLayer* run = pausedRun();
        host.calls.clear();
        SceneManager::getInstance()->addDialog(DeadLayer::create());
        return run;
    }
    void TearDown() override {
        eng::NotificationCenter::getInstance().removeAllObservers(this);
        DialogTest::TearDown();
    }
};

// The countdown counts frames, not seconds: 179 of them at any frame time, the digit
// changing after 58 and 118; then the result dialog opens over the paused run in the
// form of this run's record.
TEST_F(DeadLayerTest, TheCountdownTakes179FramesWhateverTheFrameTime) {
    struct Case { float frameSeconds; bool newRecord; int form; };
    const Case cases[] = {
        {1.0f / 60, false, 1},
        {0.1f, true, 2},          // slow frames: the same 179
        {1.0f / 240, false, 1},   // fast ones too
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("frame " + std::to_string(k.frameSeconds) + " s, form " + std::to_string(k.form));
        relaunch();
        CountingGameLayer* run = deathOverRun();
        GameManager::getInstance()->newRecordFlag = k.newRecord;
        EXPECT_EQ(host.calls, Names{"showDead"});
        EXPECT_EQ(widget<eng::ImageView>("Image_count")->getPictureName(), "num_3.png");

        // Frame 1 is the first that counts (the bar leaves 100).
        std::map<int, std::string> digit;
        std::map<int, float> bar;
        int frame = 0, resultAt = 0;
        for (int steps = 0; steps < 400 && !resultAt; ++steps) {
            eng::Director::getInstance().step(k.frameSeconds);
            auto* countBar = widget<eng::LoadingBar>("LoadingBar_count");
            if (frame == 0 && countBar && countBar->getPercent() == 100) continue;
            ++frame;
            if (find("NewRecordLayer2")) resultAt = frame;
            if (auto* image = widget<eng::ImageView>("Image_count")) digit[frame] = image->getPictureName();
            if (countBar) bar[frame] = countBar->getPercent();
        }
        EXPECT_EQ(resultAt, 179);
        EXPECT_EQ(digit[1], "num_3.png");
        EXPECT_EQ(digit[58], "num_3.png");
        EXPECT_EQ(digit[59], "num_2.png");
        EXPECT_EQ(digit[118], "num_2.png");
        EXPECT_EQ(digit[119], "num_1.png");
        EXPECT_EQ(digit[178], "num_1.png");
        EXPECT_NEAR(bar[1], 99.44f, 1e-3f);
        EXPECT_NEAR(bar[178], 0.32f, 1e-3f);

        EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "NewRecordLayer2"}));
        EXPECT_EQ(widget<NewRecordLayer2>("NewRecordLayer2")->getForm(), k.form);
        EXPECT_TRUE(run->runPaused());
        EXPECT_EQ(host.count("closeDead"), 1);
    }
}

TEST_F(DeadLayerTest, TheFreeButtonStopsTheCountdownAndAsksForAdPanel2) {
    deathOverRun();
    step(30);
    tap("Button_free");
    tap("Button_free");   // the tip dialog covers it now: one ad, one tip
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "DeadLayer", "TipLayer"}));
    EXPECT_EQ(widget<TipLayer>("TipLayer")->getTipKind(), 3);
    EXPECT_EQ(host.count("showAd_2"), 1);
    step(300);   // the countdown waits for the host's answer
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "DeadLayer", "TipLayer"}));

    tap("Button_close");   // declined in the tip dialog: the run ends
    EXPECT_EQ(layersOnScreen(), Names{"MainLayer"});
    step();
    EXPECT_EQ(host.count("closeDead"), 1);
}

// Gift 9 posts the revive; the run closes the dialog a frame later. Until then the
// buttons are still there: a second tap, or the free button, does nothing more.
TEST_F(DeadLayerTest, TheReviveButtonGrantsGift9OnceAndStopsTheCountdown) {
    int revives = 0;
    eng::NotificationCenter::getInstance().addObserver(this, "GIFT_REVIVE", [&](eng::Ref*) { ++revives; });
    CountingGameLayer* run = deathOverRun();
    step(10);
    tap("Button_revive");
    tap("Button_revive");
    tap("Button_free");
    EXPECT_EQ(revives, 1);
    EXPECT_EQ(run->refushes, 1);   // the grant refreshes the HUD
    EXPECT_EQ(host.count("showAd_2"), 0);
    step(300);
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "DeadLayer"})) << "no result: the countdown stopped";

    SceneManager::getInstance()->removeLayerByName("DeadLayer");   // as the run's revive does
    step();
    EXPECT_EQ(host.count("closeDead"), 1);
}

}  // namespace
