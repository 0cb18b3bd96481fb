#include "game/run/DeadLayer.h"

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/menus/TipLayer.h"
#include "game/names/Gifts.h"
#include "game/names/LayerNames.h"
#include "game/run/NewRecordLayer2.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/HostBridge.h"

namespace {

constexpr const char* kLayout = "DeadLayer.csb";
constexpr float kStepPercent = 0.56f;          // per frame: 179 frames from 100 to 0
constexpr float kDigitTwoFrom = 67.2f;         // at or below: "num_2.png"
constexpr float kDigitOneBelow = 33.6f;        // below: "num_1.png"

}  // namespace

DeadLayer::DeadLayer() {
    setName(LayerName::kDead);
    HostBridge::get().call("showDead");
}

DeadLayer::~DeadLayer() { HostBridge::get().call("closeDead"); }

DeadLayer* DeadLayer::create() {
    auto* layer = new DeadLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

bool DeadLayer::init() {
    // The plain layer's initialisation only, not the dialog base's.
    if (!eng::Layer::init()) return false;
    // The countdown runs whatever the layout holds: a broken layout still ends in
    // the result dialog.
    scheduleUpdate();
    eng::Node* content = UIUtils::addDialogLayout(this, kLayout);
    if (!content) return true;
    reviveButton = UIUtils::initButtonRelease(content, "Button_revive", [this](eng::Node*) { onRevive(); });
    freeButton = UIUtils::initButtonRelease(content, "Button_free", [this](eng::Node*) { onFree(); });
    countBar = UIUtils::seekWidget<eng::LoadingBar>(content, "LoadingBar_count", kLayout, "LoadingBar");
    countImage = UIUtils::seekWidget<eng::ImageView>(content, "Image_count", kLayout, "Image");
    if (freeButton) UIUtils::showPulseAction(freeButton);
    return true;
}

void DeadLayer::update(float) {
    // One step per frame, not per second: a slow frame does not shorten the count.
    countdown -= kStepPercent;
    if (countBar) countBar->setPercent(countdown);
    if (countImage) {
        if (countdown >= kDigitOneBelow && countdown <= kDigitTwoFrom) {
            countImage->loadTexture("num_2.png");
        } else if (countdown < kDigitOneBelow) {
            countImage->loadTexture("num_1.png");
        }
    }
    if (countdown <= 0) countdownOver();
}

void DeadLayer::countdownOver() {
    unscheduleUpdate();
    const int form = GameManager::getInstance()->newRecordFlag ? 2 : 1;
    // Closing takes this dialog away: only the singletons and `form` after it.
    eng::RefPtr<DeadLayer> keep(this);
    SceneManager* scenes = SceneManager::getInstance();
    scenes->removeLayerByName(LayerName::kDead);
    scenes->addDialog(NewRecordLayer2::createLayer(form));   // over the paused run
}

void DeadLayer::onRevive() {
    if (reviving) return;
    reviving = true;
    // Posts GIFT_REVIVE: a frame later the run closes this dialog and revives the cat.
    DataManager::getInstance()->grantGift(Gift::kInstantRevive);
    unscheduleUpdate();
}

void DeadLayer::onFree() {
    if (reviving || freeAsked) return;
    freeAsked = true;
    unscheduleUpdate();
    // The host shows ad panel 2 and answers with a revive or the end of the run.
    SceneManager::getInstance()->addDialog(TipLayer::createLayer(TipLayer::kAd2, 0));
}
