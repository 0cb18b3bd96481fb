// The names of the root scene's layers, each declared once here: layers and dialogs
// find and remove each other by these names (MainScene, SceneManager), the desktop's
// autoplay and scripts, the chaos driver and the scene dumps see them.
//
//   full-screen layers (SceneManager::addLayer)   "MainLayer", "GameLayer", "NewRecordLayer2"
//   dialogs (SceneManager::addDialog)             "ShopLayer", "GiftLayer", "TipLayer", "NoticeLayer",
//                                                 "TianLayer", "DeadLayer", "NewRecordLayer",
//                                                 "NewRecordLayer2" (the result over a paused run)
#pragma once

namespace LayerName {

inline constexpr const char* kMain = "MainLayer";
inline constexpr const char* kGame = "GameLayer";
inline constexpr const char* kResult = "NewRecordLayer2";
inline constexpr const char* kShop = "ShopLayer";
inline constexpr const char* kGift = "GiftLayer";
inline constexpr const char* kTip = "TipLayer";
inline constexpr const char* kNotice = "NoticeLayer";
inline constexpr const char* kTian = "TianLayer";
inline constexpr const char* kDead = "DeadLayer";
inline constexpr const char* kReviveOffer = "NewRecordLayer";
inline constexpr const char* kBase = "BaseLayer";   // a plain BaseLayer::createLayer()

}  // namespace LayerName
