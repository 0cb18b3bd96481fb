// The keys of the settings store, each declared once here, with their types and
// defaults. The player's data (DataManager) and the game-wide values (GameManager)
// read and write them; nothing else writes the daily counters.
//
//   key                      type  default  written by
//   "isMusic"                bool  true     DataManager::setIsMusic
//   "keepDay"                int   0        DataManager::setKeepDay
//   "coinNum"                int   0        DataManager: coins
//   "daoju_num_" + id (1…4)  int   1 each   DataManager: prop counts
//   "MAX_HIGH"               int   0        GameManager::setMaxHigh (flushed)
//   "login_day"              int   0        GameManager's daily reset (flushed)
//   "revive_count"           int   0        daily reset; +1 a revive offer (flushed)
//   "tian_count"             int   0        daily reset; +1 a tian pop-up scheduled (flushed)
//   "online_count"           int   0        daily reset only
//   "is_show_song"           bool  false    daily reset; true once the day's notice shows (flushed)
#pragma once

#include <string>

#include "game/state/Strings.h"

namespace SettingsKey {

inline constexpr const char* kIsMusic = "isMusic";
inline constexpr const char* kKeepDay = "keepDay";
inline constexpr const char* kCoinNum = "coinNum";
inline constexpr const char* kMaxHigh = "MAX_HIGH";
inline constexpr const char* kLoginDay = "login_day";
inline constexpr const char* kReviveCount = "revive_count";
inline constexpr const char* kTianCount = "tian_count";
inline constexpr const char* kOnlineCount = "online_count";
inline constexpr const char* kIsShowSong = "is_show_song";

// The stored count of prop id (1 … 4): "daoju_num_1" … "daoju_num_4".
inline std::string daojuNum(int id) { return "daoju_num_" + toString(id); }

}  // namespace SettingsKey
