// The named notifications the game posts and observes (engine/notify), each declared
// once here. All of them are posted and observed on the main loop.
//
//   name           posted by                                  observed by
//   "REVIVE"       the host's revive callback                 GameLayer: revive the cat
//   "CLOSE_AD_2"   the host's callCloseAd2 callback           GameLayer: the result dialog replaces the run
//   GIFT_REVIVE    DataManager::grantGift, gifts 5 and 9      GameLayer: revive the cat
//   "VIDEO_DONE"   the host's setPlay callback                ShopLayer: the video's reward tip
//   "DELAY_CLOSE"  the host's callCloseAd1 callback           TipLayer: close after ad panel 1; ShopLayer: coins
#pragma once

namespace Notification {

inline constexpr const char* kRevive = "REVIVE";
inline constexpr const char* kCloseAd2 = "CLOSE_AD_2";
inline constexpr const char* kVideoDone = "VIDEO_DONE";
inline constexpr const char* kDelayClose = "DELAY_CLOSE";

}  // namespace Notification

// The gift revive keeps its code name: the host never sees it.
inline constexpr const char* GIFT_REVIVE = "GIFT_REVIVE";
