// The result dialog that ends a run that was not revived: the run's score, the best
// score, and two ways on: "Button_continue" starts a new run (it replaces everything,
// this dialog and the old run included) and "Button_lottery" opens the tip dialog of
// ad panel 1 over it. "Button_online" does nothing. Both scores are read once, when
// the dialog is made; each time one is made the host is asked for an interstitial.
//
// Form 1 is an ordinary run; form 2 a new best: the title "text_new.png" and confetti
// ("sui.plist" with "sui.png" cut to 120 x 120) falling from the top centre. Any other
// form shows as form 1.
//
// It runs only the plain layer's initialisation: no base touch listener, no
// initData/initUI; it has no close button and no back key of its own.
#pragma once

#include "game/app/BaseLayer.h"
#include "game/names/LayerNames.h"

namespace eng {
class AtlasLabel;
class Button;
class ImageView;
}  // namespace eng

class NewRecordLayer2 : public BaseLayer {
public:
    static NewRecordLayer2* create();                // autoreleased, named "NewRecordLayer2"
    static NewRecordLayer2* createLayer(int form);   // create(), then initLayer(form)

    bool init() override;   // seed, "NewRecordLayer2.csb", the scores, the pulse, handlers, interstitial
    void initLayer(int form);

    int getForm() const { return form; }

protected:
    NewRecordLayer2() { setName(LayerName::kResult); }

private:
    void dealRelease(eng::Node* sender);

    eng::Button* continueButton = nullptr;    // "Button_continue"
    eng::Button* onlineButton = nullptr;      // "Button_online"
    eng::Button* lotteryButton = nullptr;     // "Button_lottery"
    eng::AtlasLabel* recordLabel = nullptr;   // "AtlasLabel_record"
    eng::AtlasLabel* nowLabel = nullptr;      // "AtlasLabel_now"
    eng::ImageView* titleImage = nullptr;     // "Image_title"
    int form = 1;
};
