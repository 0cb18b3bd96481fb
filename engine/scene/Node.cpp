/*
 * Keeps a tree of nodes, places them in each other's space, moves them on and off the stage and
 * draws them in z order. Adding a child retains it, links it, sorts it in and enters it if the
 * parent is running; removal undoes this in reverse and releases last. Timers, actions and
 * listeners live in the Director's managers, keyed by the node, so entering, leaving, pausing and
 * destruction all tell those managers. Drawing walks down from parent to child, passing on the
 * combined transform, opacity and colour.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace eng {

namespace {

// Order of adding across the whole process, so that a child re-added later sorts
// after the children that were already there.
unsigned long g_arrival = 0;

// Holds one share of every node of a snapshot for as long as a walk calls into them:
// a callback may remove (and so release) any of them, or their parent.
class RetainedSnapshot {
public:
    // Copies the list as well as retaining its nodes, so inserting into or erasing from the
    // original during the walk cannot invalidate the iteration.
    explicit RetainedSnapshot(const std::vector<Node*>& nodes) : nodes_(nodes) {
        for (Node* n : nodes_) n->retain();
    }
    ~RetainedSnapshot() {
        for (Node* n : nodes_) n->release();
    }
    // A copy would release each node a second time for a single retain.
    RetainedSnapshot(const RetainedSnapshot&) = delete;
    RetainedSnapshot& operator=(const RetainedSnapshot&) = delete;
    const std::vector<Node*>& nodes() const { return nodes_; }

private:
    std::vector<Node*> nodes_;
};

// Scales each channel as a fraction of 255 and rounds down, so 255 leaves the other value
// unchanged: 200 by 128 gives 25600 / 255 = 100.
Color3B multiply(Color3B a, Color3B b) {
    return {static_cast<std::uint8_t>(a.r * b.r / 255), static_cast<std::uint8_t>(a.g * b.g / 255),
            static_cast<std::uint8_t>(a.b * b.b / 255)};
}

}  // namespace

Node::Node() = default;

// A child that someone else still retains outlives this node, so its parent link is cleared before
// the share is given up; otherwise it would point at freed memory.
Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // The managers keep plain pointers to their targets: drop everything that could
    // still call into this node.
    Director& director = Director::getInstance();
    director.getScheduler().unscheduleAllForTarget(this);
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getEventDispatcher().removeListenersForNode(this);
    NotificationCenter::getInstance().removeAllObservers(this);
}

Node* Node::create() {
    return initAndAutorelease(new Node);
}

bool Node::init() {
    return true;
}

// --- tree ---

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        ENG_LOGW("Node", "addChild of a null node to \"%s\" refused", name_.c_str());
        return;
    }
    // The refusals come before any change to the child or the list, so a refused child keeps its
    // parent, z-order and share count.
    if (child->parent_) {
        ENG_LOGW("Node", "addChild of \"%s\" to \"%s\" refused: it already has a parent (\"%s\")",
                 child->name_.c_str(), name_.c_str(), child->parent_->name_.c_str());
        return;
    }
    // The walk starts at this node itself, so adding a node to itself is refused too. A cycle
    // would make every walk up the parents, such as the world transform, run forever.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            ENG_LOGW("Node", "addChild of \"%s\" to \"%s\" refused: a node cannot hold its own ancestor",
                     child->name_.c_str(), name_.c_str());
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZOrder;
    child->arrival_ = ++g_arrival;
    // The newest arrival goes after every child of the same z.
    auto pos = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                                [](int z, const Node* c) { return z < c->localZ_; });
    // With children at z -1, 0, 0 and 5, a new one at z 0 goes in at index 3, just before the 5.
    children_.insert(pos, child);
    // Comes last because onEnter may look at its parent or siblings, or even remove the child
    // again; the links must be complete by then.
    if (running_) child->onEnter();
}

// The tag is set before the add, so the child's onEnter can already see it; a refused child keeps
// the new tag as well.
void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;   // already on its way out (removed again from its onExit)
    // Out of the list first, so that a removal repeated from inside onExit finds
    // nothing to do; the list's share keeps the child alive until the end.
    children_.erase(it);
    // The parent link stays set through onExit and cleanup, so both can still reach the parent; a
    // child that never entered gets no onExit.
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    child->parent_ = nullptr;
    // May destroy the child, so nothing may touch it after this.
    child->release();
}

void Node::removeChildByName(const std::string& name, bool cleanupChild) {
    // Without a match the lookup gives null, which removeChild ignores.
    removeChild(getChildByName(name), cleanupChild);
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    removeChild(getChildByTag(tag), cleanupChild);
}

void Node::removeAllChildren(bool cleanupChildren) {
    // Each removal erases from children_, so the loop needs its own copy. A child already removed
    // by an earlier one's callback fails the parent check in removeChild and is passed over.
    RetainedSnapshot snap(children_);
    for (Node* child : snap.nodes()) removeChild(child, cleanupChildren);
}

void Node::removeFromParent(bool cleanupSelf) {
    // The parent's share may be the last one, so this node may be gone when the call returns;
    // callers must hold their own share to go on using it.
    if (parent_) parent_->removeChild(this, cleanupSelf);
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
    return children_;
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    localZ_ = z;
    if (parent_) parent_->sortChildren();
}

void Node::sortChildren() {
    // Arrival numbers differ between siblings, so the order is fully determined although std::sort
    // is not stable. A child moved to z 1 and back to 0 returns to its old place among its
    // siblings.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
}

// --- geometry ---

void Node::setPosition(Vec2 p) {
    position_ = p;
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
}

void Node::setContentSize(Size size) {
    contentSize_ = size;
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
}

std::uint8_t Node::getDisplayedOpacity() const {
    unsigned o = opacity_;
    // Adding 127 rounds to nearest: 128 under a parent displayed at 129 gives (16512 + 127) / 255
    // = 65, where plain division gives 64. A parent that does not cascade ends the recursion, so
    // nothing above it counts either.
    if (parent_ && parent_->cascadeOpacity_) o = (o * parent_->getDisplayedOpacity() + 127) / 255;
    return static_cast<std::uint8_t>(o);
}

Transform Node::getNodeToParentTransform() const {
    // T(position) · R(rotation, clockwise) · S(scale) · T(-anchor in points)
    Transform t;
    float cs = 1, sn = 0;
    if (rotation_ != 0) {
        const float rad = rotation_ * std::numbers::pi_v<float> / 180.0f;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    // A point maps to x = a*x + c*y + tx and y = b*x + d*y + ty. At 90 degrees and scale 1, (1, 0)
    // goes to (0, -1), which is clockwise with y up.
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    const float ax = anchor_.x * contentSize_.width;
    const float ay = anchor_.y * contentSize_.height;
    // The offset is chosen so that the anchor lands exactly on the position. Size 100 by 40,
    // anchor (0.5, 0.5), scale 2 and position (200, 100) give an offset of (200 - 100, 100 - 40) =
    // (100, 60).
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

Transform Node::getNodeToWorldTransform() const {
    Transform t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so the node's own transform is applied to a point
    // first and the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Transform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    const Transform t = getNodeToParentTransform();
    // Rotation or a negative scale can make any corner the extreme one, so all four are compared:
    // 100 by 40 turned by 90 degrees gives a box 40 wide and 100 high.
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                             t.apply({contentSize_.width, contentSize_.height}),
                             t.apply({0, contentSize_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- stage ---

void Node::onEnter() {
    // Set before the children are walked, so a child added from one of their callbacks enters at
    // once through addChild.
    running_ = true;
    // A node paused by hand stays paused when it enters; resume() starts it later.
    if (!paused_) {
        Director::getInstance().getScheduler().resumeTarget(this);
        Director::getInstance().getActionManager().resumeTarget(this);
    }
    RetainedSnapshot snap(children_);
    for (Node* child : snap.nodes()) {
        // Skip a child that an earlier sibling's onEnter removed, or that addChild
        // already entered.
        if (child->parent_ == this && !child->running_ && running_) child->onEnter();
    }
}

void Node::onExit() {
    {
        // The children leave while this node still counts as running, the mirror image of onEnter.
        RetainedSnapshot snap(children_);
        for (Node* child : snap.nodes()) {
            if (child->parent_ == this && child->running_) child->onExit();
        }
    }
    running_ = false;
    // Off the stage nothing of the node runs; onEnter resumes it.
    Director::getInstance().getScheduler().pauseTarget(this);
    Director::getInstance().getActionManager().pauseTarget(this);
}

// Covers the whole subtree whether or not it is on the stage, and leaves the tree itself as it is.
// The snapshot is needed because an overridden cleanup may change the child list.
void Node::cleanup() {
    Director& director = Director::getInstance();
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getScheduler().unscheduleAllForTarget(this);
    director.getEventDispatcher().removeListenersForNode(this);
    RetainedSnapshot snap(children_);
    for (Node* child : snap.nodes()) child->cleanup();
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (!action) {
        ENG_LOGW("Node", "runAction on \"%s\": null action ignored", name_.c_str());
        return nullptr;
    }
    // An action given to a node off the stage is added paused and starts moving when onEnter
    // resumes the target.
    Director::getInstance().getActionManager().addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions() {
    Director::getInstance().getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action) Director::getInstance().getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::getInstance().getActionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance().getActionManager().getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance().getActionManager().getNumberOfRunningActionsInTarget(this);
}

// --- timers ---

void Node::scheduleUpdate(int priority) {
    // The callback holds a plain pointer to this node; the destructor unschedules it, so it cannot
    // outlive its target. The call is virtual and reaches a subclass's update.
    Director::getInstance().getScheduler().scheduleUpdate(
        this, priority, [this](float dt) { update(dt); }, !running_ || paused_);
}

void Node::unscheduleUpdate() {
    Director::getInstance().getScheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(const TimerCallback& cb, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    Director::getInstance().getScheduler().schedule(this, key, cb, interval, repeat, delay,
                                                    !running_ || paused_);
}

void Node::scheduleOnce(const TimerCallback& cb, float delay, const std::string& key) {
    // A repeat of 0 means no calls after the first, so the timer fires once, after the delay.
    schedule(cb, key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance().getScheduler().unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
    Scheduler& scheduler = Director::getInstance().getScheduler();
    const bool wasPaused = scheduler.isTargetPaused(this);
    scheduler.unscheduleAllForTarget(this);
    if (wasPaused) scheduler.pauseTarget(this);   // timers scheduled later stay paused as well
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance().getScheduler().isScheduled(this, key);
}

void Node::pause() {
    // Remembered apart from running_, so pausing a node off the stage still holds when it enters.
    paused_ = true;
    Director::getInstance().getScheduler().pauseTarget(this);
    Director::getInstance().getActionManager().pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    if (!running_) return;   // onEnter resumes it
    Director::getInstance().getScheduler().resumeTarget(this);
    Director::getInstance().getActionManager().resumeTarget(this);
}

// --- drawing ---

void Node::visit(Renderer& r, const DrawState& parent) {
    // Returns before the children are reached, so hiding a node hides its whole subtree.
    if (!visible_) return;
    DrawState self;
    self.world = parent.world * getNodeToParentTransform();
    self.opacity = static_cast<float>(opacity_) / 255.0f * parent.opacity;
    self.color = multiply(color_, parent.color);
    if (children_.empty()) {
        draw(r, self);
        return;
    }
    DrawState down;
    down.world = self.world;
    // Without cascading the children start again from full opacity, which also shields them from
    // the fading of ancestors further up.
    down.opacity = cascadeOpacity_ ? self.opacity : 1.0f;
    down.color = cascadeColor_ ? self.color : Color3B{};
    RetainedSnapshot snap(children_);
    const std::vector<Node*>& kids = snap.nodes();
    std::size_t i = 0;
    // The list is sorted, so this loop stops at the first child with z 0 or more, and the one
    // after draw() carries on from the same index. The parent check skips children removed while
    // drawing.
    for (; i < kids.size() && kids[i]->localZ_ < 0; ++i) {
        if (kids[i]->parent_ == this) kids[i]->visit(r, down);
    }
    draw(r, self);
    for (; i < kids.size(); ++i) {
        if (kids[i]->parent_ == this) kids[i]->visit(r, down);
    }
}

void Node::draw(Renderer&, const DrawState&) {}

void Node::setSpriteFrame(SpriteFrame*) {}

}  // namespace eng
