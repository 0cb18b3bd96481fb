#include "game/state/HostCallbacks.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "game/names/Notifications.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/HostBridge.h"

namespace HostCallbacks {

namespace {
void post(const char* name) { eng::NotificationCenter::getInstance().post(name); }
}  // namespace

void deliver(std::function<void()> fn) {
    if (!fn) return;
    eng::Director& director = eng::Director::getInstance();
    // A host is expected to call on the main loop thread; one that does not is queued
    // there (the next frame, before input) instead of racing the frame.
    if (director.isMainThread()) {
        fn();
    } else {
        director.runOnMainLoop(std::move(fn));
    }
}

void getSwitch(int value) {
    deliver([value] { GameManager::getInstance()->hostSwitch = value; });
}

void getSelfSwitch(int value) {
    deliver([value] { GameManager::getInstance()->selfSwitch = value; });
}

void reward(int coins) {
    deliver([coins] {
        // A reward only adds: a host that reports a negative one must not take away
        // coins the player earned, and one beyond any ad's worth is a broken report,
        // not a gift. Either is refused, and the reward tip that may follow shows 0
        // rather than an earlier amount.
        if (coins < 0 || coins > kMaxReward) {
            if (coins < 0) {
                ENG_LOGW("host", "reward(%d): a reward can't be negative; ignored", coins);
            } else {
                ENG_LOGW("host", "reward(%d): more than %d coins at once can't be a reward; ignored", coins,
                         kMaxReward);
            }
            GameManager::getInstance()->rewardNum = 0;
            return;
        }
        DataManager::getInstance()->setCoinNum(coins);
        GameManager::getInstance()->rewardNum = coins;
    });
}

void isAllowShowInstl(int value) {
    deliver([value] { GameManager::getInstance()->allowInstl = (value == 1); });
}

void callCloseAd1(int value) {
    deliver([value] {
        ENG_LOGD("host", "call close ad 1");
        GameManager::getInstance()->closeAd1Flag = value;
        post(Notification::kDelayClose);
    });
}

void callCloseAd2() {
    deliver([] {
        post(Notification::kCloseAd2);
        HostBridge::get().call("closeAd_2");
    });
}

void setPlay() {
    deliver([] { post(Notification::kVideoDone); });
}

void revive() {
    deliver([] { post(Notification::kRevive); });
}

void callExit() {
    deliver([] { eng::Director::getInstance().end(); });
}

}  // namespace HostCallbacks
