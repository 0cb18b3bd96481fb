#include <algorithm>
#include <functional>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

// Releases the listeners of one delivery when it ends: a handler may remove any
// listener (also its own, with its node), which must stay alive until the walk ends.
struct ReleaseAll {
    std::vector<EventListener*>& list;
    ~ReleaseAll() {
        for (EventListener* l : list) l->release();
    }
};

bool deliverable(const EventListener* l) {
    const Node* node = l->getNode();
    return l->isRegistered() && l->isEnabled() && node && node->isRunning() && !node->isPaused();
}

// A swallowing listener that, as its takesPoint answers, would take a touch beginning
// at `point` now.
bool swallowsAt(const EventListener* l, Vec2 point) {
    const auto* tl = dynamic_cast<const TouchListener*>(l);
    if (!tl || !tl->isSwallowTouches() || !tl->takesPoint || !deliverable(tl)) return false;
    auto takes = tl->takesPoint;   // a copy: an answer must not change the listener
    return takes(point);
}

const char* phaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "?";
}

}  // namespace

EventDispatcher::~EventDispatcher() {
    clear();
}

void EventDispatcher::addListener(EventListener* listener, Node* node) {
    if (!listener || !node) {
        ENG_LOGW("Input", "addListener refused: %s", listener ? "no node" : "no listener");
        return;
    }
    if (listener->registered_) {
        ENG_LOGW("Input", "addListener refused: the listener is already added (node \"%s\")",
                 node->getName().c_str());
        return;
    }
    listener->retain();
    listener->node_ = node;
    listener->registered_ = true;
    listeners_.push_back(listener);
    ++perNode_[node];
}

void EventDispatcher::removeListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    auto count = perNode_.find(listener->node_);
    if (count != perNode_.end() && --count->second == 0) perNode_.erase(count);
    forgetClaims(listener);
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->release();
}

void EventDispatcher::removeListenersForNode(Node* node) {
    if (perNode_.find(node) == perNode_.end()) return;
    std::vector<EventListener*> doomed;
    for (EventListener* l : listeners_) {
        if (l->node_ == node) doomed.push_back(l);
    }
    for (EventListener* l : doomed) removeListener(l);
}

std::size_t EventDispatcher::listenerCount() const {
    return listeners_.size();
}

void EventDispatcher::clear() {
    std::vector<EventListener*> all;
    all.swap(listeners_);
    perNode_.clear();
    claims_.clear();
    touches_.clear();
    for (EventListener* l : all) {
        l->registered_ = false;
        l->node_ = nullptr;
        l->release();
    }
}

std::vector<EventListener*> EventDispatcher::orderedForDelivery() {
    std::vector<EventListener*> out;
    Scene* scene = Director::getInstance().getRunningScene();
    if (!scene || listeners_.empty()) return out;

    // Number the nodes that have listeners in drawing order; a node drawn later is on
    // top and is offered events first. Nodes outside the running scene get no number.
    std::unordered_map<const Node*, int> drawIndex;
    int next = 0;
    std::function<void(const Node*)> walk = [&](const Node* node) {
        const std::vector<Node*>& kids = node->getChildren();
        std::size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(kids[i]);
        if (perNode_.count(node)) drawIndex[node] = next++;
        for (; i < kids.size(); ++i) walk(kids[i]);
    };
    walk(scene);

    for (EventListener* l : listeners_) {
        if (drawIndex.count(l->node_)) out.push_back(l);
    }
    // Stable: several listeners of one node keep the order in which they were added.
    std::stable_sort(out.begin(), out.end(), [&](const EventListener* a, const EventListener* b) {
        return drawIndex[a->node_] > drawIndex[b->node_];
    });
    for (EventListener* l : out) l->retain();
    return out;
}

