// The cat's movement and collision rectangle, and the cat as the level checker and the
// autoplay simulate it, frame by frame.
//
// The cat clings to the left wall (x 50) or the right wall (x 490) at height 300. A
// tap sends it towards the other wall at 800 units per second (a leap from wall to
// wall takes 0.55 s); a tap in flight turns it back once the 0.2 s jump lock has run
// out. Its collision rectangle is 120 high from 20 below its centre: 110 wide into the
// track on a wall, the 80-wide leading part in flight.
#pragma once

#include <cstdint>

#include "game/rules/Rect.h"

namespace rules {

constexpr float kLeftWallX = 50, kRightWallX = 490;
constexpr float kCatX = 50, kCatY = 300;      // where a run puts it: on the left wall
constexpr float kCatSpeed = 800;              // sideways, units per second
constexpr float kJumpLockSeconds = 0.2f;      // after a leap starts, no other may start
constexpr float kCatScale = 0.9f;
constexpr float kInvincibleSeconds = 3.0f;    // the blink after the windmill
constexpr int kInvincibleBlinks = 8;

// Direction -1: heading for or on the left wall; 1 (and any other value): the right one.
// All 120 high from 20 below the centre; on a wall 110 into the track, in flight the
// 80-wide leading part.
inline Rect catRectOf(float x, float y, int direction, bool jumping) {
    const float bottom = y - 20, height = 120;
    if (direction == -1) return jumping ? Rect{x - 80, bottom, 80, height} : Rect{x, bottom, 110, height};
    return jumping ? Rect{x, bottom, 80, height} : Rect{x - 110, bottom, 110, height};
}

// One frame of the cat's sideways move, on x in place (dt × 800 in float). Moving: it
// is in flight; Landed: it reached its wall in this frame and stands on it exactly;
// AtWall: it was on its wall already and did not move.
enum class CatMove { Moving, Landed, AtWall };
inline CatMove moveCat(float* x, int direction, float dt) {
    if (direction == -1) {
        if (!(*x > kLeftWallX)) return CatMove::AtWall;
        float nx = *x - dt * kCatSpeed;
        const bool landed = nx <= kLeftWallX;
        if (landed) nx = kLeftWallX;
        *x = nx;
        return landed ? CatMove::Landed : CatMove::Moving;
    }
    if (direction == 1) {
        if (!(*x < kRightWallX)) return CatMove::AtWall;
        float nx = *x + dt * kCatSpeed;
        const bool landed = nx >= kRightWallX;
        if (landed) nx = kRightWallX;
        *x = nx;
        return landed ? CatMove::Landed : CatMove::Moving;
    }
    return CatMove::AtWall;
}

// The jump lock's wait, as the cat's DelayTime runs it. A tap comes in the input phase
// of its frame, and the lock's first step, in that frame's action phase, counts none
// of the frame (an action counts from the end of the frame it was started in): so it
// waits one frame less than 0.2 s, and the next leap may start 0.2 s after the tap,
// 12 frames later at 60 frames a second.
inline float jumpLockDelay(float frameSeconds) {
    return frameSeconds > 0 && frameSeconds < kJumpLockSeconds ? kJumpLockSeconds - frameSeconds
                                                               : kJumpLockSeconds;
}

// --- the cat as a simulation sees it ---
//
// A frame runs in the engine's order: the tap (input), the cat's move (the run's
// per-frame step), then the actions, where the jump lock counts down. The lock is a
// Sequence(DelayTime(jumpLockDelay(dt)), CallFunc) on the cat, which ends in frame
// k + 11 after a tap in frame k (at 1/60 s), so the next tap can land in k + 12.

struct CatRules {
    float dt = 1.0f / 60;
    int lockFrames = 0;  // frames from a tap until the lock's end has been counted
    int tapGap = 0;      // frames a player needs between two taps (0: no limit; at most 127)
    // Rules for frames of dt and a reaction time between taps, in seconds.
    static CatRules make(float dt, float reactionSeconds);
};

struct CatState {
    float x = kLeftWallX;
    std::int8_t direction = -1;    // -1 towards or on the left wall, 1 the right one
    bool jumping = false;          // in flight between the walls
    std::uint8_t lockLeft = 0;     // action phases until a jump may start again
    std::uint8_t sinceTap = 0;     // frames since the last tap, up to the tap gap

    static CatState start(const CatRules& rules);  // on the left wall, free to tap

    // The lock is over and the player has had time.
    bool mayTap(const CatRules& rules) const { return lockLeft == 0 && sinceTap >= rules.tapGap; }
    // One frame, with or without a tap.
    CatState next(bool tap, const CatRules& rules) const {
        CatState s = *this;
        if (tap && lockLeft == 0) {  // a leap: nothing while the lock runs
            s.jumping = true;
            s.lockLeft = static_cast<std::uint8_t>(rules.lockFrames);
            s.direction = static_cast<std::int8_t>(-s.direction);
            s.sinceTap = 0;
        }
        if (moveCat(&s.x, s.direction, rules.dt) == CatMove::Landed) s.jumping = false;
        // Actions: the lock counts down; the player's clock runs.
        if (s.lockLeft > 0) --s.lockLeft;
        if (s.sinceTap < rules.tapGap) ++s.sinceTap;
        return s;
    }
    Rect rect() const { return catRectOf(x, kCatY, direction, jumping); }
};

}  // namespace rules
