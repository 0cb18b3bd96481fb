// The tip dialog that goes with the host's ads, in three kinds:
//   1  with ad panel 1 (the lottery buttons of the shop and of the result dialog):
//      asks the host for "showAd_1" as it opens;
//   2  the reward tip: the coins the host has just granted, in "AtlasLabel_gold";
//   3  with ad panel 2 (the death dialog's free revive): asks for "showAd_2".
// "Button_ok" asks for an interstitial and keeps kinds 1 and 3 open, and closes kind 2;
// "Button_close" closes kinds 1 and 2, and ends the run in kind 3.
//
// The host's report that ad 1 has closed (callCloseAd1, "DELAY_CLOSE") closes the tip
// dialog one frame later, from its own per-frame timer, and with closeAd1Flag 1 opens
// the reward tip with rewardNum. A kind-2 dialog hears that report too: it closes and
// a fresh reward tip opens. A kind-3 dialog does not: it belongs to the death dialog,
// whose way on is ad panel 2's answer (revive, callCloseAd2) or this tip's close.
//
// It runs only the plain layer's initialisation: no base touch listener, no
// initData/initUI, and visibleSize stays 0 x 0.
#pragma once

#include "game/app/BaseLayer.h"
#include "game/names/LayerNames.h"

namespace eng {
class AtlasLabel;
class Button;
class ImageView;
}  // namespace eng

class TipLayer : public BaseLayer {
public:
    // The three kinds (their numbers are what the shop, the death dialog and the result dialog pass).
    static constexpr int kAd1 = 1, kReward = 2, kAd2 = 3;

    static TipLayer* createLayer(int kind, int value);   // autoreleased, named "TipLayer"

    bool init() override;            // "TipLayer.csb" and the two button handlers
    void onEnter() override;         // observes "DELAY_CLOSE"
    void onExit() override;          // drops this dialog's observers

    void initLayer(int kind, int value);   // the kind's text image and host call
    void callClose(eng::Ref* sender);      // "DELAY_CLOSE": the close waits for the next frame
    void DelayClose(float dt);             // the close itself, once

    int getTipKind() const { return tipKind; }

protected:
    TipLayer() { setName(LayerName::kTip); }

private:
    void onOk();
    void onClose();

    eng::Button* closeButton = nullptr;      // "Button_close"
    eng::Button* okButton = nullptr;         // "Button_ok"
    eng::ImageView* textImage1 = nullptr;    // "Image_text_1"
    eng::ImageView* textImage2 = nullptr;    // "Image_text_2"
    eng::ImageView* textImage3 = nullptr;    // "Image_text_3"
    eng::AtlasLabel* coinLabel = nullptr;    // "AtlasLabel_gold"
    int tipKind = 0;
};