void EventDispatcher::forgetClaims(EventListener* listener) {
    for (auto& [id, claimers] : claims_) std::erase(claimers, listener);
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int touchId, Vec2 location) {
    if (phase == TouchPhase::Began) {
        if (auto earlier = touches_.find(touchId); earlier != touches_.end()) {
            // Its release was lost: whoever holds it would stay held for good (a button
            // pressed for ever), so they hear it cancelled where it last was.
            ENG_LOGW("Input", "touch %d began again before it ended: the earlier one is cancelled", touchId);
            dispatchTouch(TouchPhase::Cancelled, touchId, earlier->second.location);
        }
        touches_[touchId] = Touch{touchId, location, location, location};
        claims_[touchId].clear();
    } else {
        auto it = touches_.find(touchId);
        if (it == touches_.end()) {
            ENG_LOGW("Input", "touch %d %s at (%.1f, %.1f) without a began: ignored", touchId,
                     phaseName(phase), location.x, location.y);
            return;
        }
        it->second.previousLocation = it->second.location;
        it->second.location = location;
    }
    // Handlers get a copy: one of them may end the engine's bookkeeping (a reset).
    Touch current = touches_[touchId];
    Touch* touch = &current;

    std::vector<EventListener*> ordered = orderedForDelivery();
    ReleaseAll releaser{ordered};
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        auto* tl = dynamic_cast<TouchListener*>(ordered[i]);
        if (!tl || !deliverable(tl)) continue;
        if (phase == TouchPhase::Began) {
            // Copies of the handlers are called: a handler may replace itself.
            auto began = tl->onTouchBegan;
            if (!began || !began(touch)) continue;
            if (!tl->registered_) continue;   // its handler removed it (or its node)
            claims_[touchId].push_back(tl);
            if (tl->swallow_) break;
            continue;
        }
        // Only listeners that claimed the touch hear the rest of it. Looked up afresh
        // for each one: a handler may remove other listeners.
        std::vector<EventListener*>& claimers = claims_[touchId];
        auto claim = std::find(claimers.begin(), claimers.end(), tl);
        if (claim == claimers.end()) continue;
        if (phase != TouchPhase::Cancelled && takenAbove(ordered, i, *touch)) {
            // Something that takes touches came over the place where this one began (a
            // dialog over a held button): its claimer lets go, as if the system had
            // cancelled it, and the rest of the touch is nobody's below that.
            claimers.erase(claim);
            auto cancelled = tl->onTouchCancelled;
            if (cancelled) cancelled(touch);
            continue;
        }
        auto handler = phase == TouchPhase::Moved   ? tl->onTouchMoved
                       : phase == TouchPhase::Ended ? tl->onTouchEnded
                                                    : tl->onTouchCancelled;
        if (handler) handler(touch);
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        claims_.erase(touchId);
        touches_.erase(touchId);
    }
}

bool EventDispatcher::takenAbove(const std::vector<EventListener*>& ordered, std::size_t below,
                                 const Touch& touch) const {
    auto claimed = claims_.find(touch.id);
    for (std::size_t j = 0; j < below; ++j) {
        EventListener* above = ordered[j];
        if (claimed != claims_.end() &&
            std::find(claimed->second.begin(), claimed->second.end(), above) != claimed->second.end()) {
            continue;
        }
        if (swallowsAt(above, touch.startLocation)) return true;
    }
    return false;
}

Node* EventDispatcher::swallowerAt(Vec2 point) {
    std::vector<EventListener*> ordered = orderedForDelivery();
    ReleaseAll releaser{ordered};
    for (EventListener* l : ordered) {
        if (swallowsAt(l, point)) return l->node_;
    }
    return nullptr;
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    std::vector<EventListener*> ordered = orderedForDelivery();
    ReleaseAll releaser{ordered};
    for (EventListener* l : ordered) {
        auto* kl = dynamic_cast<KeyboardListener*>(l);
        if (!kl || !deliverable(kl)) continue;
        auto handler = pressed ? kl->onKeyPressed : kl->onKeyReleased;
        if (handler) handler(code);
    }
}

TouchListener* TouchListener::create() {
    return makeAutoreleased<TouchListener>();
}

KeyboardListener* KeyboardListener::create() {
    return makeAutoreleased<KeyboardListener>();
}

}  // namespace eng
