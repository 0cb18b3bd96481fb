// Timed actions. An action runs on one target node, driven by the ActionManager
// once per frame (after timers). Finite actions end exactly on their target values,
// also when a frame's dt overshoots their duration; compositions (Sequence, Spawn,
// Repeat, RepeatForever) carry the leftover time of a frame into their next child or
// iteration. The frame-by-frame timing is written down in engine/README.md ("Actions").
//
// Every factory (and clone()) returns an autoreleased action; runAction retains it
// until it is done or stopped. A composition retains its children.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/actions/ActionManager.h"

namespace eng {

class Node;
class SpriteFrame;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target);   // binds the target and captures start values
    virtual void step(float dt) = 0;              // advance by dt seconds
    virtual bool isDone() const = 0;
    virtual void stop();                          // unbinds the target; the action may be started again
    virtual Action* clone() const = 0;            // a fresh, unstarted copy (autoreleased)
    Node* getTarget() const { return target_; }   // nullptr before start and after stop
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    // Float frame times add up with rounding error (30 × 1/60 s is not exactly 0.5 s):
    // an action or a child that is due within this margin ends in that frame.
    static constexpr double kTimeMargin = 1e-6;
    static float checkedDuration(float seconds, const char* kind);  // negative or NaN -> 0, logged

    Node* target_ = nullptr;               // not owned
    int tag_ = -1;
    // Bumped by every start and stop: a composition that calls into game code (a
    // CallFunc child) compares it afterwards to notice that it was stopped meanwhile.
    unsigned runs_ = 0;

private:
    friend class ActionManager;
    bool managed_ = false;                 // held by the ActionManager
};

// Runs over a duration; update(t) gets the progress 0..1 (an eased progress may
// leave that range for a moment). An action of duration 0 is instant: it completes
// on its first step.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    double getElapsed() const { return elapsed_; }   // seconds stepped since its start
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    virtual void update(float t) = 0;
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0;
    double elapsed_ = 0;                   // double: thousands of float frame times add up closely enough
    bool done_ = false;
};

class MoveTo : public FiniteTimeAction {
public:
    static MoveTo* create(float duration, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;
protected:
    Vec2 from_, to_;
};

// Moves by a delta. Delta-based: movement made by others while it runs is kept.
class MoveBy : public FiniteTimeAction {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
protected:
    Vec2 start_, delta_, previous_;
};

class ScaleTo : public FiniteTimeAction {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
protected:
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

class FadeTo : public FiniteTimeAction {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
protected:
    std::uint8_t from_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {                 // to 255, from the opacity at start
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {                // to 0, from the opacity at start
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

// Blinks `times` times over the duration: each blink is one equal slice, whose first
// half shows the opposite of the starting visibility and whose second half the
// starting visibility. The starting visibility is restored when it ends or is stopped.
class Blink : public FiniteTimeAction {
public:
    static Blink* create(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override;
protected:
    int times_ = 1;
    bool originalVisible_ = true;
};

class DelayTime : public FiniteTimeAction {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    DelayTime* clone() const override;
};

// Instant actions.
class CallFunc : public FiniteTimeAction {     // calls fn once per run
public:
    static CallFunc* create(std::function<void()> fn);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    CallFunc* clone() const override;
protected:
    std::function<void()> fn_;
    bool called_ = false;
};

class Show : public FiniteTimeAction {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
};

class Hide : public FiniteTimeAction {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
};

class RemoveSelf : public FiniteTimeAction {   // removes the target from its parent, with cleanup
public:
    static RemoveSelf* create();
    void update(float t) override;
    RemoveSelf* clone() const override;
};

// Composition.
// Runs its actions one after the other; each starts (captures its start values) when
// the one before it ends, the first when the sequence starts. Instant actions in a row
// all run in the same frame.
class Sequence : public FiniteTimeAction {
public:
    static Sequence* create(std::vector<FiniteTimeAction*> actions);  // null entries are skipped
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Sequence* clone() const override;
protected:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<double> ends_;                 // end time of each action within the sequence
    std::size_t current_ = 0;                  // the first action that has not ended
    bool currentStarted_ = false;
};

class Spawn : public FiniteTimeAction {       // runs its actions together; duration = the longest
public:
    static Spawn* create(std::vector<FiniteTimeAction*> actions);     // null entries are skipped
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Spawn* clone() const override;
protected:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> ended_;
};

// Runs its action `times` times in a row, restarting it (fresh start values) each time.
class Repeat : public FiniteTimeAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Repeat* clone() const override;
protected:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1, done_ = 0;
};

// Restarts its action for ever. An instant action runs once per frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    RepeatForever* clone() const override;
protected:
    RefPtr<FiniteTimeAction> inner_;
    double elapsed_ = 0;                       // within the current iteration
};

// Easing wrappers: the inner action sees an eased progress (and ends on exactly 1).
class EaseAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
protected:
    bool initWithAction(FiniteTimeAction* action);
    virtual float ease(float t) const = 0;
    RefPtr<FiniteTimeAction> inner_;
};

#define ENG_EASE_CLASS(Name)                              \
    class Name : public EaseAction {                      \
    public:                                               \
        static Name* create(FiniteTimeAction* action);    \
        Name* clone() const override;                     \
    protected:                                            \
        float ease(float t) const override;               \
    };
ENG_EASE_CLASS(EaseBackIn)
ENG_EASE_CLASS(EaseBackOut)
ENG_EASE_CLASS(EaseBounceOut)
ENG_EASE_CLASS(EaseElasticOut)
#undef ENG_EASE_CLASS

// Frame animation: shows named sprite frames in turn on its target (through
// Node::setSpriteFrame), each for delayPerFrame seconds. Wrap it in RepeatForever to loop.
class Animate : public FiniteTimeAction {
public:
    // Frames from the sprite-frame cache by name; a missing name logs once and is skipped.
    static Animate* create(const std::vector<std::string>& frameNames, float delayPerFrame);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animate* clone() const override;
    std::size_t getFrameCount() const { return frames_.size(); }  // frames found
protected:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0;
    int lastIndex_ = -1;
};

}  // namespace eng
