// Touches and keys. Listeners are registered with scene-graph priority on a node:
// the node drawn on top is offered an event first, and a listener lives and dies
// with its node (removed when the node is cleaned up or destroyed; skipped while the
// node is off the stage or paused).
//
// One-by-one touch rule: a listener gets moved/ended/cancelled for a touch only if
// its began returned true (it claimed the touch). A claiming listener that swallows
// stops the began from reaching listeners below it. A touch that begins again before
// it ended (a lost release) is cancelled for its claimers first.
//
// What comes over a held touch takes it: when a swallowing listener above a claimer
// would now take a touch where this one began (its takesPoint says so: a dialog opened
// over a button held down), the claimer hears the touch cancelled at its next move or
// end and nothing more of it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Node;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// The touch handed to a handler is valid for the length of the call.
struct Touch {
    int id = 0;
    Vec2 location;            // design units
    Vec2 previousLocation;
    Vec2 startLocation;
    Vec2 getLocation() const { return location; }
};

// Key codes. The Android back key and the desktop Escape key share code 6. The
// desktop's arrow up and letters the game uses have codes of their own; every other
// key is Other.
enum class KeyCode : int {
    None = 0,
    Back = 6,
    Escape = 6,
    Enter = 35,
    Space = 59,
    Up = 28,
    A = 124,
    P = 139,
    Other = 1000,
};

class EventListener : public Ref {
public:
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    bool isRegistered() const { return registered_; }   // added and not yet removed

protected:
    friend class EventDispatcher;
    bool enabled_ = true;
    Node* node_ = nullptr;         // not owned; the dispatcher drops the listener with the node
    bool registered_ = false;
};

class TouchListener : public EventListener {
public:
    static TouchListener* create();
    bool init() { return true; }
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;
    // A swallowing listener's answer to "would a touch beginning at this point be yours
    // now?" (design units). Unset: it comes over nothing that is held.
    std::function<bool(Vec2)> takesPoint;

private:
    friend class EventDispatcher;
    bool swallow_ = false;
};

class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();
    bool init() { return true; }
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

class EventDispatcher {
public:
    // The listener is retained until it is removed or its node goes away.
    void addListener(EventListener* listener, Node* node);
    void removeListener(EventListener* listener);
    void removeListenersForNode(Node* node);   // called by Node::cleanup and ~Node
    std::size_t listenerCount() const;

    // Delivery, in design units. Director::step calls these for queued input;
    // tests may call them directly.
    void dispatchTouch(TouchPhase phase, int touchId, Vec2 location);
    void dispatchKey(KeyCode code, bool pressed);

    // The node of the topmost swallowing listener that would take a touch beginning at
    // `point` (design units) now, as its takesPoint answers; null when such a touch would
    // pass them all. Delivers nothing: for checks from outside (the scene dump).
    Node* swallowerAt(Vec2 point);

    // Drops every listener (engine reset between tests).
    void clear();

    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

private:
    // Listeners of nodes on the running scene's stage, topmost node first; each one
    // retained (the caller releases them).
    std::vector<EventListener*> orderedForDelivery();
    void forgetClaims(EventListener* listener);
    // Whether a listener before `below` in `ordered` has come over the touch: it
    // swallows, claims none of it and would take the point where it began.
    bool takenAbove(const std::vector<EventListener*>& ordered, std::size_t below, const Touch& touch) const;

    std::vector<EventListener*> listeners_;                  // retained, in the order of adding
    std::unordered_map<const Node*, unsigned> perNode_;      // listener count by node
    std::map<int, Touch> touches_;                           // touches in progress, by id
    std::map<int, std::vector<EventListener*>> claims_;      // who claimed each touch (not retained)
};

}  // namespace eng
