// The host's callbacks: each one's effect on the main loop, and a callback from
// another thread queued until the start of the next frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"
#include "engine/scene/Scheduler.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/HostCallbacks.h"
#include "tests/support/GameFixture.h"

namespace {

// Runs each host callback on a restarted game and checks both the state it leaves and the ordered
// list of events it causes. The observers append every watched post to host.calls, the list that
// also records calls to the host, so one comparison covers both kinds and their order. The second
// test calls from another thread and expects no change until step() runs the next frame, where the
// queued callbacks come before the timers.
class HostCallbacksTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        observe();
    }
    // Posts and host calls land in one list, so their order shows.
    void observe() {
        for (const char* name : {"REVIVE", "CLOSE_AD_2", "VIDEO_DONE", "DELAY_CLOSE"}) {
            // The lambda copies the pointer, not a reference to the loop variable, which is gone
            // when a post arrives. The string literal it points at lives for the whole program.
            eng::NotificationCenter::getInstance().addObserver(this, name, [this, name](eng::Ref*) {
                host.calls.push_back(std::string("post ") + name);
            });
        }
    }
    GameManager* game() { return GameManager::getInstance(); }
};

TEST_F(HostCallbacksTest, EachCallbackHasItsEffect) {
    int balance = 0;   // the coins before a refused or a large reward
    // Callback and effect are separate closures, so the first leaves its starting balance in the
    // shared variable for the second to compare with.
    struct Case {
        const char* what;
        std::function<void()> callback;
        std::function<bool()> effect;
        std::vector<std::string> hostCalls;   // posts and host calls, in order
    } cases[] = {
        {"getSwitch", [] { HostCallbacks::getSwitch(0); }, [this] { return game()->hostSwitch == 0; }, {}},
        {"getSelfSwitch", [] { HostCallbacks::getSelfSwitch(1); }, [this] { return game()->selfSwitch == 1; }, {}},
        {"isAllowShowInstl 1", [] { HostCallbacks::isAllowShowInstl(1); }, [this] { return game()->allowInstl; }, {}},
        {"isAllowShowInstl 2", [] { HostCallbacks::isAllowShowInstl(2); }, [this] { return !game()->allowInstl; }, {}},
        {"reward",
         [] { HostCallbacks::reward(150); },
         [this] {
             return game()->rewardNum == 150 && DataManager::getInstance()->getCoinNum() == 150 &&
                    eng::Settings::getInstance().getInt("coinNum") == 150;
         },
         {}},
        {"a negative reward",
         [&balance] {
             // The order of the cases matters: coins stay in the store across restart(), so this
             // balance is the 150 from the case before. A check of balance > 0 makes sure that a
             // refused -40 had something to take away.
             balance = DataManager::getInstance()->getCoinNum();
             HostCallbacks::reward(-40);
         },
         [this, &balance] {
             return balance > 0 && game()->rewardNum == 0 && DataManager::getInstance()->getCoinNum() == balance &&
                    logCount("reward(-40): a reward can't be negative; ignored") == 1;
         },
         {}},
        {"a huge reward",
         [&balance] {
             // An accepted reward first sets rewardNum to 150, so the 0 expected afterwards shows
             // that a refusal resets it. The balance is read after this reward: 150 + 150 = 300.
             HostCallbacks::reward(150);
             balance = DataManager::getInstance()->getCoinNum();
             HostCallbacks::reward(HostCallbacks::kMaxReward + 1);
         },
         [this, &balance] {
             return game()->rewardNum == 0 && DataManager::getInstance()->getCoinNum() == balance &&
                    logCount("reward(100001): more than 100000 coins at once can't be a reward; ignored") == 1;
         },
         {}},
        {"the largest reward",
         [&balance] {
             balance = DataManager::getInstance()->getCoinNum();
             HostCallbacks::reward(HostCallbacks::kMaxReward);
         },
         [this, &balance] {
             // The limit itself is still accepted, one coin below the refused 100001: 300 + 100000
             // gives 100300.
             return game()->rewardNum == 100000 && DataManager::getInstance()->getCoinNum() == balance + 100000;
         },
         {}},
        {"callCloseAd1",
         [] { HostCallbacks::callCloseAd1(1); },
         [this] { return game()->closeAd1Flag == 1 && logCount("D host: call close ad 1") == 1; },
         {"post DELAY_CLOSE"}},
        {"callCloseAd2", [] { HostCallbacks::callCloseAd2(); }, [] { return true; },
         {"post CLOSE_AD_2", "closeAd_2"}},
        {"setPlay", [] { HostCallbacks::setPlay(); }, [] { return true; }, {"post VIDEO_DONE"}},
        {"revive", [] { HostCallbacks::revive(); }, [] { return true; }, {"post REVIVE"}},
        {"callExit", [] { HostCallbacks::callExit(); }, [] { return eng::Director::getInstance().hasEnded(); }, {}},
    };
    for (const Case& c : cases) {
        restart();
        eng::Director::getInstance().reset();   // not ended, no observers
        // Has to follow reset(), which dropped the observers; otherwise no post would reach the
        // list.
        observe();
        // Drops anything recorded while restarting, so that the comparison sees this callback
        // alone.
        host.calls.clear();
        c.callback();
        EXPECT_TRUE(c.effect()) << c.what;
        EXPECT_EQ(host.calls, c.hostCalls) << c.what;
    }
}

TEST_F(HostCallbacksTest, ACallbackFromAnotherThreadWaitsForTheNextFrame) {
    game();
    step();   // this thread runs the frames
    // join() comes before the checks, so the three calls have already been made. Values that are
    // still unchanged then mean queued work, not a slow thread.
    std::thread([] {
        HostCallbacks::getSwitch(0);
        HostCallbacks::reward(30);
        HostCallbacks::revive();
    }).join();
    EXPECT_EQ(game()->hostSwitch, 1);
    EXPECT_EQ(DataManager::getInstance()->getCoinNum(), 0);
    EXPECT_TRUE(host.calls.empty());

    // Queued callbacks run at the start of the frame, before its timers.
    bool seenByTimer = false;
    // The probe looks at the state from inside the frame. If the queue ran after the timers, it
    // would still find the switch at 1 and no post, and seenByTimer would stay false.
    eng::Director::getInstance().getScheduler().schedule(
        this, "probe", [&](float) { seenByTimer = game()->hostSwitch == 0 && host.calls.size() == 1; }, 0, 0, 0,
        false);
    step();
    EXPECT_TRUE(seenByTimer);
    EXPECT_EQ(game()->hostSwitch, 0);
    EXPECT_EQ(game()->rewardNum, 30);
    EXPECT_EQ(DataManager::getInstance()->getCoinNum(), 30);
    // Only the revive leaves an entry; the switch and the reward change state without a post that
    // is observed here.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"post REVIVE"}));
}

}  // namespace
