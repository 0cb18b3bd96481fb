// The first scene: the loading layout with a bar that fills over four seconds of
// frames, then hands over to the root scene. It loads nothing itself (launch has read
// the sheets and levels already), so the bar measures time, not work.
#pragma once

#include "engine/scene/Scene.h"

namespace eng {
class LoadingBar;
}

class LoadScene : public eng::Layer {
public:
    static eng::Scene* createScene();   // a scene holding a new LoadScene
    static LoadScene* create();         // autoreleased; nullptr if init fails

    bool init() override;               // layer init, elapsed 0, the layout, per-frame update
    void update(float dt) override;     // fills the bar; at 4.0 s hands over to MainScene
    void loadPictire();                 // "LoadingLayer.csb" and its bar "loadingBar_load"

    float getElapsed() const { return static_cast<float>(elapsed); }
    eng::LoadingBar* getLoadingBar() const { return loadingBar; }

    static constexpr double kLoadSeconds = 4.0;

    static constexpr const char* kLayoutFile = "LoadingLayer.csb";
    static constexpr double kMarginSeconds = 1e-6;

protected:
    LoadScene() = default;

private:
    double elapsed = 0;                      // seconds of frames; double so 240 frames make 4.0
    eng::LoadingBar* loadingBar = nullptr;   // in the layout this layer owns; null without one
};
