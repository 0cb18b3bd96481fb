#include "game/run/NewRecordLayer.h"

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/names/Gifts.h"
#include "game/names/LayerNames.h"
#include "game/state/DataManager.h"

namespace {

constexpr const char* kLayout = "NewRecordLayer.csb";

}  // namespace

NewRecordLayer* NewRecordLayer::create() {
    auto* layer = new NewRecordLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

bool NewRecordLayer::init() {
    // The plain layer's initialisation only, not the dialog base's.
    if (!eng::Layer::init()) return false;
    eng::Node* content = UIUtils::addDialogLayout(this, kLayout);
    if (!content) return true;
    okButton = UIUtils::initButtonRelease(content, "Button_ok", [this](eng::Node*) { onOk(); });
    closeButton = UIUtils::initButtonRelease(content, "Button_close", [this](eng::Node*) { onClose(); });
    return true;
}

void NewRecordLayer::onOk() {
    if (answered) return;
    answered = true;
    // Posts GIFT_REVIVE: the run revives the cat and closes this offer a frame later.
    DataManager::getInstance()->grantGift(Gift::kRevive);
}

void NewRecordLayer::onClose() {
    if (answered) return;
    answered = true;
    SceneManager* scenes = SceneManager::getInstance();
    scenes->removeLayerByName(LayerName::kReviveOffer);   // may take this dialog away
    scenes->gameOver();
}
