// The once-a-day notice on the main menu: first a notice; after "Button_know" an
// offer of gift 6 (two of each prop) that the player claims ("Button_ok") or declines
// ("Button_close", which asks for an interstitial). Either closes the dialog.
//
// It runs only the plain layer's initialisation: no base touch listener, no
// initData/initUI, and visibleSize stays 0 x 0.
#pragma once

#include "game/app/BaseLayer.h"
#include "game/names/LayerNames.h"

namespace eng {
class Button;
class ImageView;
class Text;
}  // namespace eng

class NoticeLayer : public BaseLayer {
public:
    static NoticeLayer* create();   // autoreleased, named "NoticeLayer"

    bool init() override;           // "NoticeLayer.csb" and the three button handlers

protected:
    NoticeLayer() { setName(LayerName::kNotice); }

private:
    void showGiftOffer();

    eng::Button* knowButton = nullptr;     // "Button_know"
    eng::Button* okButton = nullptr;       // "Button_ok"
    eng::ImageView* giftImage = nullptr;   // "Image_gift"
    eng::ImageView* noticeImage = nullptr; // "Image_notice"
    eng::Button* closeButton = nullptr;    // "Button_close"
    eng::Text* tipText = nullptr;          // "Text_tip"
};
