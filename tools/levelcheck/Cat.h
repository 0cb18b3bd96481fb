// The cat as the run moves it, one frame at a time: it clings to the left wall
// (x 50) or the right wall (x 490) at height 300, a tap sends it towards the other
// wall at 800 units/s (a crossing takes 0.55 s), a tap in flight turns it back once
// the 0.2 s jump lock has run out. Its collision rectangle is 120 high from 20 below
// its centre: 110 wide into the track on a wall, the 80-wide leading part in flight.
//
// A frame runs in the engine's order: the tap (touch input), the cat's update, then
// the actions, where the lock counts down. The lock's Sequence(DelayTime(0.2),
// CallFunc) ends in frame k + ⌈0.2 / dt⌉ after a tap in frame k, so the next tap
// can land in the frame after that.
#pragma once

#include <cstdint>

#include "tools/levelcheck/Track.h"

namespace levelcheck {

constexpr float kLeftWallX = 50, kRightWallX = 490;
constexpr float kCatY = 300;
constexpr float kCatSpeed = 800;     // units per second, sideways
constexpr float kJumpLockSeconds = 0.2f;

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

    bool mayTap(const CatRules& rules) const;         // the lock is over and the player has had time
    CatState next(bool tap, const CatRules& rules) const;  // one frame, with or without a tap
    Box box() const;                                   // collision rectangle in the run layer

};

}  // namespace levelcheck
