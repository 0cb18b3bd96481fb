// The tian pop-up that interrupts some runs with gift 3 (1200 coins): "Button_ok"
// claims it, "Button_close" declines; either closes the dialog and resumes the run.
//
// It runs only the plain layer's initialisation: no base touch listener, no
// initData/initUI.
#pragma once

#include "game/app/BaseLayer.h"
#include "game/names/LayerNames.h"

namespace eng {
class Button;
}

class TianLayer : public BaseLayer {
public:
    static TianLayer* create();   // autoreleased, named "TianLayer"

    bool init() override;         // "TianLayer.csb" and the two button handlers

protected:
    TianLayer() { setName(LayerName::kTian); }

private:
    void close(bool claim);

    eng::Button* okButton = nullptr;      // "Button_ok"
    eng::Button* closeButton = nullptr;   // "Button_close"
    // Once answered the dialog is going: two fingers released on "Button_ok" in one
    // frame claim the gift once.
    bool answered = false;
};
