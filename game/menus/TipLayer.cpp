#include "game/menus/TipLayer.h"

#include "engine/base/Log.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/names/LayerNames.h"
#include "game/names/Notifications.h"
#include "game/state/GameManager.h"
#include "game/state/HostBridge.h"
#include "game/state/Strings.h"

namespace {

constexpr const char* kLayout = "TipLayer.csb";
constexpr const char* kDelayClose = "DelayClose";

void show(eng::ImageView* image) {
    if (image) image->setVisible(true);
}

}  // namespace

TipLayer* TipLayer::createLayer(int kind, int value) {
    TipLayer* layer = makeNamed(new TipLayer(), LayerName::kTip);
    layer->tipKind = kind;
    layer->initLayer(kind, value);
    return layer;
}

bool TipLayer::init() {
    // The plain layer's initialisation only, not the dialog base's.
    if (!eng::Layer::init()) return false;
    eng::Node* content = UIUtils::addDialogLayout(this, kLayout);
    if (!content) return true;
    closeButton = UIUtils::initButtonRelease(content, "Button_close", [this](eng::Node*) { onClose(); });
    okButton = UIUtils::initButtonRelease(content, "Button_ok", [this](eng::Node*) { onOk(); });
    textImage1 = UIUtils::seekWidget<eng::ImageView>(content, "Image_text_1", kLayout, "Image");
    textImage2 = UIUtils::seekWidget<eng::ImageView>(content, "Image_text_2", kLayout, "Image");
    textImage3 = UIUtils::seekWidget<eng::ImageView>(content, "Image_text_3", kLayout, "Image");
    coinLabel = UIUtils::seekWidget<eng::AtlasLabel>(content, "AtlasLabel_gold", kLayout, "AtlasLabel");
    return true;
}

void TipLayer::initLayer(int kind, int value) {
    switch (kind) {
        case kAd1:
            show(textImage1);
            HostBridge::get().call("showAd_1");
            break;
        case kReward:
            show(textImage2);
            if (coinLabel) coinLabel->setString(toString(value));
            break;
        case kAd2:
            show(textImage3);
            HostBridge::get().call("showAd_2");
            break;
        default:
            // No caller opens one; its buttons just close it, so it can't trap the player.
            ENG_LOGW("ui", "TipLayer: no tip of kind %d; it shows no text", kind);
            break;
    }
}

void TipLayer::onEnter() {
    BaseLayer::onEnter();
    eng::NotificationCenter::getInstance().addObserver(this, Notification::kDelayClose, [this](eng::Ref* sender) {
        callClose(sender);
    });
}

void TipLayer::onExit() {
    eng::NotificationCenter::getInstance().removeAllObservers(this);
    BaseLayer::onExit();
}

void TipLayer::onOk() {
    if (tipKind == kAd1 || tipKind == kAd2) {
        GameManager::getInstance()->showInstl();   // the dialog stays
    } else {
        SceneManager::getInstance()->removeLayerByName(LayerName::kTip);
    }
}

void TipLayer::onClose() {
    if (tipKind == kAd2) {
        // The player declined the revive: the run ends and the main menu replaces it.
        SceneManager::getInstance()->gameOver();
    } else {
        SceneManager::getInstance()->removeLayerByName(LayerName::kTip);
    }
}

void TipLayer::callClose(eng::Ref*) {
    // The report is ad panel 1's. The death dialog's tip waits for ad panel 2's answer
    // (a revive or the end of the run) or for its own close button: closed now, it would
    // leave the death dialog with its countdown stopped and its free revive spent.
    if (tipKind == kAd2) {
        ENG_LOGI("ui", "TipLayer: the host reported ad panel 1 closed while the tip waits on ad panel 2; it stays");
        return;
    }
    // The host reports from inside its callback; the scene changes from the scheduler.
    schedule([this](float dt) { DelayClose(dt); }, kDelayClose);
}

void TipLayer::DelayClose(float) {
    unschedule(kDelayClose);
    // The removal below may take this dialog away: only the singletons after it.
    eng::RefPtr<TipLayer> keep(this);
    SceneManager* scenes = SceneManager::getInstance();
    scenes->removeLayerByName(LayerName::kTip);
    GameManager* game = GameManager::getInstance();
    if (game->closeAd1Flag == 1) scenes->addDialog(TipLayer::createLayer(kReward, game->rewardNum));
}
