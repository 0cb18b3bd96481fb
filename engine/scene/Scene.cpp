/*
 * Provides the containers a screen is built from: a scene and a layer sized to the visible area,
 * and a layer filled with one colour. A layer can also receive key releases through a listener
 * that it keeps and registers with the dispatcher under its own node. The colour layer stores its
 * fill in the node's colour and opacity, so fading and tinting reach it through the usual draw
 * state.
 */
#include "engine/scene/Scene.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace eng {

// --- Scene ---

Scene* Scene::create() {
    return initAndAutorelease(new Scene);
}

bool Scene::init() {
    if (!Node::init()) return false;
    // The size is read once, here, so the design resolution has to be set before scenes and layers
    // are created.
    setContentSize(Director::getInstance().getVisibleSize());
    return true;
}

// --- Layer ---

Layer* Layer::create() {
    return initAndAutorelease(new Layer);
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance().getVisibleSize());
    setAnchorPoint(Vec2(0, 0));
    return true;
}

bool Layer::onTouchBegan(Touch*) {
    return false;
}

void Layer::onTouchMoved(Touch*) {}
void Layer::onTouchEnded(Touch*) {}
void Layer::onTouchCancelled(Touch*) {}
void Layer::onKeyReleased(KeyCode) {}

void Layer::setKeypadEnabled(bool enabled) {
    EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
    if (!enabled) {
        // Unregistered before the layer's own reference is dropped, while the pointer is still
        // good.
        if (keypadListener_) dispatcher.removeListener(keypadListener_.get());
        keypadListener_.reset();
        return;
    }
    // Enabling twice must not register a second listener, or each release would be reported twice.
    if (keypadListener_ && keypadListener_->isRegistered()) return;
    // A cleanup of the layer drops its listeners; enabling again installs a new one.
    KeyboardListener* listener = KeyboardListener::create();
    // The listener holds a plain pointer to the layer; registering it under this node lets Node's
    // cleanup and destructor remove it in time.
    listener->onKeyReleased = [this](KeyCode code) { onKeyReleased(code); };
    dispatcher.addListener(listener, this);
    keypadListener_ = listener;
}

bool Layer::isKeypadEnabled() const {
    // Holding a listener is not enough: after a cleanup the pointer is still set but the listener
    // is no longer registered.
    return keypadListener_ && keypadListener_->isRegistered();
}

// --- LayerColor ---

LayerColor* LayerColor::create(Color4B color) {
    const Size size = Director::getInstance().getVisibleSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    LayerColor* layer = new LayerColor;
    if (!layer->initWithColor(color, width, height)) {
        // Gives up the share that new created, which destroys the half-built layer.
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init, which sets the full visible size.
    setContentSize(Size(width, height));
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& r, const DrawState& self) {
    const Size size = getContentSize();
    // Adding 0.5 makes the cast round to nearest: opacity 0.5 gives 128. Full opacity gives 255.5,
    // which is capped at 255.
    const float alpha = self.opacity * 255.0f + 0.5f;
    r.fillRect(self.world, Rect(0, 0, size.width, size.height),
               Color4B{self.color.r, self.color.g, self.color.b,
                       static_cast<std::uint8_t>(alpha > 255.0f ? 255.0f : alpha)});
}

}  // namespace eng
