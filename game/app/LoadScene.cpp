#include "game/app/LoadScene.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "game/app/MainScene.h"
#include "game/app/UIUtils.h"

eng::Scene* LoadScene::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (LoadScene* layer = LoadScene::create()) scene->addChild(layer);
    return scene;
}

LoadScene* LoadScene::create() {
    auto* layer = new LoadScene();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LoadScene::init() {
    if (!eng::Layer::init()) return false;
    elapsed = 0;
    loadPictire();
    scheduleUpdate();
    return true;
}

void LoadScene::loadPictire() {
    eng::Node* layout = eng::LayoutReader::load(kLayoutFile);   // the reader logs a broken file
    if (!layout) return;
    addChild(layout);
    loadingBar = dynamic_cast<eng::LoadingBar*>(UIUtils::seekNodeByName(layout, "loadingBar_load"));
    if (!loadingBar) ENG_LOGW("ui", "LoadingLayer.csb: no LoadingBar 'loadingBar_load'; the bar stays as it is");
}

void LoadScene::update(float dt) {
    elapsed += dt;
    // Summed in float, 240 frames of 1/60 s fall short of 4.0 and the hand-over would
    // slip a frame; summed in double with a 1 us margin (as the engine's timers do)
    // the 240th frame hands over.
    if (elapsed + kMarginSeconds < kLoadSeconds) {
        if (loadingBar) loadingBar->setPercent(static_cast<float>(elapsed / kLoadSeconds * 100.0));
        return;
    }
    // The first frame that reaches 4.0 s shows exactly 100 and hands over in that frame.
    if (loadingBar) loadingBar->setPercent(100.0f);
    unscheduleUpdate();
    eng::Director::getInstance().replaceScene(MainScene::createScene());
}
