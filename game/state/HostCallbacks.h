// The native callbacks that the host activity invokes. Each one must run on the
// game's main loop; `deliver` queues it there when it arrives on another thread.
#pragma once

#include <functional>

namespace HostCallbacks {

// The most coins one reward may bring (an ad's reward; the largest gift pack is 3800).
inline constexpr int kMaxReward = 100000;

void getSwitch(int value);          // hostSwitch = value
void getSelfSwitch(int value);      // selfSwitch = value
void reward(int coins);             // adds coins; rewardNum = coins (below 0 or above kMaxReward:
                                    // logged, nothing added, rewardNum 0)
void isAllowShowInstl(int value);   // allowInstl = (value == 1)
void callCloseAd1(int value);       // log "call close ad 1"; closeAd1Flag = value; post "DELAY_CLOSE"
void callCloseAd2();                // post "CLOSE_AD_2", then the host's "closeAd_2"
void setPlay();                     // post "VIDEO_DONE"
void revive();                      // post "REVIVE"
void callExit();                    // ends the engine: the application quits

// Runs fn now when called on the main loop thread, else queues it for the start of
// the next frame.
void deliver(std::function<void()> fn);

}  // namespace HostCallbacks
