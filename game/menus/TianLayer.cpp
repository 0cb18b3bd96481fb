#include "game/menus/TianLayer.h"

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/names/Gifts.h"
#include "game/names/LayerNames.h"
#include "game/state/DataManager.h"

namespace {

constexpr const char* kLayout = "TianLayer.csb";

}  // namespace

TianLayer* TianLayer::create() {
    auto* layer = new TianLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

bool TianLayer::init() {
    // The plain layer's initialisation only, not the dialog base's.
    if (!eng::Layer::init()) return false;
    eng::Node* content = UIUtils::addDialogLayout(this, kLayout);
    if (!content) return true;
    okButton = UIUtils::initButtonRelease(content, "Button_ok", [this](eng::Node*) { close(true); });
    closeButton = UIUtils::initButtonRelease(content, "Button_close", [this](eng::Node*) { close(false); });
    return true;
}

void TianLayer::close(bool claim) {
    if (answered) return;
    answered = true;
    // The grant refreshes the run's HUD; the resume below refreshes it again.
    if (claim) DataManager::getInstance()->grantGift(Gift::kTian);
    SceneManager* scenes = SceneManager::getInstance();
    scenes->removeLayerByName(LayerName::kTian);   // may take this dialog away
    scenes->recoveryGame();
}
