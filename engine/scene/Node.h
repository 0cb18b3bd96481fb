// The scene-graph node: a transform, an ordered list of children, stage hooks,
// actions and timers. A parent holds one share of each child.
//
// Tree rules:
//  - children are kept sorted by local z-order, then by the order of adding;
//  - a node that already has a parent is refused by addChild (one log line);
//  - enter-stage runs parent first, leave-stage children first;
//  - the tree may be changed from any callback (a dialog removes itself from its
//    own button handler): walks of the tree go over a snapshot of the child list.
//
// A node's timers, update and actions run only while it is on the stage (between
// onEnter and onExit) and not paused; removal with cleanup drops them, removal
// without cleanup keeps them for when the node is added again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Action;
class Renderer;
class SpriteFrame;

using TimerCallback = std::function<void(float dt)>;
constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

// What a parent passes down while drawing. draw() gets the node's own state: its
// node-to-world transform, its displayed opacity and its displayed colour.
struct DrawState {
    Transform world;             // node-to-world of the parent
    float opacity = 1.0f;        // parent's displayed opacity (0..1), if cascading
    Color3B color;               // parent's displayed colour, if cascading
};

class Node : public Ref {
public:
    static Node* create();
    virtual bool init();

    // --- tree ---
    virtual void addChild(Node* child, int localZOrder = 0);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);  // first match only
    void removeChildByTag(int tag, bool cleanup = true);                   // first match only
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getChildByName(const std::string& name) const;   // direct children, first in order
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const;         // in drawing order
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void setLocalZOrder(int z);                            // re-sorts the parent's list
    int getLocalZOrder() const { return localZ_; }

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

    // --- geometry ---
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(Vec2 anchor);              // 0..1 of the content size
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size size);
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { setScale(s, s); }
    virtual void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float getScale() const { return scaleX_; }             // x scale
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degreesClockwise) { rotation_ = degreesClockwise; }
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t getOpacity() const { return opacity_; }
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }  // children multiply by it
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    std::uint8_t getDisplayedOpacity() const;              // own × cascading ancestors'
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    Transform getNodeToParentTransform() const;
    Transform getNodeToWorldTransform() const;
    Transform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Rect getBoundingBox() const;                           // content rect in the parent's space

    // --- stage ---
    virtual void onEnter();      // the node (and then its children) joined the running scene
    virtual void onExit();       // its children first, then the node, left the running scene
    bool isRunning() const { return running_; }
    virtual void cleanup();      // stops actions and timers of the node and its subtree

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- timers ---
    // Per-frame update: calls update(dt) every frame, lower priority first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt);
    // A keyed timer. interval 0: every frame. repeat: how many more calls after the first
    // (kRepeatForever: until unscheduled). delay: seconds before the first call.
    // Scheduling a key that is already scheduled replaces it.
    void schedule(const TimerCallback& cb, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(const TimerCallback& cb, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();                         // timers and the update
    bool isScheduled(const std::string& key) const;
    // Pauses and resumes this node's timers, update, actions and input listeners
    // (not its children's).
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    // --- input ---
    // A touch group (a dialog): the widgets under it take one tap at a time; one that
    // completes a tap cancels the touches the others hold (engine/ui/Widget.h).
    void setTouchGroup(bool on) { touchGroup_ = on; }
    bool isTouchGroup() const { return touchGroup_; }

    // --- drawing ---
    // Skips an invisible node; else children with z < 0, then draw(), then the rest.
    virtual void visit(Renderer& r, const DrawState& parent);
    virtual void draw(Renderer& r, const DrawState& self);  // own content; nothing for a plain node
    // Frame animations (Animate) show their frames through this; sprites override it.
    virtual void setSpriteFrame(SpriteFrame* frame);

    // --- introspection (scene dumps) ---
    virtual const char* getKind() const { return "Node"; }

protected:
    Node();
    ~Node() override;
    void sortChildren();

private:
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    unsigned long arrival_ = 0;      // order of adding, for stable z sorting
    int localZ_ = 0;
    int tag_ = -1;
    std::string name_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    bool cascadeOpacity_ = true;     // children fade with their parent
    Color3B color_;
    bool cascadeColor_ = false;
    bool running_ = false;
    bool paused_ = false;
    bool touchGroup_ = false;
};

}  // namespace eng
