// Timers and per-frame updates. Targets are plain pointers (usually nodes).
//
// In one Scheduler::update(dt): per-frame updates first (lower priority first, then
// the order of scheduling), then keyed timers (in the order of scheduling). A timer
// or update unscheduled from inside any callback (itself or another) is not called
// again, also not later in the same frame. A timer fires at most once per frame;
// its first call comes on the first frame at which `delay` (or, without a delay,
// `interval`) seconds have passed, and the leftover time carries over. A timer
// scheduled during a frame (its input, its timers, its actions) first counts in the
// next frame, so work deferred from a touch handler runs one frame later, as work
// deferred from a timer does.
// The exact firing rule is written down in engine/README.md ("Scheduler").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scene/Node.h"

namespace eng {

class Scheduler {
public:
    void scheduleUpdate(const void* target, int priority, TimerCallback cb, bool paused);
    void unscheduleUpdate(const void* target);
    void schedule(const void* target, const std::string& key, TimerCallback cb, float interval,
                  unsigned repeat, float delay, bool paused);
    void unschedule(const void* target, const std::string& key);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const void* target, const std::string& key) const;
    bool isUpdateScheduled(const void* target) const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // The Director calls this at the start of each frame: timers scheduled from now
    // until update() (scene changes, host callbacks and input of this frame) wait
    // for the next frame's update.
    void beginFrame();
    void update(float dt);
    void clear();                 // drops everything (engine reset between tests)
    // Live per-frame updates and timers (removed ones not counted), for soak runs' figures.
    std::size_t updateCount() const;
    std::size_t timerCount() const;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

private:
    struct Update;
    struct Timer;
    struct TargetEntry {
        Update* update = nullptr;        // the live per-frame update, if any
        std::vector<Timer*> timers;      // live timers, in the order of scheduling
    };
    void dropUpdate(Update* u);
    void dropTimer(Timer* t);
    void compact();
    void forgetTargetIfEmpty(const void* target);

    std::vector<std::unique_ptr<Update>> updates_;   // by priority, then order of scheduling
    std::vector<std::unique_ptr<Timer>> timers_;     // in order of scheduling
    std::vector<std::unique_ptr<Update>> newUpdates_;  // scheduled during update(): join after it
    std::vector<std::unique_ptr<Timer>> newTimers_;
    std::unordered_map<const void*, TargetEntry> targets_;
    std::unordered_set<const void*> pausedTargets_;
    std::uint64_t nextOrder_ = 0;
    bool updating_ = false;
    bool holding_ = false;               // between beginFrame() and update(): new timers wait
    bool dirty_ = false;                 // entries were dropped during update(): compact after it
};

}  // namespace eng
