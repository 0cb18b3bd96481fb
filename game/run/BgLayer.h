// The backdrop of the run: two layers of endlessly repeating pictures sliding down
// behind the track, the front one ("m1_bk2.png") at 80 units per second and the back
// one ("m1_bk.png") at half that, for depth. It does not follow the run's speed. The
// run's layer drives it from its own per-frame step, so it stands still whenever the
// run is paused or over.
//
// Each layer is a column of two tiles, one screen (960) high each, anchored at their
// lower-left corners at x 0; tile k starts at y k × 960 − 200. A tile that lies wholly
// below the screen moves up by two tiles, on top of the other one.
#pragma once

#include "engine/scene/Node.h"

namespace eng {
class Sprite;
}

class BgLayer : public eng::Node {
public:
    static BgLayer* createBgLayer();   // autoreleased; the run adds it as its rearmost child

    void initBgLayer();                // speed 80 and the four tiles
    void update(float dt) override;    // one frame of sliding (called by the run, not scheduled)
    void setSpeed(float s) { speed = s; }
    float getSpeed() const { return speed; }
    eng::Sprite* getFrontTile(int k) const { return front[k]; }
    eng::Sprite* getBackTile(int k) const { return back[k]; }

    const char* getKind() const override { return "Background"; }

protected:
    BgLayer() = default;

private:
    eng::Sprite* front[2] = {nullptr, nullptr};   // "m1_bk2.png", z 2
    eng::Sprite* back[2] = {nullptr, nullptr};    // "m1_bk.png", z 1
    float speed = 0;
};
