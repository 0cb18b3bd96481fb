// The gift dialog: one gift with its picture, title and description, claimed at
// once through DataManager::grantGift. Opened on the main menu with gift 6 and at
// death with gift 5 (the revive gift, which may offer a rewarded video). It tells the
// host when it opens and closes; closing leads on by the gift and the switches.
#pragma once

#include "game/app/BaseLayer.h"

namespace eng {
class Button;
class ImageView;
class Layer;
class Node;
}  // namespace eng

class GiftLayer : public BaseLayer {
public:
    static GiftLayer* createLayer(int type);   // autoreleased, named "GiftLayer"

    bool init() override;                 // base init, the pop-in, seed, the touch layer's listener
    void initData() override;             // giftType 1
    void initUI() override;               // "GiftLayer.csb", buttons, images, the touch layer
    void onEnter() override;              // the host's "showGift"
    void onExit() override;               // the host's "closeGift"

    void initGiftStatus(int type);        // fits the dialog to gift `type`
    // Shrinks the dialog away; 0.2 s later it leaves and, if navigate, leads on.
    // Only the first call closes; later ones, and clicks from then on, do nothing.
    void closeLayer(bool navigate);
    void dealButtonClick(eng::Node* sender);

    int getGiftType() const { return giftType; }

protected:
    GiftLayer() = default;

private:
    void afterClose(int type, bool navigate);

    eng::Node* giftPanel = nullptr;        // "panel_gift", the root's direct child (not owned)
    int giftType = 1;
    eng::Button* closeButton = nullptr;    // "btn_close"
    eng::Button* claimButton = nullptr;    // "btn_lingqu"
    eng::Button* videoButton = nullptr;    // "Button_play"
    eng::ImageView* tipImage = nullptr;    // "img_tip"
    eng::ImageView* giftImage = nullptr;   // "img_gift", the part that pops in and out
    eng::ImageView* titleImage = nullptr;  // "img_gift_title"
    eng::ImageView* contentImage = nullptr;  // "img_content"
    eng::Layer* touchLayer = nullptr;      // transparent, full screen, in the gift panel
    bool closing = false;                  // closeLayer has run: the buttons are dead
};
