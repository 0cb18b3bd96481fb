// The result dialog on the real engine with its real layout: its two forms, the
// scores read once, the interstitial each time, and its three buttons.
#include <gtest/gtest.h>

#include "game/actors/MapSprite.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/settings/Settings.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/menus/TipLayer.h"
#include "game/run/NewRecordLayer2.h"
#include "tests/support/DialogFixture.h"

namespace {

class ResultDialogTest : public DialogTest {
protected:
    // A result over the paused run, after a run that scored `now` against a best of `best`.
    NewRecordLayer2* resultOverRun(int form, int best, int now) {
        pausedRun();
        eng::Settings::getInstance().setInt("MAX_HIGH", best);
        GameManager::getInstance()->lastHigh = now;
        host.calls.clear();
        NewRecordLayer2* result = NewRecordLayer2::createLayer(form);
        SceneManager::getInstance()->addDialog(result);
        return result;
    }
    static std::string label(const char* name) { return widget<eng::AtlasLabel>(name)->getString(); }
    // The dialog's own particle systems.
    static std::vector<eng::ParticleSystem*> confetti(eng::Node* result) {
        std::vector<eng::ParticleSystem*> found;
        for (eng::Node* child : result->getChildren()) {
            if (auto* p = dynamic_cast<eng::ParticleSystem*>(child)) found.push_back(p);
        }
        return found;
    }
};

TEST_F(ResultDialogTest, TwoFormsWithTheScoresReadOnce) {
    struct Case { int form, best, now; const char* title; bool confetti; };
    const Case cases[] = {
        {1, 100, 80, "title_result.png", false},
        {2, 120, 120, "text_new.png", true},   // the best was stored at death
        {0, 100, 80, "title_result.png", false},   // any other form shows as form 1
        {7, 100, 80, "title_result.png", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("form " + std::to_string(k.form));
        relaunch();
        NewRecordLayer2* result = resultOverRun(k.form, k.best, k.now);
        EXPECT_EQ(result->getForm(), k.form);
        EXPECT_EQ(host.calls, Names{"showInstl 1"}) << "the interstitial, whatever the switches";
        EXPECT_EQ(label("AtlasLabel_record"), std::to_string(k.best));
        EXPECT_EQ(label("AtlasLabel_now"), std::to_string(k.now));
        EXPECT_EQ(widget<eng::ImageView>("Image_title")->getPictureName(), k.title);
        std::vector<eng::ParticleSystem*> systems = confetti(result);
        ASSERT_EQ(systems.size(), k.confetti ? 1u : 0u);
        if (k.confetti) {
            EXPECT_EQ(systems[0]->getLocalZOrder(), 10);
            EXPECT_EQ(systems[0]->getPosition(), eng::Vec2(270, 960)) << "the top centre";
            EXPECT_FALSE(systems[0]->isEmpty()) << "sui.plist";
            step(30);
            EXPECT_GT(systems[0]->getParticleCount(), 0);
        }

        // Read once: a later best or score does not show.
        eng::Settings::getInstance().setInt("MAX_HIGH", 999);
        GameManager::getInstance()->lastHigh = 998;
        step(5);
        EXPECT_EQ(label("AtlasLabel_record"), std::to_string(k.best));
        EXPECT_EQ(label("AtlasLabel_now"), std::to_string(k.now));
    }
}

TEST_F(ResultDialogTest, EachOpeningAsksForOneInterstitial) {
    setSwitches(0, 0);
    for (int n = 1; n <= 3; ++n) NewRecordLayer2::createLayer(n % 2 + 1);
    EXPECT_EQ(host.count("showInstl 1"), 3);
}

TEST_F(ResultDialogTest, ContinueStartsOneNewRunInPlaceOfEverything) {
    resultOverRun(1, 100, 80);
    eng::RefPtr<eng::Node> oldRun = find("GameLayer");
    tap("Button_continue");
    // Both switches are 1: the new run waits behind its pre-run shop.
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "ShopLayer"}));
    EXPECT_NE(find("GameLayer"), oldRun.get());
    const auto* run = dynamic_cast<const GameLayer*>(find("GameLayer"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->getDistance(), 0);
    EXPECT_EQ(run->getChunkA()->getMapId(), 1);
}

TEST_F(ResultDialogTest, OnlineDoesNothingAndLotteryOpensTheAd1TipOverIt) {
    resultOverRun(2, 120, 120);
    step(5);
    tap("Button_online");
    step();
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "NewRecordLayer2"}));
    EXPECT_EQ(host.calls, Names{"showInstl 1"});

    tap("Button_lottery");
    EXPECT_EQ(layersOnScreen(), (Names{"GameLayer", "NewRecordLayer2", "TipLayer"}));
    EXPECT_EQ(widget<TipLayer>("TipLayer")->getTipKind(), 1);
    EXPECT_EQ(host.count("showAd_1"), 1);
}

// The lottery button pulses: to 1.05 and back twice in 0.4 s, then 0.5 s at rest, a
// cycle of 54 frames.
TEST_F(ResultDialogTest, TheLotteryButtonPulsesEvery900Milliseconds) {
    resultOverRun(1, 100, 80);
    auto* lottery = widget<eng::Button>("Button_lottery");
    struct Sample { int frame; float scale; };
    // It starts in the dialog's first frame; 6 frames of 1/60 s make 0.1 s.
    const Sample samples[] = {{7, 1.05f}, {13, 1.0f}, {19, 1.05f}, {25, 1.0f}, {40, 1.0f}, {55, 1.0f},
                              {61, 1.05f}, {67, 1.0f}};
    int at = 0;
    for (const Sample& s : samples) {
        step(s.frame - at);
        at = s.frame;
        EXPECT_NEAR(lottery->getScaleX(), s.scale, 1e-4f) << "frame " << s.frame;
    }
}

}  // namespace
