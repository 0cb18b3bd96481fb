// The base of every widget: a node that can take touches, be enabled or disabled,
// bright or dimmed, and report taps to its handlers.
//
// Touch rule: a widget that is touch-enabled, enabled, visible together with all its
// ancestors, and hit (the touch inside its content rectangle, through the
// world-to-node transform) claims the touch and swallows it, so nothing below it
// sees it, whichever finger it is. Anything else lets the touch pass. A widget
// follows one touch at a time: another finger that lands on it while it is held is
// taken all the same (a dialog's shield held by one finger still keeps the next from
// what lies beneath) and changes nothing. While held, the widget is highlighted as
// long as the touch stays over it. On release it reports Ended (then the click
// handler runs once) if the touch is over it and it is still enabled and
// touch-enabled, and Canceled otherwise; a touch the system cancels is Canceled, and
// so is one that something taking touches has come over since it began (a dialog
// opened over a button held down).
//
// Touch groups: the widgets under a node marked as a touch group (Node::setTouchGroup,
// a dialog) take one tap at a time. When one of them completes a tap, the others of
// that group still held are cancelled first, so two buttons of a dialog pressed
// together act once: the first released.
//
//   auto* ok = eng::Button::create("btn_ok.png", "btn_ok_p.png");
//   ok->addClickEventListener([](eng::Node* sender) { /* one completed tap */ });
//
// Widgets cascade their opacity to their children.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/input/Input.h"
#include "engine/scene/Node.h"

namespace eng {

// The phase of a touch as a widget reports it.
enum class TouchEventType { Began = 0, Moved = 1, Ended = 2, Canceled = 3 };

using ClickCallback = std::function<void(Node* sender)>;
using TouchEventCallback = std::function<void(Node* sender, TouchEventType type)>;

class Widget : public Node {
public:
    static Widget* create();
    bool init() override;                         // anchor (0.5, 0.5), not touch-enabled

    // --- touch and state ---
    void setTouchEnabled(bool on);                // claims and swallows the touches that hit it
    bool isTouchEnabled() const { return touchEnabled_; }
    void setEnabled(bool on);                     // a disabled widget takes no touches
    bool isEnabled() const { return enabled_; }
    void setBright(bool on);                      // false: dimmed (a button shows its disabled picture)
    bool isBright() const { return bright_; }
    bool isHighlighted() const { return highlighted_; }  // held by a touch that is over it
    bool hitTest(Vec2 worldPoint) const;          // inside the content rectangle (never at scale 0)
    bool isVisibleInTree() const;                 // it and all its ancestors visible

    void addClickEventListener(ClickCallback cb);       // sets the handler of completed taps
    void addTouchEventListener(TouchEventCallback cb);  // sets the handler of touch phases

    // --- size ---
    // true: the content size follows what the widget shows (its picture, its text);
    // false: the content size is whatever was set, and the picture stretches to it.
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }

    // --- introspection (scene dumps) ---
    virtual const std::string& getPictureName() const;  // the picture shown now; "" for none
    virtual const std::string& getString() const;       // a label's text; "" for others
    const char* getKind() const override { return "Widget"; }

    void onEnter() override;
    void onExit() override;

protected:
    Widget() = default;
    ~Widget() override;

    // Enabled, bright or highlight changed: a subclass refreshes its look.
    virtual void onStateChanged() {}
    // The size of what the widget shows; ignoreContentAdaptWithSize(true) follows it.
    virtual Size getNaturalSize() const { return getContentSize(); }
    // Applies the natural size when the content size follows it; subclasses call it
    // after their picture or text changed.
    void adaptSize();

    // The colour and opacity a widget draws its pictures with.
    static Color4B drawColor(const DrawState& self) {
        return {self.color.r, self.color.g, self.color.b,
                static_cast<std::uint8_t>(self.opacity * 255.0f + 0.5f)};
    }

    bool ignoreSize_ = false;

private:
    bool canTake(Vec2 worldPoint) const;   // touch-enabled, enabled, shown and hit
    void cancelHeld();                     // the held touch ends as Canceled
    void cancelOthersInGroup();            // the rest of its touch group lets go
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    void setHighlighted(bool on);
    void emit(TouchEventType type);
    void updateListener();              // registered while on the stage and wanted

    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    int heldTouch_ = -1;                  // id of the touch this widget holds, -1 none
    // Registered while on the stage and touch-enabled, or while a touch is held
    // (touch turned off mid-press: the release still arrives and reports Canceled).
    RefPtr<TouchListener> listener_;
    ClickCallback onClick_;
    TouchEventCallback onTouch_;
};

}  // namespace eng
