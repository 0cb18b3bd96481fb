#include "game/menus/TianLayer.h"

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/state/DataManager.h"

namespace {

constexpr const char* kLayout = "TianLayer.csb";
constexpr int kTianGift = 3;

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
    eng::Node* root = eng::LayoutReader::load(kLayout);   // the reader logs a broken file
    if (!root) return true;
    addChild(root);
    eng::Node* content = root->getChildByName("Panel_content");
    if (!content) {
        UIUtils::warnOnce("%s: no panel 'Panel_content' under the root", kLayout);
        return true;
    }
    okButton = UIUtils::initButtonRelease(content, "Button_ok", [this](eng::Node*) { close(true); });
    closeButton = UIUtils::initButtonRelease(content, "Button_close", [this](eng::Node*) { close(false); });
    return true;
}

void TianLayer::close(bool claim) {
    if (answered) return;
    answered = true;
    // The grant refreshes the run's HUD; the resume below refreshes it again.
    if (claim) DataManager::getInstance()->grantGift(kTianGift);
    SceneManager* scenes = SceneManager::getInstance();
    scenes->removeLayerByName("TianLayer");   // may take this dialog away
    scenes->recoveryGame();
}
