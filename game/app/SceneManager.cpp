#include "game/app/SceneManager.h"

#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "game/app/BaseLayer.h"
#include "game/app/MainScene.h"
#include "game/menus/GiftLayer.h"
#include "game/menus/NoticeLayer.h"
#include "game/names/Gifts.h"
#include "game/names/LayerNames.h"
#include "game/run/GameLayer.h"
#include "game/state/GameManager.h"
#include "game/state/HostBridge.h"

namespace {

constexpr const char* kTag = "nav";

// The root scene, or nullptr with one line naming the operation: navigation before
// the root scene exists is a host or a caller at the wrong moment.
MainScene* rootScene(const char* operation) {
    if (!MainScene::g_mainScene) ENG_LOGW(kTag, "%s: there is no root scene yet", operation);
    return MainScene::g_mainScene;
}

template <class T>
T* layerNamed(const char* name) {
    MainScene* scene = MainScene::g_mainScene;
    return scene ? dynamic_cast<T*>(scene->getChildByName(name)) : nullptr;
}

}  // namespace

SceneManager* SceneManager::sceneManager = nullptr;

SceneManager* SceneManager::getInstance() {
    if (!sceneManager) {
        sceneManager = new SceneManager();
        srand48(static_cast<long>(eng::clock::now()));
        HostBridge::get().call("startGetSwitch");
    }
    return sceneManager;
}

void SceneManager::resetInstanceForTests() {
    if (sceneManager) sceneManager->release();
    sceneManager = nullptr;
}

void SceneManager::addLayer(BaseLayer* layer) {
    MainScene* scene = rootScene("addLayer");
    if (!scene || !layer) return;
    eng::RefPtr<BaseLayer> keep(layer);   // it may be on the scene already: survive the clearing
    scene->removeAllLayer();
    scene->addLayer(layer);
    if (layer->getName() == LayerName::kMain) showMainMenuDialog();
}

void SceneManager::addDialog(BaseLayer* layer) {
    MainScene* scene = rootScene("addDialog");
    if (scene && layer) scene->addLayer(layer);
}

void SceneManager::removeLayer(BaseLayer* layer) {
    if (MainScene* scene = rootScene("removeLayer")) scene->removeLayer(layer);
}

void SceneManager::removeLayerByName(const std::string& name) {
    if (MainScene* scene = rootScene("removeLayerByName")) scene->removeLayerByName(name);
}

void SceneManager::refushGameLayer() {
    if (auto* game = layerNamed<BaseLayer>(LayerName::kGame)) game->refush();
}

void SceneManager::refushShopLayer() {
    if (auto* shop = layerNamed<BaseLayer>(LayerName::kShop)) shop->refush();
}

void SceneManager::gameOver() {
    if (auto* game = layerNamed<GameLayer>(LayerName::kGame)) {
        // Ending the run replaces it with the main menu: the layer must outlive its call.
        eng::RefPtr<GameLayer> keep(game);
        game->gameOver(false);
    }
}

void SceneManager::recoveryGame() {
    if (auto* game = layerNamed<GameLayer>(LayerName::kGame)) {
        eng::RefPtr<GameLayer> keep(game);
        game->gamePause(false);
        game->refush();
    }
}

void SceneManager::closeGiftLayer(bool navigate) {
    if (auto* gift = layerNamed<GiftLayer>(LayerName::kGift)) gift->closeLayer(navigate);
}

void SceneManager::showMainMenuDialog() {
    // The switches as the host has reported them by now: before any answer they are
    // hostSwitch 1, selfSwitch 0, so the first menu of a process shows the gift dialog.
    GameManager* game = GameManager::getInstance();
    if (game->hostSwitch == 0) {
        // Once per calendar day: the daily reset clears "is_show_song" on a new day.
        if (game->takeDailyNotice()) addDialog(NoticeLayer::create());
    } else if (game->selfSwitch == 0) {
        addDialog(GiftLayer::createLayer(Gift::kMenu));
    }
}
