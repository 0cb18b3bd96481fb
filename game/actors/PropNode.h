// One slot of the HUD column that shows the props in effect: the prop's picture and a
// bar that empties over its five seconds. When the bar is empty the slot ends the
// prop: it tells the run to close the gap in the column and to cancel the prop's
// effect, and slides out of view. The run owns three slots for the whole run, hands a
// free one to each prop that starts, refills one when its prop is started again and
// ends one early when another prop cancels it.
//
// Rows, in the HUD panel's coordinates: row i at y 890 − 130 i (890, 760, 630); a shown
// slot sits at x 135, entering and leaving at x −120. The run's pause pauses each
// slot's update and actions, which freezes its timer and any slide.
#pragma once

#include "engine/scene/Node.h"

namespace eng {
class ImageView;
class LoadingBar;
}  // namespace eng

class PropNode : public eng::Node {
public:
    static PropNode* create();       // autoreleased: it survives only when adopted; nullptr if init fails
    static PropNode* createNode();   // create(), out of view at (−200, 890)

    bool init() override;            // the node's own, then initData(), then initUI()
    void initData();                 // free: prop 0, row −1
    void initUI();                   // "PropNode.csb" with "img_prop", "img_prop_name", "loadingBar_prop"

    void initItemStatus(int propId, int posIndex);   // shows a prop that has just started, in a row
    void fullTime();                 // the prop started again: its full five seconds from now
    void update(float dt) override;  // the timer; the prop ends when it runs out
    void removeProp();               // ends the prop: frees the slot, then the run's gap and effect
    void moveUp(int newIndex);       // to a higher row in 0.2 s

    virtual int getPropId() const { return propId; }
    virtual void setPropId(int id) { propId = id; }
    virtual int getPosIndex() const { return posIndex; }
    virtual void setPosIndex(int index) { posIndex = index; }
    float getRemainingTime() const { return remainingTime; }

    const char* getKind() const override { return "PropSlot"; }

    static float rowY(int row) { return 890.0f - 130.0f * static_cast<float>(row); }

protected:
    PropNode() = default;

private:
    int propId = 0;
    int posIndex = -1;
    float fullTimeSeconds = 5.0f;
    float remainingTime = 0;
    eng::ImageView* imgProp = nullptr;         // in the slot's layout
    eng::LoadingBar* loadingBarProp = nullptr;
    eng::ImageView* imgPropName = nullptr;
};
