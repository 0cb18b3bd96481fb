// The shop, a dialog over a paused run. Two tabs: props, where each of the four props
// costs 200 coins (too few coins: the host's "showTip"), and gift packs 1 to 4,
// granted at once on a release over the button. It shows the coins, following every
// trade, grant and rewarded video, and the best score, read once.
//
// Mode 1, the pre-run shop: "btn_start" starts the run, "btn_close" goes back to the
// main menu. Mode 2, the in-run shop: the start and lottery buttons, the best score
// and the background are hidden, and "btn_close" resumes the run. "Button_lottery"
// opens the tip dialog of ad panel 1 over the shop.
//
// A trade is one change of the store (DataManager::exchangeDaoju): coins and the prop
// are written together or not at all. Once the shop has begun to go (start, close) no
// button acts again.
#pragma once

#include "engine/ui/Widget.h"
#include "game/app/BaseLayer.h"

namespace eng {
class AtlasLabel;
class Button;
class ImageView;
class Node;
}  // namespace eng

class ShopLayer : public BaseLayer {
public:
    static ShopLayer* createLayer(int mode);   // autoreleased, named "ShopLayer"

    void initUI() override;        // "ShopLayer.csb", buttons, labels, the coin icon, the pulse
    void refush() override;        // the coin label from the current coins
    void onEnter() override;       // observes "VIDEO_DONE" (and "DELAY_CLOSE", see the .cpp)
    void onExit() override;        // drops this layer's observers

    void initLayer(int mode);      // mode 1 shows, mode 2 hides the start, lottery, record, background
    void videoDone(eng::Ref* sender);
    void dealButtonClick(eng::Node* sender);
    void dealButtonTouch(eng::Node* sender, eng::TouchEventType type);

    int getShopMode() const { return shopMode; }

protected:
    ShopLayer() = default;

private:
    void buyProp(int id);
    void leave();                  // the run resumes and the shop goes

    eng::Node* propPanel = nullptr;          // "panel_prop"
    eng::Node* packPanel = nullptr;          // "panel_item"
    eng::Button* startButton = nullptr;      // "btn_start"
    eng::Button* propTab = nullptr;          // "btn_prop"
    eng::Button* packTab = nullptr;          // "btn_item"
    eng::Button* lotteryButton = nullptr;    // "Button_lottery"
    eng::AtlasLabel* coinLabel = nullptr;    // "atlasLabel_coin"
    eng::AtlasLabel* recordLabel = nullptr;  // "AtlasLabel_record"
    eng::ImageView* recordImage = nullptr;   // "Image_record"
    eng::ImageView* backgroundImage = nullptr;   // "Image_bg"
    int shopMode = 1;
    bool leaving = false;                    // start or close was pressed: the shop is going
    bool unusable = false;                   // its layout could not be shown: it steps aside
};
