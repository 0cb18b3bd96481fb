// The revive offer, shown at death while the host switch is 0 (five a day at most):
// "Button_ok" takes gift 5 (three windmills and a revive: a frame later the run
// closes this offer and the cat dashes on); "Button_close" declines, and the main
// menu replaces the run.
//
// It runs only the plain layer's initialisation: no base touch listener, no
// initData/initUI.
#pragma once

#include "game/app/BaseLayer.h"
#include "game/names/LayerNames.h"

namespace eng {
class Button;
}

class NewRecordLayer : public BaseLayer {
public:
    static NewRecordLayer* create();   // autoreleased, named "NewRecordLayer"

    bool init() override;              // "NewRecordLayer.csb" and the two button handlers

protected:
    NewRecordLayer() { setName(LayerName::kReviveOffer); }

private:
    void onOk();
    void onClose();

    eng::Button* okButton = nullptr;      // "Button_ok"
    eng::Button* closeButton = nullptr;   // "Button_close"
    // The offer is answered once: the gift stays on screen until the run closes it a
    // frame later, and a second tap must not grant it again (nor decline it after).
    bool answered = false;
};
