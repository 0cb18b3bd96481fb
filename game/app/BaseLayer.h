// The base of every layer and dialog on the root scene: it builds a layer in a fixed
// order (data, then interface, then touch input), keeps the visible screen size for
// layout arithmetic, and declares refush(), through which others ask a layer to
// redraw its numbers.
//
// Touches: each BaseLayer has its own touch listener (scene-graph priority, so upper
// layers hear a touch first) that does not swallow, so a touch reaches every layer
// beneath a dialog unless a touch-enabled widget of the dialog takes it (every dialog's
// layout covers the screen with one, which takes every finger). Each layer is a touch
// group: two of its buttons pressed together act once, the first released.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

class BaseLayer : public eng::Layer {
public:
    static BaseLayer* createLayer();    // autoreleased, named "BaseLayer"
    static eng::Scene* createScene();   // a plain layer in a new scene (not used by navigation)

    // Layer init, visibleSize, initData(), initUI(), then the touch listener.
    bool init() override;

    bool onTouchBegan(eng::Touch* touch) override;   // follows every touch: true
    void onTouchMoved(eng::Touch* touch) override;   // nothing
    void onTouchEnded(eng::Touch* touch) override;   // nothing

    virtual void initUI();          // builds the interface; nothing here
    virtual void initData();        // sets the data fields to their starting values; nothing here
    virtual void refush();          // redraws the numbers shown; nothing here
    virtual void showBlackLayer();  // black overlay that fades out over 0.5 s, then goes

    eng::Size getVisibleSize() const { return visibleSize; }

protected:
    BaseLayer() { setTouchGroup(true); }

    // Factory helper of every subclass: new, init (whatever the result), name, autorelease.
    template <class T>
    static T* makeNamed(T* layer, const char* name) {
        layer->init();
        layer->setName(name);
        layer->autorelease();
        return layer;
    }

    eng::Size visibleSize;          // 540 x 960 with the launch settings
};
