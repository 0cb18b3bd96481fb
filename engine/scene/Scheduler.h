// Timers and per-frame updates. Targets are plain pointers (usually nodes).
//
// In one Scheduler::update(dt): per-frame updates first (lower priority first, then
// the order of scheduling), then keyed timers (in the order of scheduling). A timer
// or update unscheduled from inside any callback (itself or another) is not called
// again, also not later in the same frame. A timer fires at most once per frame;
// its first call comes on the first frame at which `delay` (or, without a delay,
// `interval`) seconds have passed, and the leftover time carries over.
#pragma once

#include <string>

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

    void update(float dt);
    void clear();                 // drops everything (engine reset between tests)
};

}  // namespace eng
