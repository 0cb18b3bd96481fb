// Scene: the root of a tree that the Director runs. Layer: a full-screen node that
// can follow touches and keys through virtual handlers. LayerColor: a filled layer.
#pragma once

#include "engine/input/Input.h"
#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;       // content size = the visible size
    const char* getKind() const override { return "Scene"; }
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;       // content size = the visible size, anchor (0, 0)

    // Virtual touch handlers, for subclasses that install a listener calling them.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

    // Enabling the keypad installs a keyboard listener (scene-graph priority) that
    // routes key releases to onKeyReleased. Idempotent.
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const;
    virtual void onKeyReleased(KeyCode code);

    const char* getKind() const override { return "Layer"; }

private:
    RefPtr<KeyboardListener> keypadListener_;   // also registered with the dispatcher while enabled
};

// Fills its content rectangle with its colour; the colour's alpha is the node's opacity.
class LayerColor : public Layer {
public:
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);
    bool initWithColor(Color4B color, float width, float height);
    void draw(Renderer& r, const DrawState& self) override;
    const char* getKind() const override { return "LayerColor"; }
};

}  // namespace eng
