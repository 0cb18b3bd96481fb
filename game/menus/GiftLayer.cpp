#include "game/menus/GiftLayer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/actions/Action.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/MainScene.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/names/Gifts.h"
#include "game/names/LayerNames.h"
#include "game/run/NewRecordLayer2.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/HostBridge.h"
#include "game/state/SoundManager.h"

namespace {

constexpr const char* kLayout = "GiftLayer.csb";

eng::ImageView* imageIn(eng::Node* root, const char* name) {
    return UIUtils::seekWidget<eng::ImageView>(root, name, kLayout, "Image");
}

}  // namespace

GiftLayer* GiftLayer::createLayer(int type) {
    GiftLayer* layer = makeNamed(new GiftLayer(), LayerName::kGift);
    layer->initGiftStatus(type);
    return layer;
}

bool GiftLayer::init() {
    if (!BaseLayer::init()) return false;
    if (giftPanel) UIUtils::showDialog(giftPanel, "img_gift", 0.2f);   // plays once the dialog is on stage
    srand48(static_cast<long>(eng::clock::now()));
    if (touchLayer) {
        // Follows every touch without swallowing: the buttons under it still get theirs.
        eng::TouchListener* listener = eng::TouchListener::create();
        listener->setSwallowTouches(false);
        listener->onTouchBegan = [](eng::Touch*) { return true; };
        listener->onTouchMoved = [](eng::Touch*) {};
        listener->onTouchEnded = [](eng::Touch*) {};
        eng::Director::getInstance().getEventDispatcher().addListener(listener, touchLayer);
    }
    return true;
}

void GiftLayer::initData() { giftType = 1; }

void GiftLayer::initUI() {
    eng::Node* root = eng::LayoutReader::load(kLayout);   // the reader logs a broken file
    if (!root) return;
    addChild(root);
    giftPanel = root->getChildByName("panel_gift");
    if (!giftPanel) {
        UIUtils::warnOnce("%s: no panel 'panel_gift' under the root", kLayout);
        return;
    }
    giftImage = imageIn(root, "img_gift");

    auto click = [this](eng::Node* sender) { dealButtonClick(sender); };
    closeButton = UIUtils::initButtonClick(giftPanel, "btn_close", click);
    claimButton = UIUtils::initButtonClick(giftPanel, "btn_lingqu", click);
    videoButton = UIUtils::initButtonClick(giftPanel, "Button_play", click);

    if (giftImage) {
        giftImage->ignoreContentAdaptWithSize(true);   // the size of its picture
        giftImage->setPositionY(visibleSize.height / 2);
    }

    touchLayer = eng::Layer::create();
    touchLayer->setContentSize(visibleSize);
    giftPanel->addChild(touchLayer, 1);

    titleImage = imageIn(giftPanel, "img_gift_title");
    contentImage = imageIn(giftPanel, "img_content");
    tipImage = imageIn(giftPanel, "img_tip");
    if (titleImage) titleImage->ignoreContentAdaptWithSize(true);
    if (contentImage) contentImage->ignoreContentAdaptWithSize(true);
}

void GiftLayer::initGiftStatus(int type) {
    giftType = type;
    GameManager* game = GameManager::getInstance();
    if (game->hostSwitch == 1 && (game->selfSwitch == 0 || type == Gift::kRevive)) game->showInstl();

    char name[48];
    std::snprintf(name, sizeof name, "img_gift_title_%d.png", type);
    if (titleImage) titleImage->loadTexture(name);
    std::snprintf(name, sizeof name, "img_gift_content_%d.png", type);
    if (contentImage) contentImage->loadTexture(name);
    if (type == Gift::kRevive && tipImage) tipImage->loadTexture("img/tip_2.png");
    if (type == Gift::kRevive && game->selfSwitch == 1) {
        if (auto* play = UIUtils::seekWidget<eng::Button>(giftPanel, "Button_play", kLayout, "Button")) {
            play->setVisible(true);
            play->setTouchEnabled(true);
        }
    }
}

void GiftLayer::onEnter() {
    BaseLayer::onEnter();
    HostBridge::get().call("showGift");
}

void GiftLayer::onExit() {
    HostBridge::get().call("closeGift");
    BaseLayer::onExit();
}

void GiftLayer::dealButtonClick(eng::Node* sender) {
    // The buttons shrink with the dialog but stay under the finger for a moment: a
    // second tap must not grant the gift again, nor after the player closed.
    if (closing) return;
    SoundManager::getInstance()->playBtnClickAudio();
    const std::string& name = sender->getName();
    if (name == "btn_close") {
        closeLayer(true);
    } else if (name == "btn_lingqu") {
        // The grant closes this dialog itself (through SceneManager::closeGiftLayer).
        DataManager::getInstance()->grantGift(giftType);
    } else if (name == "Button_play") {
        HostBridge::get().call("playVideo");   // what follows the video is the host's
    }
}

void GiftLayer::closeLayer(bool navigate) {
    if (closing) return;
    closing = true;
    if (giftPanel) UIUtils::hideDialog(giftPanel, "img_gift", 0.2f);
    const int type = giftType;
    runAction(eng::Sequence::create({
        eng::DelayTime::create(0.2f),
        eng::CallFunc::create([this, type, navigate] { afterClose(type, navigate); }),
    }));
}

void GiftLayer::afterClose(int type, bool navigate) {
    // Removing the dialog ends this action and may destroy the layer: only the
    // captured values and the singletons are used after it.
    eng::RefPtr<GiftLayer> keep(this);
    SceneManager* scenes = SceneManager::getInstance();
    scenes->removeLayerByName(LayerName::kGift);
    scenes->closeOneTipsGiftLayer();
    if (!navigate) return;
    GameManager* game = GameManager::getInstance();
    if (type == Gift::kRevive) {
        if (game->selfSwitch != 1) {
            scenes->gameOver();
        } else {
            scenes->addDialog(NewRecordLayer2::createLayer(game->newRecordFlag ? 2 : 1));
        }
        return;
    }
    // Over the shop the run stays paused; the shop resumes it when it closes.
    MainScene* scene = MainScene::g_mainScene;
    if (!scene || !scene->getChildByName(LayerName::kShop)) scenes->recoveryGame();
}
