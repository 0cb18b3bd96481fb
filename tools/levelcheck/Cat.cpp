#include "tools/levelcheck/Cat.h"

#include <algorithm>

namespace levelcheck {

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
    r.lockFrames = framesFor(kJumpLockSeconds, dt) + 1;
    r.tapGap = std::min(framesFor(reactionSeconds, dt), 127);
    return r;
}

CatState CatState::start(const CatRules& rules) {
    CatState s;
    s.sinceTap = static_cast<std::uint8_t>(std::min(rules.tapGap, 255));
    return s;
}

bool CatState::mayTap(const CatRules& rules) const { return lockLeft == 0 && sinceTap >= rules.tapGap; }

CatState CatState::next(bool tap, const CatRules& rules) const {
    CatState s = *this;
    if (tap && lockLeft == 0) {  // jump(): nothing while the lock runs
        s.jumping = true;
        s.lockLeft = static_cast<std::uint8_t>(rules.lockFrames);
        s.direction = static_cast<std::int8_t>(-s.direction);
        s.sinceTap = 0;
    }
    // The cat's update: x moves by dt × 800 in float, and stops on the wall it reaches.
    if (s.direction == -1) {
        if (s.x > kLeftWallX) {
            float nx = s.x - rules.dt * kCatSpeed;
            if (nx <= kLeftWallX) {
                nx = kLeftWallX;
                s.jumping = false;
            }
            s.x = nx;
        }
    } else {
        if (s.x < kRightWallX) {
            float nx = s.x + rules.dt * kCatSpeed;
            if (nx >= kRightWallX) {
                nx = kRightWallX;
                s.jumping = false;
            }
            s.x = nx;
        }
    }
    // Actions: the lock counts down; the player's clock runs.
    if (s.lockLeft > 0) --s.lockLeft;
    if (s.sinceTap < rules.tapGap) ++s.sinceTap;
    return s;
}

Box CatState::box() const {
    const float bottom = kCatY - 20, height = 120;
    float left, width;
    if (direction == -1) {
        width = jumping ? 80.0f : 110.0f;
        left = jumping ? x - 80.0f : x;
    } else {
        width = jumping ? 80.0f : 110.0f;
        left = jumping ? x : x - 110.0f;
    }
    return Box{left, bottom, left + width, bottom + height};
}

}  // namespace levelcheck
