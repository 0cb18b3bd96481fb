// The cat's movement and collision rectangle, and the cat as the level checker and the
// autoplay simulate it, frame by frame.
//
// The cat clings to the left wall (x 50) or the right wall (x 490) at height 300. A
// tap sends it towards the other wall at 800 units per second (a leap from wall to
// wall takes 0.55 s); a tap in flight turns it back once the jump lock has run out.
// Its collision rectangle is 120 high from 20 below its centre: 110 wide into the
// track on a wall, the 80-wide leading part in flight.
#pragma once

#include <cstdint>

#include "game/rules/Rect.h"
#include "game/rules/RunRules.h"

namespace rules {

constexpr float kLeftWallX = 50, kRightWallX = 490;
constexpr float kCatX = 50, kCatY = 300;      // where a run puts it: on the left wall
constexpr float kCatSpeed = 800;              // sideways, units per second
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

// The jump lock, in frames of the run: no leap may start in the frame a leap started in
// nor in the 11 after it; the next may start 12 frames (0.2 s at 60 frames a second)
// after it. A frame counts once the cat has moved in it, so the lock holds while the run
// is paused. This is the one place the lock's length is written: the game's cat
// (CatSprite) and the simulated one (CatState) both keep a JumpLock.
constexpr int kJumpLockFrames = 12;

struct JumpLock {
    std::uint8_t left = 0;   // frames still locked, this one included; 0: free

    bool isFree() const { return left == 0; }
    void start() { left = kJumpLockFrames; }   // a leap starts
    void count() {                             // the cat's move of a frame is done
        if (left > 0) --left;
    }
};

// --- the cat as a simulation sees it ---
//
// A frame runs in the game's order: the tap (input), then the cat's move (the run's
// per-frame step), after which the frame counts for the jump lock.

struct CatRules {
    float dt = 1.0f / 60;
    int tapGap = 0;      // frames a player needs between two taps (0: no limit; at most 127)
    // Rules for frames of dt and a reaction time between taps, in seconds.
    static CatRules make(float dt, float reactionSeconds);
};

struct CatState {
    float x = kLeftWallX;
    std::int8_t direction = -1;    // -1 towards or on the left wall, 1 the right one
    bool jumping = false;          // in flight between the walls
    JumpLock lock;
    std::uint8_t sinceTap = 0;     // frames since the last tap, up to the tap gap

    static CatState start(const CatRules& rules);  // on the left wall, free to tap

    // The lock is over and the player has had time.
    bool mayTap(const CatRules& rules) const { return lock.isFree() && sinceTap >= rules.tapGap; }
    // One frame, with or without a tap.
    CatState next(bool tap, const CatRules& rules) const {
        CatState s = *this;
        if (tap && s.lock.isFree()) {  // a leap: nothing while the lock runs
            s.jumping = true;
            s.lock.start();
            s.direction = static_cast<std::int8_t>(-s.direction);
            s.sinceTap = 0;
        }
        if (moveCat(&s.x, s.direction, rules.dt) == CatMove::Landed) s.jumping = false;
        s.lock.count();
        if (s.sinceTap < rules.tapGap) ++s.sinceTap;   // the player's clock runs
        return s;
    }
    Rect rect() const { return catRectOf(x, kCatY, direction, jumping); }
};

}  // namespace rules
