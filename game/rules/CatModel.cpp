#include "game/rules/CatModel.h"

#include <algorithm>

namespace rules {

namespace {

// Frames of dt until a time of `seconds` is reached, with the engine's margin of
// 1 µs for float rounding (12 frames of 1/60 s make 0.2 s).
int framesFor(float seconds, float dt) {
    if (seconds <= 0) return 0;
    int n = 0;
    float t = 0;
    while (t < seconds - 1e-6f) {
        t += dt;
        ++n;
    }
    return n;
}

}  // namespace

CatRules CatRules::make(float dt, float reactionSeconds) {
    CatRules r;
    r.dt = dt;
    // The tap frame's action phase starts the lock without counting: one more.
    r.lockFrames = framesFor(jumpLockDelay(dt), dt) + 1;
    r.tapGap = std::min(framesFor(reactionSeconds, dt), 127);
    return r;
}

CatState CatState::start(const CatRules& rules) {
    CatState s;
    s.sinceTap = static_cast<std::uint8_t>(std::min(rules.tapGap, 255));
    return s;
}

}  // namespace rules
