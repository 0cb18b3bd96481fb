// The desktop host: when and how it answers the game's host calls, and its overlay.
#include <gtest/gtest.h>

#include <memory>

#include "desktop/DesktopHost.h"
#include "engine/input/Input.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "tests/support/GameFixture.h"

namespace {

class DesktopHostTest : public GameTest {
protected:
    // A host whose answers are only written down: "reward 50", "setPlay".
    std::unique_ptr<DesktopHost> recordingHost(const HostConfig& config) {
        auto h = std::make_unique<DesktopHost>(config);
        h->setAnswerSink([this](const std::string& callback, int value) {
            bool takesInt = false;
            HostCallbackNames::find(callback, &takesInt);
            answers.push_back(takesInt ? callback + " " + std::to_string(value) : callback);
        });
        return h;
    }
    // Frames as the session runs them: the host ticks, then the frame is stepped.
    void frames(DesktopHost& h, int n) {
        for (int i = 0; i < n; ++i) {
            h.tick();
            step();
        }
    }
    eng::Node* overlay() { return eng::Director::getInstance().getRunningScene()->getChildByName("HostOverlay"); }
    void tap(eng::Vec2 at) {
        eng::Director& d = eng::Director::getInstance();
        d.queueTouch(eng::TouchPhase::Began, 0, at);
        d.queueTouch(eng::TouchPhase::Ended, 0, at);
    }

