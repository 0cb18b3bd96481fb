#include "engine/ui/Widget.h"

#include <functional>
#include <vector>

#include "engine/scene/Director.h"

namespace eng {

namespace {

const std::string kEmpty;

}  // namespace

Widget* Widget::create() {
    return initAndAutorelease(new Widget);
}

Widget::~Widget() = default;   // ~Node drops the listener from the dispatcher

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    return true;
}

// --- touch and state ---

void Widget::setTouchEnabled(bool on) {
    touchEnabled_ = on;
    updateListener();
}

void Widget::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!on) highlighted_ = false;
    onStateChanged();
}

void Widget::setBright(bool on) {
    if (bright_ == on) return;
    bright_ = on;
    onStateChanged();
}

void Widget::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    onStateChanged();
}

bool Widget::hitTest(Vec2 worldPoint) const {
    const Transform toWorld = getNodeToWorldTransform();
    // A widget scaled to nothing (a dialog about to pop in) covers no point at all.
    if (!toWorld.isInvertible()) return false;
    const Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(toWorld.inverse().apply(worldPoint));
}

bool Widget::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

void Widget::addClickEventListener(ClickCallback cb) {
    onClick_ = std::move(cb);
}

void Widget::addTouchEventListener(TouchEventCallback cb) {
    onTouch_ = std::move(cb);
}

void Widget::updateListener() {
    const bool wanted = isRunning() && (touchEnabled_ || heldTouch_ >= 0);
    if (wanted && !listener_) {
        TouchListener* l = TouchListener::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
        l->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
        l->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
        l->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
        l->takesPoint = [this](Vec2 p) { return canTake(p); };
        listener_.reset(l);
        Director::getInstance().getEventDispatcher().addListener(l, this);
    } else if (!wanted && listener_) {
        TouchListener* l = listener_.get();
        Director::getInstance().getEventDispatcher().removeListener(l);
        // This may run inside one of the listener's own callbacks (a handler that turns
        // touch off or removes the widget): the pool lets it go after the frame.
        l->retain();
        l->autorelease();
        listener_.reset();
    }
}

bool Widget::canTake(Vec2 worldPoint) const {
    return touchEnabled_ && enabled_ && isVisibleInTree() && hitTest(worldPoint);
}

bool Widget::onTouchBegan(Touch* touch) {
    if (!canTake(touch->location)) return false;
    // Another finger on a widget already held: it is taken, so that nothing beneath
    // has it, and it changes nothing here.
    if (heldTouch_ >= 0) return true;
    RefPtr<Widget> keep(this);   // a handler may remove this widget from the tree
    heldTouch_ = touch->id;
    setHighlighted(true);
    emit(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    if (touch->id != heldTouch_) return;
    RefPtr<Widget> keep(this);
    setHighlighted(enabled_ && hitTest(touch->location));
    emit(TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch* touch) {
    if (touch->id != heldTouch_) return;
    RefPtr<Widget> keep(this);
    const bool over = touchEnabled_ && enabled_ && isVisibleInTree() && hitTest(touch->location);
    heldTouch_ = -1;
    setHighlighted(false);
    if (over) {
        cancelOthersInGroup();
        emit(TouchEventType::Ended);
        if (onClick_) {
            ClickCallback cb = onClick_;   // the handler may replace itself
            cb(this);
        }
    } else {
        emit(TouchEventType::Canceled);
    }
    updateListener();
}

void Widget::onTouchCancelled(Touch* touch) {
    if (touch->id == heldTouch_) cancelHeld();
}

void Widget::cancelHeld() {
    RefPtr<Widget> keep(this);
    heldTouch_ = -1;
    setHighlighted(false);
    emit(TouchEventType::Canceled);
    updateListener();
}

void Widget::cancelOthersInGroup() {
    Node* group = this;
    while (group && !group->isTouchGroup()) group = group->getParent();
    if (!group) return;
    // Gathered first: a Canceled handler may change the tree (a button that goes).
    std::vector<RefPtr<Widget>> held;
    std::function<void(Node*)> walk = [&](Node* node) {
        auto* w = dynamic_cast<Widget*>(node);
        if (w && w != this && w->heldTouch_ >= 0) held.emplace_back(w);
        for (Node* child : node->getChildren()) walk(child);
    };
    walk(group);
    for (const RefPtr<Widget>& w : held) {
        if (w->heldTouch_ >= 0) w->cancelHeld();
    }
}

void Widget::emit(TouchEventType type) {
    if (!onTouch_) return;
    TouchEventCallback cb = onTouch_;
    cb(this, type);
}

// --- size ---

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    adaptSize();
}

void Widget::adaptSize() {
    if (ignoreSize_) setContentSize(getNaturalSize());
}

// --- introspection ---

const std::string& Widget::getPictureName() const {
    return kEmpty;
}

const std::string& Widget::getString() const {
    return kEmpty;
}

// --- stage ---

void Widget::onEnter() {
    Node::onEnter();
    updateListener();
}

void Widget::onExit() {
    // A touch held while the widget leaves the stage ends here without a report: the
    // dispatcher sends nothing more to a node off the stage.
    heldTouch_ = -1;
    highlighted_ = false;
    onStateChanged();
    Node::onExit();
    updateListener();
}

}  // namespace eng
