// Proves that a sequence of levels can be survived at one constant speed by some
// sequence of taps, and measures how tight each level is.
//
// The search keeps, for every frame, the set of cat states some line of taps can
// reach alive (position, direction, in flight or not, jump lock and the time since
// the last tap; equal states are merged). From each state the next frame follows
// with or without a tap; a tap is only taken once the jump lock is over and at
// least the reaction time (0.25 s by default) after the line's previous tap, so no
// two taps of a line are closer than a player can follow. A state whose collision
// rectangle meets a harmful object of that frame's band is dropped. The levels are
// survivable when a state is left after the last frame.
//
// When no state is left, the level that ended the last lines is recorded and the
// search goes on from both walls once that level's objects have passed, so one run
// names every failing level.
//
// Margin of a chunk: along a surviving line, the least vertical clearance between
// the cat's rectangle and a harmful object of that chunk, taken in every frame in
// which the two overlap horizontally (the frames that decide whether a tap came
// early or late enough). The margin is
// that clearance on the best line for the chunk: the largest, over all lines that
// survive the whole sequence, of its least clearance in that chunk. In frames it
// is divided by the scroll per frame: roughly how many frames the taps around
// there could come earlier or later and the cat still pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/levelcheck/Level.h"

namespace levelcheck {

struct CheckOptions {
    float dt = 1.0f / 60;          // one frame
    float reactionSeconds = 0.25f;  // least time between two taps of a line
    bool avoidSpeedPickups = false; // lines never take the pear or the windmill (the speed stays)
    bool wantLine = false;          // give one surviving line of taps (SpeedResult::line)
};

struct Margin {
    bool known = true;    // false: a failure cut the chunk's stretch, there is no whole line
    bool tested = false;  // the best line passes some harmful object of the chunk in its column
    float units = 0;      // its least vertical clearance, in design units
    float frames = 0;     // the same in frames of scrolling
    int placement = -1;   // the object it is closest to (index in the level's placements)
    int frame = 0;        // and when
};

// A point where no line of taps survives: the frame the last lines ended, the
// object that ended most of them, and the cat's height as a y of that object's file.
struct Failure {
    int frame = 0;
    int chunk = -1;
    int placement = -1;
    float catFileY = 0;
};

struct SpeedResult {
    float speed = 0;
    bool survived = false;
    int frames = 0;                  // frames simulated
    std::vector<Failure> failures;   // in the order met; empty when survived
    std::vector<Margin> margins;     // one per chunk up to the last one proved
    std::size_t peakStates = 0;   // the most cat states in one frame
    std::vector<bool> line;       // with wantLine and survived: a tap or not in each frame 1 … frames
};

// Runs the chunks levels[order[0]], levels[order[1]], … (the first at 1500, as a
// run starts) at speed until chunk `last` has passed the cat.
SpeedResult checkSpeed(const std::vector<Level>& levels, const std::vector<int>& order, int last, float speed,
                       const CheckOptions& options = {});

// The run's cycle of levels: 1, 2, … count, then 1 again (the chunk proved last), and
// 2 above it as the run builds it. Indexes into the levels list.
std::vector<int> runCycle(int count);

}  // namespace levelcheck
