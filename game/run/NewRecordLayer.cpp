#include "game/run/NewRecordLayer.h"

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/state/DataManager.h"

namespace {

constexpr const char* kLayout = "NewRecordLayer.csb";
constexpr int kReviveGift = 5;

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
    eng::Node* root = eng::LayoutReader::load(kLayout);   // the reader logs a broken file
    if (!root) return true;
    addChild(root);
    eng::Node* content = root->getChildByName("Panel_content");
    if (!content) {
        UIUtils::warnOnce("%s: no panel 'Panel_content' under the root", kLayout);
        return true;
    }
    okButton = UIUtils::initButtonRelease(content, "Button_ok", [this](eng::Node*) { onOk(); });
    closeButton = UIUtils::initButtonRelease(content, "Button_close", [this](eng::Node*) { onClose(); });
    return true;
}

void NewRecordLayer::onOk() {
    if (answered) return;
    answered = true;
    // Posts GIFT_REVIVE: the run revives the cat and closes this offer a frame later.
    DataManager::getInstance()->grantGift(kReviveGift);
}

void NewRecordLayer::onClose() {
    if (answered) return;
    answered = true;
    SceneManager* scenes = SceneManager::getInstance();
    scenes->removeLayerByName("NewRecordLayer");   // may take this dialog away
    scenes->gameOver();
}
