// Timed actions. An action runs on one target node, driven by the ActionManager
// once per frame (after timers). Finite actions end exactly on their target values,
// also when a frame's dt overshoots their duration.
//
// Every factory returns an autoreleased action; runAction retains it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Node;
class SpriteFrame;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target);
    virtual void step(float dt) = 0;       // advance by dt
    virtual bool isDone() const = 0;
    virtual void stop();
    virtual Action* clone() const = 0;     // a fresh, unstarted copy
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;               // not owned
    int tag_ = -1;
};

// Runs over a duration; update(t) gets the progress 0..1.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    virtual void update(float t) = 0;

protected:
    float duration_ = 0;
    float elapsed_ = 0;
    bool firstTick_ = true;
};

class MoveTo : public FiniteTimeAction {
public:
    static MoveTo* create(float duration, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
protected:
    Vec2 from_, to_;
};

class MoveBy : public FiniteTimeAction {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
protected:
    Vec2 start_, delta_, previous_;
};

class ScaleTo : public FiniteTimeAction {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
protected:
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

class FadeTo : public FiniteTimeAction {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
protected:
    std::uint8_t from_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {                 // to 255
public:
    static FadeIn* create(float duration);
    Action* clone() const override;
};

class FadeOut : public FadeTo {                // to 0
public:
    static FadeOut* create(float duration);
    Action* clone() const override;
};

// Toggles visibility `times` times over the duration; restores the starting
// visibility when it ends.
class Blink : public FiniteTimeAction {
public:
    static Blink* create(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;
protected:
    int times_ = 1;
    bool originalVisible_ = true;
};

class DelayTime : public FiniteTimeAction {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    Action* clone() const override;
};

// Instant actions.
class CallFunc : public FiniteTimeAction {
public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;
    Action* clone() const override;
protected:
    std::function<void()> fn_;
    bool called_ = false;
};

class Show : public FiniteTimeAction {
public:
    static Show* create();
    void update(float t) override;
    Action* clone() const override;
};

class Hide : public FiniteTimeAction {
public:
    static Hide* create();
    void update(float t) override;
    Action* clone() const override;
};

class RemoveSelf : public FiniteTimeAction {   // removes the target from its parent, with cleanup
public:
    static RemoveSelf* create();
    void update(float t) override;
    Action* clone() const override;
};

// Composition.
class Sequence : public FiniteTimeAction {
public:
    static Sequence* create(std::vector<FiniteTimeAction*> actions);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float) override {}
    void stop() override;
    Action* clone() const override;
    ~Sequence() override;
protected:
    std::vector<FiniteTimeAction*> actions_;   // retained
    std::size_t current_ = 0;
    bool started_ = false;
};

class Spawn : public FiniteTimeAction {       // runs its actions together
public:
    static Spawn* create(std::vector<FiniteTimeAction*> actions);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;
    ~Spawn() override;
protected:
    std::vector<FiniteTimeAction*> actions_;   // retained
};

class Repeat : public FiniteTimeAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float) override {}
    void stop() override;
    Action* clone() const override;
    ~Repeat() override;
protected:
    FiniteTimeAction* inner_ = nullptr;        // retained
    unsigned times_ = 1, done_ = 0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    Action* clone() const override;
    ~RepeatForever() override;
protected:
    FiniteTimeAction* inner_ = nullptr;        // retained
};

// Easing wrappers: the inner action sees an eased progress.
class EaseAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    ~EaseAction() override;
protected:
    virtual float ease(float t) const = 0;
    FiniteTimeAction* inner_ = nullptr;        // retained
};

#define ENG_EASE_CLASS(Name)                              \
    class Name : public EaseAction {                      \
    public:                                               \
        static Name* create(FiniteTimeAction* action);    \
        Action* clone() const override;                   \
    protected:                                            \
        float ease(float t) const override;               \
    };
ENG_EASE_CLASS(EaseBackIn)
ENG_EASE_CLASS(EaseBackOut)
ENG_EASE_CLASS(EaseBounceOut)
ENG_EASE_CLASS(EaseElasticOut)
#undef ENG_EASE_CLASS

// Frame animation: shows named sprite frames in turn on its target
// (through Node::setSpriteFrame).
class Animate : public FiniteTimeAction {
public:
    // Frames from the sprite-frame cache by name; a missing name logs once and is skipped.
    static Animate* create(const std::vector<std::string>& frameNames, float delayPerFrame);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override;
    ~Animate() override;
protected:
    std::vector<SpriteFrame*> frames_;          // retained
    float delay_ = 0;
    int lastIndex_ = -1;
};

// Per-target action lists, stepped once per frame.
class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    void clear();
};

}  // namespace eng
