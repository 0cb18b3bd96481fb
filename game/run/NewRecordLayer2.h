// The result dialog. For now a stand-in so that the gift dialog's revive branch works
// end to end: an empty layer named "NewRecordLayer2" that keeps its form (1 an
// ordinary run, 2 a new best). The result screens replace this file pair.
#pragma once

#include "game/app/BaseLayer.h"

class NewRecordLayer2 : public BaseLayer {
public:
    static NewRecordLayer2* createLayer(int form);   // autoreleased, named "NewRecordLayer2"
    int getForm() const { return form; }

protected:
    NewRecordLayer2() = default;

private:
    int form = 1;
};
