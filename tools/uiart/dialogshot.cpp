// dialogshot: draws the dialogs around the run as the game shows them: the game's own
// classes on the root scene, over a paused run, after a few frames of their own
// (pop-ins, the countdown, the confetti), headless, into PNGs.
//
//   dialogshot ASSETS OUTDIR [NAME ...]     (no NAME: every shot; --list names them)
//
// The run beneath is GameLayer::createLayer(). While it draws nothing of its own (the
// stand-in of today) the run's HUD layout "GameLayer.csb" is put in it, so that a
// dialog is seen over what the player will have beneath it.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/AssetPaths.h"
#include "game/app/MainScene.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/menus/ShopLayer.h"
#include "game/menus/TianLayer.h"
#include "game/menus/TipLayer.h"
#include "game/run/DeadLayer.h"
#include "game/run/GameLayer.h"
#include "game/run/NewRecordLayer.h"
#include "game/run/NewRecordLayer2.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"

namespace {

struct Shot {
    const char* name;
    const char* what;
    int frames;                             // frames stepped after the last dialog opened
    std::function<void()> open;             // opens the dialogs over the paused run
};

void setLabel(const char* name, const std::string& text) {
    eng::Node* scene = eng::Director::getInstance().getRunningScene();
    if (auto* label = dynamic_cast<eng::AtlasLabel*>(UIUtils::seekNodeByName(scene, name))) label->setString(text);
}

void dialog(BaseLayer* layer) { SceneManager::getInstance()->addDialog(layer); }

std::vector<Shot> shots() {
    return {
        {"dead", "the death dialog, 70 frames into its countdown (the digit 2)", 70, [] { dialog(DeadLayer::create()); }},
        {"dead_1", "the death dialog, 140 frames in (the digit 1)", 140, [] { dialog(DeadLayer::create()); }},
        {"revive_offer", "the revive offer", 20, [] { dialog(NewRecordLayer::create()); }},
        {"result", "the result dialog, an ordinary run (form 1)", 20,
         [] { dialog(NewRecordLayer2::createLayer(1)); }},
        {"result_new", "the result dialog, a new best (form 2), 1 s into the confetti", 60, [] {
             GameManager::getInstance()->lastHigh = 400;
             eng::Settings::getInstance().setInt("MAX_HIGH", 400);
             dialog(NewRecordLayer2::createLayer(2));
         }},
        {"shop_before_run", "the pre-run shop (mode 1), props tab", 20, [] { dialog(ShopLayer::createLayer(1)); }},
        {"shop_in_run", "the in-run shop (mode 2), packs tab", 20, [] {
             ShopLayer* shop = ShopLayer::createLayer(2);
             dialog(shop);
             shop->dealButtonClick(UIUtils::seekNodeByName(shop, "btn_item"));
         }},
        {"tip_coins", "the tip of ad panel 1 (kind 1) over the shop", 20, [] {
             dialog(ShopLayer::createLayer(1));
             dialog(TipLayer::createLayer(1, 0));
         }},
        {"tip_reward", "the reward tip (kind 2, 50 coins) over the shop", 20, [] {
             dialog(ShopLayer::createLayer(1));
             dialog(TipLayer::createLayer(2, 50));
         }},
        {"tip_revive", "the tip of ad panel 2 (kind 3) over the death dialog", 20, [] {
             dialog(DeadLayer::create());
             dialog(TipLayer::createLayer(3, 0));
         }},
        {"tian", "the tian dialog over the run", 20, [] { dialog(TianLayer::create()); }},
    };
}

// The player of the shots: 2350 coins, a best of 342, a run that scored 128.
void setUpPlayer(const std::string& dataDir) {
    eng::Settings& store = eng::Settings::getInstance();
    store.open(dataDir + "/settings.db");
    store.setInt("coinNum", 2350);
    store.setInt("MAX_HIGH", 342);
    store.setInt("login_day", eng::clock::dayOfYear());
    DataManager::resetInstanceForTests();
    GameManager::resetInstanceForTests();
    SceneManager::resetInstanceForTests();
    GameManager* game = GameManager::getInstance();
    game->hostSwitch = 1;   // no greeting dialog on the menu
    game->selfSwitch = 1;
    game->lastHigh = 128;
}

// One shot on a platform of its own: a reset engine drops its renderer, and a new
// renderer wants its sheets loaded again.
bool takeShot(const Shot& shot, const std::string& outDir, const std::string& dataDir) {
    auto platform = eng::createPlatform({.headless = true});
    if (!platform) return false;
    eng::Director& director = eng::Director::getInstance();
    director.setDesignResolution(540, 960);
    director.setAnimationInterval(1.0 / 60.0);
    for (const char* sheet : AssetPaths::kSpriteSheets) eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
    eng::ParticleSystem::seed(7);
    setUpPlayer(dataDir);
    director.runWithScene(MainScene::createScene());
    director.step(1.0f / 60.0f);
    GameLayer* run = GameLayer::createLayer();
    if (run->getChildren().empty()) {
        if (eng::Node* hud = eng::LayoutReader::load("GameLayer.csb")) run->addChild(hud);
    }
    SceneManager::getInstance()->addLayer(run);
    run->gamePause(true);
    setLabel("atlasLabel_juli", "128");
    setLabel("atlasLabel_juli_max", "342");
    setLabel("atlasLabel_coin", "2350");
    shot.open();
    for (int i = 0; i < shot.frames; ++i) director.step(1.0f / 60.0f);
    const std::string file = outDir + "/" + shot.name + ".png";
    const bool ok = platform->saveScreenshot(file);
    std::printf("%s %s: %s\n", ok ? "wrote" : "FAILED", file.c_str(), shot.what);
    director.reset();
    eng::Settings::getInstance().close();
    eng::SpriteFrameCache::getInstance().clear();
    platform.reset();
    eng::TextureCache::getInstance().clear();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--list") {
        for (const Shot& s : shots()) std::printf("%-16s %s\n", s.name, s.what);
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: dialogshot ASSETS OUTDIR [NAME ...]   (dialogshot --list)\n");
        return 2;
    }
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(argv[1]);
    files.setSearchPaths(AssetPaths::kSearchPaths);
    std::time_t noon = 0;
    eng::clock::parse("2025-03-10 12:00:00", &noon);
    eng::clock::setFixed(noon);

    char dataDir[] = "/tmp/dialogshot-XXXXXX";
    if (!::mkdtemp(dataDir)) return 1;
    const std::string outDir = argv[2];
    int status = 0, taken = 0;
    for (const Shot& shot : shots()) {
        bool wanted = argc == 3;
        for (int i = 3; i < argc; ++i) wanted = wanted || shot.name == std::string(argv[i]);
        if (!wanted) continue;
        ++taken;
        if (!takeShot(shot, outDir, dataDir)) status = 1;
    }
    if (taken == 0) {
        std::fprintf(stderr, "dialogshot: no such shot (dialogshot --list)\n");
        status = 2;
    }
    std::filesystem::remove_all(dataDir);
    return status;
}
