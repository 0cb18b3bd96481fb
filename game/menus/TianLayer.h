// Stand-in for the tian pop-up that offers gift 3 during a run, so that the run's
// death and pop-up paths can open it by name; the dialog itself replaces this pair.
#pragma once

#include "game/app/BaseLayer.h"

class TianLayer : public BaseLayer {
public:
    static TianLayer* create() { return makeNamed(new TianLayer(), "TianLayer"); }

protected:
    TianLayer() = default;
};