    std::vector<std::string> answers;
};

TEST_F(DesktopHostTest, SwitchesAnsweredAtOnceAfterADelayOrNever) {
    const struct {
        double delay;
        bool silent;
        int framesBefore;   // frames after the call with the switches still unanswered
        bool answered;      // answered on the frame after those
    } kCases[] = {
        {0, false, 0, true},      // inside the call, in time for the first main menu
        {0.5, false, 29, true},   // 30 frames of 1/60 s
        {2, false, 119, true},
        {0, true, 600, false},    // silent: the game keeps 1 and 0 for good
    };
    runScene();
    for (const auto& c : kCases) {
        GameManager* gm = GameManager::getInstance();
        gm->hostSwitch = 1;
        gm->selfSwitch = 0;
        HostConfig config;
        config.hostSwitch = 0;
        config.selfSwitch = 1;
        config.switchDelaySeconds = c.delay;
        config.silent = c.silent;
        DesktopHost desktop(config);
        desktop.call("startGetSwitch");
        frames(desktop, c.framesBefore);
        EXPECT_EQ(gm->hostSwitch, c.framesBefore == 0 && c.answered ? 0 : 1) << "delay " << c.delay;
        EXPECT_EQ(gm->selfSwitch, c.framesBefore == 0 && c.answered ? 1 : 0) << "delay " << c.delay;
        frames(desktop, 1);
        EXPECT_EQ(gm->hostSwitch, c.answered ? 0 : 1) << "delay " << c.delay;
        EXPECT_EQ(gm->selfSwitch, c.answered ? 1 : 0) << "delay " << c.delay;
    }
}

TEST_F(DesktopHostTest, BlockingPlaceholdersAnswerAsARealHostAfterTheirDelay) {
    const struct {
        const char* method;
        Ad2Answer ad2;
        std::vector<std::string> answers;
    } kCases[] = {
        {"playVideo", Ad2Answer::Revive, {"reward 50", "setPlay"}},
        {"showAd_1", Ad2Answer::Revive, {"reward 50", "callCloseAd1 1"}},
        {"showAd_2", Ad2Answer::Revive, {"revive"}},
        {"showAd_2", Ad2Answer::Close, {"callCloseAd2"}},
        {"showInstl", Ad2Answer::Revive, {}},
    };
    runScene();
    for (const auto& c : kCases) {
        HostConfig config;
        config.answer = HostAnswer::Auto;
        config.ad2 = c.ad2;
        auto desktop = recordingHost(config);
        answers.clear();
        if (std::string(c.method) == "showInstl") {
            desktop->callInt(c.method, 1);
        } else {
            desktop->call(c.method);
        }
        ASSERT_NE(overlay(), nullptr) << c.method;
        EXPECT_EQ(desktop->getShowing(), c.method);
        frames(*desktop, kAutoAnswerFrames - 1);
        EXPECT_TRUE(answers.empty()) << c.method;
        EXPECT_NE(overlay(), nullptr) << c.method;
        frames(*desktop, 1);
        EXPECT_EQ(answers, c.answers) << c.method;
        EXPECT_EQ(overlay(), nullptr) << c.method;
        EXPECT_EQ(desktop->getShowing(), "");
    }
}

TEST_F(DesktopHostTest, TapModeOverlayTakesEveryTouchAndEndsOnATap) {
    eng::Scene* scene = runScene();
    int beneath = 0;
    std::vector<std::string> held;
    eng::Layer* game = eng::Layer::create();
    scene->addChild(game, 100);
    auto* listener = eng::TouchListener::create();
    listener->onTouchBegan = [&beneath](eng::Touch*) { return ++beneath, true; };
    listener->onTouchEnded = [&held](eng::Touch*) { held.push_back("ended"); };
    listener->onTouchCancelled = [&held](eng::Touch*) { held.push_back("cancelled"); };
    eng::Director::getInstance().getEventDispatcher().addListener(listener, game);
    eng::Director::getInstance().queueTouch(eng::TouchPhase::Began, 3, {200, 200});   // held as the ad comes
    step();
    beneath = 0;

    HostConfig config;
    config.answer = HostAnswer::Tap;
    config.reward = 30;
    auto desktop = recordingHost(config);
    desktop->call("playVideo");
    desktop->callInt("showInstl", 1);   // waits for the video to end
    EXPECT_EQ(desktop->getPendingCount(), 2u);
    frames(*desktop, 600);              // a tap mode overlay never ends by itself
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(scene->getChildren().back(), overlay());   // on top of everything
    // The finger held when the placeholder came is the placeholder's: the game lets go.
    eng::Director::getInstance().queueTouch(eng::TouchPhase::Ended, 3, {200, 200});
    frames(*desktop, 1);
    EXPECT_EQ(held, std::vector<std::string>{"cancelled"});
    EXPECT_TRUE(answers.empty()) << "nor does the lift end the placeholder";

    tap({270, 100});
    frames(*desktop, 1);
    EXPECT_EQ(answers, (std::vector<std::string>{"reward 30", "setPlay"}));
    EXPECT_EQ(desktop->getShowing(), "showInstl");
    ASSERT_NE(overlay(), nullptr);
    tap({10, 900});
    frames(*desktop, 1);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(answers.size(), 2u);   // an interstitial sends nothing
    EXPECT_EQ(beneath, 0);           // the game saw none of the overlay's taps

    tap({270, 480});
    frames(*desktop, 1);
    EXPECT_EQ(beneath, 1);
}

// In a window the back key on the main menu asks the host to exit, and the host asks
// the player: Quit (or the back key again) quits, a tap elsewhere goes on.
TEST_F(DesktopHostTest, AWindowsHostAsksBeforeItQuits) {
    runScene();
    HostConfig config;
    config.askBeforeExit = true;
    config.answer = HostAnswer::Auto;   // the ads' answers; the question waits for the player
    auto desktop = recordingHost(config);
    auto button = [this](const char* name) {
        eng::Node* b = overlay()->getChildByName("box")->getChildByName(name);
        const eng::Size s = b->getContentSize();
        return b->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    };

    desktop->call("exitGame");
    desktop->call("exitGame");   // the same press, heard by the menu's second key listener
    EXPECT_EQ(desktop->getPendingCount(), 1u);
    frames(*desktop, 600);
    ASSERT_NE(overlay(), nullptr) << "the question does not go by itself";
    EXPECT_TRUE(answers.empty());
    tap(button("goOn"));
    frames(*desktop, 1);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(answers.empty()) << "going on sends nothing";

    desktop->call("exitGame");
    frames(*desktop, 1);
    tap({270, 900});             // off both buttons: go on
    frames(*desktop, 1);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(answers.empty());

    desktop->call("exitGame");
    frames(*desktop, 1);
    tap(button("quit"));
    frames(*desktop, 1);
    EXPECT_EQ(answers, (std::vector<std::string>{"callExit"}));
    EXPECT_EQ(overlay(), nullptr);

    // The back key pressed again, a frame later, with the question up: quit.
    answers.clear();
    desktop->call("exitGame");
    frames(*desktop, 1);
    desktop->call("exitGame");
    EXPECT_EQ(answers, (std::vector<std::string>{"callExit"}));

    // An ad on screen first: the question waits its turn behind it.
    answers.clear();
    desktop->callInt("showInstl", 1);
    desktop->call("exitGame");
    EXPECT_EQ(desktop->getShowing(), "showInstl");
    frames(*desktop, kAutoAnswerFrames);
    EXPECT_EQ(desktop->getShowing(), "exitGame");
    EXPECT_TRUE(answers.empty());
}

TEST_F(DesktopHostTest, OverlayComesBackAfterTheGameClearsTheSceneOrReplacesIt) {
    eng::Scene* scene = runScene();
    HostConfig config;
    config.answer = HostAnswer::Auto;
    auto desktop = recordingHost(config);
    desktop->call("showAd_1");
    frames(*desktop, 5);
    scene->removeAllChildren();        // the game's navigation clears the root scene
    frames(*desktop, 1);
    ASSERT_NE(overlay(), nullptr);

    eng::Scene* next = eng::Scene::create();
    eng::Director::getInstance().replaceScene(next);
    frames(*desktop, 2);
    EXPECT_EQ(eng::Director::getInstance().getRunningScene(), next);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->getParent(), next);
    EXPECT_TRUE(answers.empty());
    frames(*desktop, kAutoAnswerFrames - 8);   // the delay counts from the call, across the changes
    EXPECT_EQ(answers, (std::vector<std::string>{"reward 50", "callCloseAd1 1"}));
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(DesktopHostTest, AnswerNoneLeavesTheAnswersToAScript) {
    runScene();
    HostConfig config;
    config.answer = HostAnswer::None;
    auto desktop = recordingHost(config);
    desktop->call("showAd_2");
    frames(*desktop, 300);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(logCount("showAd_2 [placeholder: Ad panel 2; not answered"), 1);
}

TEST_F(DesktopHostTest, RealCallbacksReachTheGameInTheHostsOrder) {
    runScene();
    HostConfig config;
    config.answer = HostAnswer::Auto;
    config.reward = 40;
    DesktopHost desktop(config);
    const int before = DataManager::getInstance()->getCoinNum();
    int coinsAtVideoDone = -1, reviveCount = 0, closeAd2Count = 0;
    int observer = 0;
    auto& center = eng::NotificationCenter::getInstance();
    center.addObserver(&observer, "VIDEO_DONE",
                       [&](eng::Ref*) { coinsAtVideoDone = DataManager::getInstance()->getCoinNum(); });
    center.addObserver(&observer, "REVIVE", [&](eng::Ref*) { ++reviveCount; });
    center.addObserver(&observer, "CLOSE_AD_2", [&](eng::Ref*) { ++closeAd2Count; });

    desktop.call("playVideo");
    frames(desktop, kAutoAnswerFrames);
    EXPECT_EQ(coinsAtVideoDone, before + 40);   // reward first, then setPlay
    EXPECT_EQ(GameManager::getInstance()->rewardNum, 40);

    desktop.call("showAd_1");
    frames(desktop, kAutoAnswerFrames);
    EXPECT_EQ(GameManager::getInstance()->closeAd1Flag, 1);
    EXPECT_EQ(DataManager::getInstance()->getCoinNum(), before + 80);

    desktop.call("showAd_2");
    frames(desktop, kAutoAnswerFrames);
    EXPECT_EQ(reviveCount, 1);

    DesktopHost closing([] {
        HostConfig c;
        c.answer = HostAnswer::Auto;
        c.ad2 = Ad2Answer::Close;
        return c;
    }());
    closing.call("showAd_2");
    frames(closing, kAutoAnswerFrames);
    EXPECT_EQ(closeAd2Count, 1);
    EXPECT_EQ(host.count("closeAd_2"), 1);   // callCloseAd2 asks the installed host to close

    closing.call("exitGame");
    EXPECT_TRUE(eng::Director::getInstance().hasEnded());
    center.removeAllObservers(&observer);
}

TEST_F(DesktopHostTest, OtherMethodsAreLoggedPlaceholders) {
    runScene();
    HostConfig config;
    config.answer = HostAnswer::Auto;
    auto desktop = recordingHost(config);
    const struct {
        const char* method;
        const char* line;
    } kCases[] = {
        {"showBanner", "showBanner [placeholder: banner ad shown]"},
        {"hideBanner", "hideBanner [placeholder: banner ad hidden]"},
        {"showGift", "showGift [placeholder: gift panel ad shown]"},
        {"closeGift", "closeGift [placeholder: gift panel ad closed]"},
        {"showDead", "showDead [placeholder: death panel ad shown]"},
        {"closeDead", "closeDead [placeholder: death panel ad closed]"},
        {"showTip", "showTip [placeholder: tip shown: not enough coins]"},
        {"closeAd_2", "closeAd_2 [placeholder: ad panel 2 closed]"},
        {"showRank", "showRank: the host has no such ()V method, skipped"},
    };
    for (const auto& c : kCases) {
        clearLog();
        desktop->call(c.method);
        EXPECT_EQ(logCount(c.line), 1) << c.method;
        EXPECT_EQ(logLines().size(), 1u) << c.method;
    }
    desktop->callInt("playVideo", 3);
    EXPECT_EQ(logCount("playVideo(3): the host has no such (I)V method, skipped"), 1);
    frames(*desktop, kAutoAnswerFrames + 1);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(eng::Director::getInstance().hasEnded());
}

}  // namespace
