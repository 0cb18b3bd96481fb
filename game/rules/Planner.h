// The autoplay's look-ahead: from the cat as it is and the objects on the track,
// which frames to tap in over the next second or so so that the cat survives, with as
// much room to spare as it can get and, where that costs no safety, through the fruit.
//
// The track is forecast frame by frame as the run moves it: each frame scrolls
// speed × dt (the speed of that frame, which the forecast carries), the chunks move
// down by it in float, and every object's rectangle is its chunk-local one plus its
// chunk's y. The cat follows CatState (the tap, the move, the jump lock, the reaction
// time between taps). Every harmful object counts wherever it is: an object outside
// the collision band can't touch the cat's rectangle anyway, so the band's
// bookkeeping can be left out without making the plan less safe.
//
// The search keeps, frame by frame, every cat state some line of taps reaches alive
// (equal states merged) with the best value of a line to it: first its least
// clearance to the harmful objects in its column (capped, so that enough room counts
// as enough), then the fruit it passes through.
#pragma once

#include <cstdint>
#include <vector>

#include "game/rules/CatModel.h"
#include "game/rules/Rect.h"

namespace rules {

struct PlanObject {
    Rect local;          // collision rectangle, chunk-local
    int chunk = 0;       // index into PlanInput::chunkY
    bool harmful = false;
    bool coin = false;   // fruit worth coins (the rest of the harmless ones are pick-ups)
};

struct PlanInput {
    CatState cat;                     // as it stands before the next frame
    CatRules rules;
    std::vector<float> chunkY;        // each chunk's y before the next frame
    std::vector<PlanObject> objects;
    std::vector<float> scroll;        // the scroll of each frame ahead (the horizon is its size)
    int harmlessFrames = 0;           // frames ahead in which nothing harms the cat (invincibility)
};

struct Plan {
    bool found = false;               // some line survives the whole horizon
    std::vector<bool> taps;           // per frame ahead: tap in it
    float clearance = 0;              // its least clearance, units (capped)
    int coinFrames = 0;               // frames in which it touches fruit
    std::size_t peakStates = 0;
};

// The best line over the horizon, or found false when none survives it (the caller
// may then try with a shorter reaction time, or keep the cat where it is).
Plan planTaps(const PlanInput& input);

// Whether a given line of taps survives the horizon (for checking a plan made before).
bool survives(const PlanInput& input, const std::vector<bool>& taps);

// Clearances above this count the same: enough room.
constexpr float kEnoughClearance = 40;

}  // namespace rules
