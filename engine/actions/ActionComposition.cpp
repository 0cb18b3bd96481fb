// Sequence, Spawn, Repeat and RepeatForever.
//
// Sequence, Spawn and Repeat map their own progress to time and hand each child the
// share of it that falls into the child's span, so the leftover of a frame that ends
// one child flows into the next. A child that ends gets update(1) and stop(); a child
// may call game code (CallFunc) that stops or restarts the composition itself, so
// after each child call the loop checks runs_ and leaves if it changed.
#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"

namespace eng {

namespace {

std::vector<RefPtr<FiniteTimeAction>> keepNonNull(const std::vector<FiniteTimeAction*>& in,
                                                  const char* kind) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    out.reserve(in.size());
    std::size_t nulls = 0;
    for (FiniteTimeAction* a : in) {
        if (a) {
            out.emplace_back(a);
        } else {
            ++nulls;
        }
    }
    if (nulls) ENG_LOGW("Actions", "%s: %zu of %zu actions are null; skipped", kind, nulls, in.size());
    return out;
}

float clampedProgress(float t) { return std::clamp(t, 0.0f, 1.0f); }

}  // namespace

// ---------------------------------------------------------------- Sequence

Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions) {
    auto* s = new Sequence();
    s->actions_ = keepNonNull(actions, "Sequence");
    double end = 0;
    for (const auto& a : s->actions_) {
        end += a->getDuration();
        s->ends_.push_back(end);
    }
    s->duration_ = static_cast<float>(end);
    s->autorelease();
    return s;
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    if (!actions_.empty()) {   // the first action captures its start values now, like a lone one
        actions_[0]->startWithTarget(target);
        currentStarted_ = true;
    }
}

void Sequence::update(float t) {
    if (!target_) return;
    const double total = ends_.empty() ? 0.0 : ends_.back();
    const bool finishing = t >= 1.0f;
    const double now = finishing ? total : clampedProgress(t) * total;
    const unsigned run = runs_;
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_].get();
        if (!currentStarted_) {
            currentStarted_ = true;
            a->startWithTarget(target_);
        }
        const double begin = current_ == 0 ? 0.0 : ends_[current_ - 1];
        const double end = ends_[current_];
        if (!finishing && now + kTimeMargin < end) {
            a->update(static_cast<float>(std::clamp((now - begin) / (end - begin), 0.0, 1.0)));
            return;
        }
        a->update(1.0f);
        if (runs_ != run) return;
        a->stop();
        if (runs_ != run) return;
        ++current_;
        currentStarted_ = false;
    }
}

void Sequence::stop() {
    if (target_ && current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    FiniteTimeAction::stop();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    for (const auto& a : actions_) copies.push_back(a->clone());
    return create(std::move(copies));
}

// ---------------------------------------------------------------- Spawn

Spawn* Spawn::create(std::vector<FiniteTimeAction*> actions) {
    auto* s = new Spawn();
    s->actions_ = keepNonNull(actions, "Spawn");
    s->ended_.assign(s->actions_.size(), false);
    for (const auto& a : s->actions_) s->duration_ = std::max(s->duration_, a->getDuration());
    s->autorelease();
    return s;
}

void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    ended_.assign(actions_.size(), false);
    for (const auto& a : actions_) a->startWithTarget(target);
}

void Spawn::update(float t) {
    if (!target_) return;
    const bool finishing = t >= 1.0f;
    const double now = finishing ? duration_ : clampedProgress(t) * static_cast<double>(duration_);
    const unsigned run = runs_;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (ended_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        const double d = a->getDuration();
        if (!finishing && now + kTimeMargin < d) {
            a->update(static_cast<float>(now / d));
            if (runs_ != run) return;
            continue;
        }
        a->update(1.0f);
        if (runs_ != run) return;
        a->stop();
        if (runs_ != run) return;
        ended_[i] = true;
    }
}

void Spawn::stop() {
    if (target_) {
        for (std::size_t i = 0; i < actions_.size(); ++i) {
            if (!ended_[i]) actions_[i]->stop();
        }
    }
    FiniteTimeAction::stop();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    for (const auto& a : actions_) copies.push_back(a->clone());
    return create(std::move(copies));
}

// ---------------------------------------------------------------- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        ENG_LOGW("Actions", "Repeat: no action to repeat");
        return nullptr;
    }
    auto* r = new Repeat();
    r->inner_ = action;
    r->times_ = times;
    r->duration_ = static_cast<float>(static_cast<double>(action->getDuration()) * times);
    r->autorelease();
    return r;
}

void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::update(float t) {
    if (!target_) return;
    const double d = inner_->getDuration();
    const bool finishing = t >= 1.0f;
    const double now = finishing ? d * times_ : clampedProgress(t) * d * times_;
    const unsigned run = runs_;
    while (done_ < times_) {
        const double begin = d * done_;
        if (!finishing && now + kTimeMargin < begin + d) {
            inner_->update(static_cast<float>(std::clamp((now - begin) / d, 0.0, 1.0)));
            return;
        }
        inner_->update(1.0f);
        if (runs_ != run) return;
        inner_->stop();
        if (runs_ != run) return;
        ++done_;
        if (done_ < times_) inner_->startWithTarget(target_);   // fresh start values each time
    }
}

void Repeat::stop() {
    if (target_ && done_ < times_) inner_->stop();
    FiniteTimeAction::stop();
}

Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        ENG_LOGW("Actions", "RepeatForever: no action to repeat");
        return nullptr;
    }
    auto* r = new RepeatForever();
    r->inner_ = action;
    r->autorelease();
    return r;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    if (dt > 0) elapsed_ += dt;
    const double d = inner_->getDuration();
    const unsigned run = runs_;
    if (d <= kTimeMargin) {   // an instant action: once per frame, or this would never return
        inner_->update(1.0f);
        if (runs_ != run) return;
        inner_->stop();
        if (runs_ != run) return;
        inner_->startWithTarget(target_);
        elapsed_ = 0;
        return;
    }
    while (elapsed_ + kTimeMargin >= d) {
        inner_->update(1.0f);
        if (runs_ != run) return;
        inner_->stop();
        if (runs_ != run) return;
        elapsed_ = std::max(0.0, elapsed_ - d);
        inner_->startWithTarget(target_);
    }
    inner_->update(static_cast<float>(elapsed_ / d));
}

void RepeatForever::stop() {
    if (target_) inner_->stop();
    Action::stop();
}

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

}  // namespace eng
