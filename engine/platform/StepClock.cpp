#include "engine/platform/StepClock.h"

#include <cmath>

namespace eng {

namespace {
// A step is due from this share of it on: the time a display gives a frame jitters
// around the interval, and a step that waited for the next frame would stutter.
constexpr double kEarly = 1.0 / 8;
}  // namespace

StepClock::StepClock(double stepSeconds, int maxSteps)
    : step_(stepSeconds > 0 ? stepSeconds : 1.0 / 60), maxSteps_(maxSteps > 0 ? maxSteps : 1) {}

int StepClock::advance(double seconds) {
    if (seconds > 0 && std::isfinite(seconds)) owed_ += seconds;
    const double due = std::floor((owed_ + step_ * kEarly) / step_);
    if (due <= 0) return 0;
    if (due > maxSteps_) {
        // A stall: the few steps run, the rest is dropped.
        dropped_ += owed_ - maxSteps_ * step_;
        owed_ = 0;
        return maxSteps_;
    }
    owed_ -= due * step_;   // a little below zero after an early step: the next frame pays it back
    return static_cast<int>(due);
}

void StepClock::restart() {
    owed_ = 0;
}

}  // namespace eng
