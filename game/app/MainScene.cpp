#include "game/app/MainScene.h"

#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "game/app/SceneManager.h"
#include "game/menus/MainLayer.h"

MainScene* MainScene::g_mainScene = nullptr;

MainScene* MainScene::createScene() {
    if (!g_mainScene) {
        // Stored before init: init shows the main menu, whose navigation works on it.
        g_mainScene = new MainScene();
        g_mainScene->init();
        g_mainScene->autorelease();   // the Director holds it while it runs
    }
    return g_mainScene;
}

MainScene::~MainScene() {
    // The game never lets it go; a torn-down engine (tests) does, and then the next
    // createScene makes a new one instead of handing out a dead pointer.
    if (g_mainScene == this) g_mainScene = nullptr;
}

bool MainScene::init() {
    if (!eng::Scene::init()) return false;
    SceneManager::getInstance();   // first use: asks the host to fetch its switches
    SceneManager::getInstance()->addLayer(MainLayer::createLayer());
    scheduleUpdate();
    srand48(static_cast<long>(eng::clock::now()));
    return true;
}

void MainScene::update(float) {}

void MainScene::addLayer(eng::Node* layer) {
    if (!layer) {
        ENG_LOGW("scene", "addLayer: no layer given");
        return;
    }
    layerNames.push_back(layer->getName());
    addChild(layer, 0);
}

void MainScene::removeLayer(eng::Node* layer) {
    if (!layer || layer->getParent() != this) return;
    removeChild(layer, true);
}

void MainScene::removeLayerByName(const std::string& name) {
    // getChildByName gives the first in child order; all layers share z-order 0, so
    // that is the earliest added.
    if (eng::Node* child = getChildByName(name)) removeChild(child, true);
}

void MainScene::removeAllLayer() {
    // From the name list, not the children: a name whose layer already went finds
    // nothing; a name listed twice removes two layers of that name.
    const std::vector<std::string> names = std::move(layerNames);
    layerNames.clear();
    for (const std::string& name : names) removeLayerByName(name);
}
