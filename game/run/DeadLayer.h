// Stand-in for the death dialog (3 s countdown, a revive through ad panel 2, an instant revive), so that the run's
// death and pop-up paths can open it by name; the dialog itself replaces this pair.
#pragma once

#include "game/app/BaseLayer.h"

class DeadLayer : public BaseLayer {
public:
    static DeadLayer* create() { return makeNamed(new DeadLayer(), "DeadLayer"); }

protected:
    DeadLayer() = default;
};
