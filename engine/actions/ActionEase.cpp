// Easing wrappers around a finite action.
#include "engine/actions/Action.h"
#include "engine/actions/Easing.h"
#include "engine/base/Log.h"

namespace eng {

bool EaseAction::initWithAction(FiniteTimeAction* action) {
    if (!action) {
        ENG_LOGW("Actions", "easing: no action to ease");
        return false;
    }
    inner_ = action;
    duration_ = action->getDuration();
    return true;
}

void EaseAction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseAction::update(float t) {
    if (!target_) return;
    // The ends are pinned so that the inner action lands on exactly its target value.
    inner_->update(t >= 1.0f ? 1.0f : t <= 0.0f ? 0.0f : ease(t));
}

void EaseAction::stop() {
    if (target_) inner_->stop();
    FiniteTimeAction::stop();
}

#define ENG_EASE_IMPL(Name, curve)                             \
    Name* Name::create(FiniteTimeAction* action) {             \
        auto* e = new Name();                                  \
        if (!e->initWithAction(action)) {                      \
            e->release();                                      \
            return nullptr;                                    \
        }                                                      \
        e->autorelease();                                      \
        return e;                                              \
    }                                                          \
    Name* Name::clone() const { return create(inner_->clone()); } \
    float Name::ease(float t) const { return curve; }

ENG_EASE_IMPL(EaseBackIn, easing::backIn(t))
ENG_EASE_IMPL(EaseBackOut, easing::backOut(t))
ENG_EASE_IMPL(EaseBounceOut, easing::bounceOut(t))
ENG_EASE_IMPL(EaseElasticOut, easing::elasticOut(t))
#undef ENG_EASE_IMPL

}  // namespace eng
