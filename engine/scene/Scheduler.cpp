#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

namespace {
// Float frame times add up with rounding error (600 × 1/60 s is not exactly 10 s);
// a timer that is due within this margin fires in that frame.
constexpr double kDueMargin = 1e-6;
}  // namespace

struct Scheduler::Update {
    const void* target;
    int priority;
    TimerCallback cb;
    std::uint64_t order;
    bool paused;
    bool removed = false;
};

struct Scheduler::Timer {
    const void* target;
    std::string key;
    TimerCallback cb;
    double interval;
    double delay;
    double elapsed = 0;
    std::uint64_t callsLeft;     // 0: for ever
    std::uint64_t order;
    bool paused;
    bool firstCall = true;
    bool removed = false;
    bool held = false;           // scheduled earlier in this frame: counts from the next one
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(const void* target, int priority, TimerCallback cb, bool paused) {
    if (!target || !cb) {
        ENG_LOGW("Scheduler", "scheduleUpdate refused: %s", target ? "no callback" : "no target");
        return;
    }
    TargetEntry& entry = targets_[target];
    if (entry.update) dropUpdate(entry.update);   // re-scheduling replaces (new priority, new order)
    auto u = std::make_unique<Update>(
        Update{target, priority, std::move(cb), nextOrder_++, paused || pausedTargets_.count(target) > 0});
    targets_[target].update = u.get();
    if (updating_) {
        newUpdates_.push_back(std::move(u));
        return;
    }
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const std::unique_ptr<Update>& e) { return p < e->priority; });
    updates_.insert(pos, std::move(u));
}

void Scheduler::unscheduleUpdate(const void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end() && it->second.update) dropUpdate(it->second.update);
}

void Scheduler::schedule(const void* target, const std::string& key, TimerCallback cb, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!target || !cb) {
        ENG_LOGW("Scheduler", "schedule of timer \"%s\" refused: %s", key.c_str(),
                 target ? "no callback" : "no target");
        return;
    }
    unschedule(target, key);   // a key scheduled again replaces the old timer
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->cb = std::move(cb);
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    t->callsLeft = repeat == kRepeatForever ? 0 : std::uint64_t(repeat) + 1;
    t->order = nextOrder_++;
    t->paused = paused || pausedTargets_.count(target) > 0;
    t->held = holding_ && !updating_;
    targets_[target].timers.push_back(t.get());
    (updating_ ? newTimers_ : timers_).push_back(std::move(t));
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (Timer* t : it->second.timers) {
        if (t->key == key) {
            dropTimer(t);
            return;
        }
    }
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    pausedTargets_.erase(target);   // the address may be reused by a new object
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    // Copy: dropping edits the entry's list and finally erases the entry.
    std::vector<Timer*> timers = it->second.timers;
    Update* update = it->second.update;
    for (Timer* t : timers) dropTimer(t);
    if (update) dropUpdate(update);
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return false;
    return std::any_of(it->second.timers.begin(), it->second.timers.end(),
                       [&](const Timer* t) { return t->key == key; });
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.update != nullptr;
}

void Scheduler::pauseTarget(const void* target) {
    pausedTargets_.insert(target);
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    if (it->second.update) it->second.update->paused = true;
    for (Timer* t : it->second.timers) t->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(target);
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    if (it->second.update) it->second.update->paused = false;
    for (Timer* t : it->second.timers) t->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    return pausedTargets_.count(target) > 0;
}

void Scheduler::beginFrame() { holding_ = true; }

void Scheduler::update(float dt) {
    if (updating_) {
        ENG_LOGW("Scheduler", "update called from inside a timer or update: ignored");
        return;
    }
    updating_ = true;
    holding_ = false;
    // Index loops over lists that do not change during the walk: new entries wait in
    // newUpdates_/newTimers_, dropped ones are only flagged until compact().
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        Update* u = updates_[i].get();
        if (u->removed || u->paused) continue;
        u->cb(dt);
    }
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = timers_[i].get();
        if (t->held) {
            t->held = false;   // scheduled earlier in this frame: its first frame is the next
            continue;
        }
        if (t->removed || t->paused) continue;
        t->elapsed += dt;
        const double due = (t->firstCall && t->delay > 0) ? t->delay : t->interval;
        if (t->elapsed + kDueMargin < due) continue;
        const float callDt = static_cast<float>(t->elapsed);
        // Carry the leftover, but at most one interval: after a long frame a timer
        // catches up by one call, not by a burst of calls on the following frames.
        t->elapsed = std::clamp(t->elapsed - due, 0.0, t->interval);
        t->firstCall = false;
        // The last call is taken off the books before it runs, so the callback sees
        // itself unscheduled and may schedule the same key again.
        if (t->callsLeft != 0 && --t->callsLeft == 0) dropTimer(t);
        t->cb(callDt);
    }
    updating_ = false;
    compact();
}

void Scheduler::clear() {
    if (updating_) {
        // Called from inside a callback: flag everything, free it after the walk.
        for (auto& u : updates_) u->removed = true;
        for (auto& t : timers_) t->removed = true;
        dirty_ = true;
        newUpdates_.clear();
        newTimers_.clear();
    } else {
        updates_.clear();
        timers_.clear();
    }
    targets_.clear();
    pausedTargets_.clear();
    holding_ = false;
}

void Scheduler::dropUpdate(Update* u) {
    if (u->removed) return;
    u->removed = true;
    auto it = targets_.find(u->target);
    if (it != targets_.end() && it->second.update == u) {
        it->second.update = nullptr;
        forgetTargetIfEmpty(u->target);
    }
    if (updating_) {
        dirty_ = true;
        return;
    }
    std::erase_if(updates_, [u](const std::unique_ptr<Update>& e) { return e.get() == u; });
}

void Scheduler::dropTimer(Timer* t) {
    if (t->removed) return;
    t->removed = true;
    auto it = targets_.find(t->target);
    if (it != targets_.end()) {
        std::erase(it->second.timers, t);
        forgetTargetIfEmpty(t->target);
    }
    if (updating_) {
        dirty_ = true;
        return;
    }
    std::erase_if(timers_, [t](const std::unique_ptr<Timer>& e) { return e.get() == t; });
}

void Scheduler::forgetTargetIfEmpty(const void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end() && !it->second.update && it->second.timers.empty()) targets_.erase(it);
}

void Scheduler::compact() {
    if (dirty_) {
        std::erase_if(updates_, [](const std::unique_ptr<Update>& e) { return e->removed; });
        std::erase_if(timers_, [](const std::unique_ptr<Timer>& e) { return e->removed; });
        dirty_ = false;
    }
    for (auto& u : newUpdates_) {
        if (u->removed) continue;
        auto pos = std::upper_bound(updates_.begin(), updates_.end(), u->priority,
                                    [](int p, const std::unique_ptr<Update>& e) { return p < e->priority; });
        updates_.insert(pos, std::move(u));
    }
    newUpdates_.clear();
    for (auto& t : newTimers_) {
        if (!t->removed) timers_.push_back(std::move(t));
    }
    newTimers_.clear();
}

std::size_t Scheduler::updateCount() const {
    std::size_t n = 0;
    for (const auto* list : {&updates_, &newUpdates_})
        for (const auto& u : *list) n += !u->removed;
    return n;
}

std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    for (const auto* list : {&timers_, &newTimers_})
        for (const auto& t : *list) n += !t->removed;
    return n;
}

}  // namespace eng
