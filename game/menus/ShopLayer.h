// Stand-in for the shop (mode 1 before a run, mode 2 during one), so that the run can
// open it by name; the shop itself replaces this pair.
#pragma once

#include "game/app/BaseLayer.h"

class ShopLayer : public BaseLayer {
public:
    static ShopLayer* createLayer(int mode) {
        ShopLayer* shop = makeNamed(new ShopLayer(), "ShopLayer");
        shop->shopMode = mode;
        return shop;
    }
    int getShopMode() const { return shopMode; }

protected:
    ShopLayer() = default;
    int shopMode = 1;
};
