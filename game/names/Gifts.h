// The gift numbers of DataManager::grantGift, each declared once here, with what the
// gift holds and who grants it.
//
//   1 … 4  200, 666, 1200, 3800 coins     the shop's four packs ("btn_item_N" grants gift N)
//   3      1200 coins                     also the tian pop-up's claim
//   5      three windmills and a revive   the revive offer's OK, the revive gift's claim
//   6      two of each prop               the main menu's gift dialog, the daily notice
//   7      1200 coins and two windmills
//   8      3800 coins
//   9      a revive, nothing else         the death dialog's instant revive
//
// Gifts 5 and 9 post GIFT_REVIVE; the gift dialog then only closes, so that the run goes on.
#pragma once

namespace Gift {

inline constexpr int kPack200 = 1;
inline constexpr int kPack666 = 2;
inline constexpr int kPack1200 = 3;
inline constexpr int kPack3800 = 4;
inline constexpr int kFirstPack = kPack200, kLastPack = kPack3800;   // the shop's: gift N is pack N
inline constexpr int kTian = kPack1200;
inline constexpr int kRevive = 5;
inline constexpr int kMenu = 6;
inline constexpr int kCoinsAndWindmills = 7;
inline constexpr int kBigCoins = 8;
inline constexpr int kInstantRevive = 9;

}  // namespace Gift
