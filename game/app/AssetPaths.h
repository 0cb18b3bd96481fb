// Where the game's assets are looked up and which sprite sheets it loads at launch.
// The launch sequence uses these lists; tools, tests and benchmarks that open the
// packaged assets as the game does use the same ones.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace AssetPaths {

// Folders of the packaged assets, searched in this order, then the asset root.
inline const std::vector<std::string> kSearchPaths = {"music", "img", "ui", "animation", "map", "fruit"};

// The five sprite sheets; their frames stay cached for the whole process.
inline constexpr std::array<const char*, 5> kSpriteSheets = {"fruit.plist", "renzhe0.plist", "tx0.plist",
                                                             "dj30.plist", "zhudang0.plist"};

// The layouts of the menus and the run, the main menu's first: their pictures are
// decoded ahead while the loading scene runs.
inline constexpr std::array<const char*, 10> kLayouts = {
    "MainLayer.csb", "GameLayer.csb", "PropNode.csb",   "TipLayer.csb",  "DeadLayer.csb",
    "NewRecordLayer.csb", "ShopLayer.csb", "TianLayer.csb", "GiftLayer.csb", "NoticeLayer.csb"};

// The run's own pictures (its backdrop layers), decoded ahead with the layouts'.
inline const std::vector<std::string> kRunPictures = {"m1_bk2.png", "m1_bk.png", "m1.png"};

// Armatures and an emitter that the run builds as it starts, besides the pick-ups'
// armatures and the bursts of what the cat hits (named by the rules' looks): all read
// ahead after the layouts, so that the run's first frame and its first hits only use
// them.
inline constexpr const char* kCatArmature = "renzhe";          // the cat
inline constexpr const char* kHudArmature = "gameAnimation";   // the run's two decorations
inline constexpr const char* kHudMotes = "monkeyParticle_6.plist";

// What the game can't be played without: the main menu's layout (its PLAY is the only
// way into a run), the cat, and the pictures of what kills it and what it collects
// (an obstacle without its picture is an invisible wall). Any other asset that is
// missing is told once as it is met, and the game plays on without it.
struct Essential {
    const char* name;
    const char* what;
};
inline constexpr std::array<Essential, 5> kEssentialAssets = {{{"MainLayer.csb", "the main menu"},
                                                               {"renzhe.ExportJson", "the cat"},
                                                               {"renzhe0.plist", "the cat's pictures"},
                                                               {"zhudang0.plist", "the obstacles"},
                                                               {"fruit.plist", "the fruit"}}};

}  // namespace AssetPaths
