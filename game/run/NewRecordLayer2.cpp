#include "game/run/NewRecordLayer2.h"

NewRecordLayer2* NewRecordLayer2::createLayer(int form) {
    NewRecordLayer2* layer = makeNamed(new NewRecordLayer2(), "NewRecordLayer2");
    layer->form = form;
    return layer;
}
