// The action base classes and the single actions: moves, scale, fades, blink, delay
// and the instant ones.
#include "engine/actions/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// Linear blend that lands on exactly `to` at the end (t exactly 1), whatever the rounding
// of to - from; an eased progress past 1 (a back-out or elastic overshoot) goes past `to`.
float blend(float from, float to, float t) { return t == 1.0f ? to : from + (to - from) * t; }

}  // namespace

// ---------------------------------------------------------------- Action

void Action::startWithTarget(Node* target) {
    target_ = target;
    ++runs_;
}

void Action::stop() {
    target_ = nullptr;
    ++runs_;
}

float Action::checkedDuration(float seconds, const char* kind) {
    if (seconds >= 0.0f && std::isfinite(seconds)) return seconds;
    ENG_LOGW("Actions", "%s: duration %g is not a time; using 0", kind, static_cast<double>(seconds));
    return 0.0f;
}

// ---------------------------------------------------------------- FiniteTimeAction

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

void FiniteTimeAction::step(float dt) {
    if (!target_ || done_) return;
    if (dt > 0) elapsed_ += dt;
    if (elapsed_ + kTimeMargin >= duration_) {
        done_ = true;   // before update: game code called from it sees a finished action
        update(1.0f);
    } else {
        update(static_cast<float>(elapsed_ / duration_));
    }
}

bool FiniteTimeAction::isDone() const { return done_; }

// ---------------------------------------------------------------- MoveTo / MoveBy

MoveTo* MoveTo::create(float duration, Vec2 to) {
    auto* a = new MoveTo();
    a->duration_ = checkedDuration(duration, "MoveTo");
    a->to_ = to;
    return autoreleased(a);
}

void MoveTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(Vec2(blend(from_.x, to_.x, t), blend(from_.y, to_.y, t)));
}

MoveTo* MoveTo::clone() const { return create(duration_, to_); }

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    auto* a = new MoveBy();
    a->duration_ = checkedDuration(duration, "MoveBy");
    a->delta_ = delta;
    return autoreleased(a);
}

void MoveBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever moved the target since the last frame moves the path along with it.
    start_ = start_ + (target_->getPosition() - previous_);
    const Vec2 p = t >= 1.0f ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

// ---------------------------------------------------------------- ScaleTo

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->duration_ = checkedDuration(duration, "ScaleTo");
    a->toX_ = sx;
    a->toY_ = sy;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScale(blend(fromX_, toX_, t), blend(fromY_, toY_, t));
}

ScaleTo* ScaleTo::clone() const { return create(duration_, toX_, toY_); }

// ---------------------------------------------------------------- fades

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    auto* a = new FadeTo();
    a->duration_ = checkedDuration(duration, "FadeTo");
    a->to_ = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    const float v = blend(from_, to_, t);
    // An eased progress may overshoot the range for a moment.
    target_->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->duration_ = checkedDuration(duration, "FadeIn");
    a->to_ = 255;
    return autoreleased(a);
}

FadeIn* FadeIn::clone() const { return create(duration_); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->duration_ = checkedDuration(duration, "FadeOut");
    a->to_ = 0;
    return autoreleased(a);
}

FadeOut* FadeOut::clone() const { return create(duration_); }

// ---------------------------------------------------------------- Blink

Blink* Blink::create(float duration, int times) {
    auto* a = new Blink();
    a->duration_ = checkedDuration(duration, "Blink");
    a->times_ = std::max(times, 0);
    return autoreleased(a);
}

void Blink::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f || times_ == 0) {
        target_->setVisible(originalVisible_);
        return;
    }
    const float slice = 1.0f / static_cast<float>(times_);
    const float within = std::fmod(std::max(t, 0.0f), slice);
    target_->setVisible(within < slice / 2 ? !originalVisible_ : originalVisible_);
}

void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    FiniteTimeAction::stop();
}

Blink* Blink::clone() const { return create(duration_, times_); }

// ---------------------------------------------------------------- DelayTime

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->duration_ = checkedDuration(duration, "DelayTime");
    return autoreleased(a);
}

DelayTime* DelayTime::clone() const { return create(duration_); }

// ---------------------------------------------------------------- instant actions

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

void CallFunc::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    called_ = false;
}

void CallFunc::update(float) {
    if (!target_ || called_ || !fn_) return;
    called_ = true;
    RefPtr<CallFunc> keep(this);   // the function may drop the last other share of this action
    fn_();
}

CallFunc* CallFunc::clone() const { return create(fn_); }

Show* Show::create() { return autoreleased(new Show()); }

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Show* Show::clone() const { return create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Hide* Hide::clone() const { return create(); }

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }

void RemoveSelf::update(float) {
    // The cleanup stops every action of the target, this one included: keep nothing
    // from `this` across the call.
    if (Node* target = target_) target->removeFromParent(true);
}

RemoveSelf* RemoveSelf::clone() const { return create(); }

}  // namespace eng
