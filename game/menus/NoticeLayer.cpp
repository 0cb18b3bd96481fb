#include "game/menus/NoticeLayer.h"

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "game/app/SceneManager.h"
#include "game/app/UIUtils.h"
#include "game/names/Gifts.h"
#include "game/names/LayerNames.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"

namespace {

constexpr const char* kLayout = "NoticeLayer.csb";

// Acts on the touch released over the button only; no click sound.
eng::TouchEventCallback onRelease(std::function<void()> act) {
    return [act = std::move(act)](eng::Node*, eng::TouchEventType type) {
        if (type == eng::TouchEventType::Ended) act();
    };
}

void setShown(eng::Widget* widget, bool shown) {
    if (widget) widget->setVisible(shown);
}

}  // namespace

NoticeLayer* NoticeLayer::create() {
    auto* layer = new NoticeLayer();
    layer->init();
    layer->autorelease();
    return layer;
}

bool NoticeLayer::init() {
    // The plain layer's initialisation only, not the dialog base's.
    if (!eng::Layer::init()) return false;
    eng::Node* content = UIUtils::addDialogLayout(this, kLayout);
    if (!content) return true;
    // visibleSize is 0 x 0 here (no base init): the panel goes to x 0, where the
    // layout has it, covering the screen.
    content->setPositionX(visibleSize.width / 2);

    knowButton = UIUtils::seekWidget<eng::Button>(content, "Button_know", kLayout, "Button");
    okButton = UIUtils::seekWidget<eng::Button>(content, "Button_ok", kLayout, "Button");
    giftImage = UIUtils::seekWidget<eng::ImageView>(content, "Image_gift", kLayout, "Image");
    noticeImage = UIUtils::seekWidget<eng::ImageView>(content, "Image_notice", kLayout, "Image");
    closeButton = UIUtils::seekWidget<eng::Button>(content, "Button_close", kLayout, "Button");
    tipText = UIUtils::seekWidget<eng::Text>(content, "Text_tip", kLayout, "Text");

    if (knowButton) knowButton->addTouchEventListener(onRelease([this] { showGiftOffer(); }));
    if (okButton) {
        okButton->addTouchEventListener(onRelease([] {
            DataManager::getInstance()->grantGift(Gift::kMenu);
            SceneManager::getInstance()->removeLayerByName(LayerName::kNotice);
        }));
    }
    if (closeButton) {
        closeButton->addTouchEventListener(onRelease([] {
            SceneManager::getInstance()->removeLayerByName(LayerName::kNotice);
            GameManager::getInstance()->showInstl();
        }));
    }
    return true;
}

void NoticeLayer::showGiftOffer() {
    setShown(noticeImage, false);
    setShown(giftImage, true);
    if (knowButton) {
        knowButton->setVisible(false);
        knowButton->setTouchEnabled(false);
    }
    for (eng::Button* button : {okButton, closeButton}) {
        if (!button) continue;
        button->setVisible(true);
        button->setTouchEnabled(true);
    }
    setShown(tipText, true);
}
