// Stand-in for the revive offer after a death while the host switch is 0, so that the run's
// death and pop-up paths can open it by name; the dialog itself replaces this pair.
#pragma once

#include "game/app/BaseLayer.h"

class NewRecordLayer : public BaseLayer {
public:
    static NewRecordLayer* create() { return makeNamed(new NewRecordLayer(), "NewRecordLayer"); }

protected:
    NewRecordLayer() = default;
};
