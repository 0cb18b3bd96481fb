// The death dialog: a three-second countdown over the paused run, with two ways back
// into it. "Button_free" revives through the host's ad panel 2 (the tip dialog of
// kind 3); "Button_revive" revives at once (gift 9). Left alone, the countdown ends
// in the result dialog over the paused run, in its new-record form when the run beat
// the best.
//
// The countdown takes 0.56 percent a frame, whatever the frame's length: 179 frames,
// about 3 s at 60 frames a second. The digit 3 of the layout shows for frames 1 to
// 58, "num_2.png" for 59 to 118, "num_1.png" from 119 on.
//
// The host hears "showDead" when the dialog is made and "closeDead" when it goes.
// It runs only the plain layer's initialisation: no base touch listener, no
// initData/initUI.
#pragma once

#include "game/app/BaseLayer.h"

namespace eng {
class Button;
class ImageView;
class LoadingBar;
}  // namespace eng

class DeadLayer : public BaseLayer {
public:
    static DeadLayer* create();    // autoreleased, named "DeadLayer"

    bool init() override;          // "DeadLayer.csb", the free button's pulse, handlers, countdown
    void update(float dt) override;   // one step of the countdown

    float getCountdown() const { return countdown; }

protected:
    DeadLayer();                   // the host's "showDead"
    ~DeadLayer() override;         // the host's "closeDead"

private:
    void onRevive();
    void onFree();
    void countdownOver();

    eng::Button* reviveButton = nullptr;     // "Button_revive"
    eng::Button* freeButton = nullptr;       // "Button_free"
    eng::LoadingBar* countBar = nullptr;     // "LoadingBar_count"
    eng::ImageView* countImage = nullptr;    // "Image_count"
    float countdown = 100;                   // percent left
    // Each way back is taken once: a second tap before the run closes this dialog
    // must not grant again or open a second ad.
    bool freeAsked = false;
    bool reviving = false;
};
