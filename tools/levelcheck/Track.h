// The scrolling track of a run at one constant speed, frame by frame, as the game
// layer, the map chunks and the sprite registry move it: two chunks 1920 high, the
// first at 1500 and the second at 3420, both moved down by speed × dt each frame; a
// chunk whose top has passed below the screen (y + 1920 ≤ 0) is replaced by the next
// level's chunk on top of the other one. The registry's pending list gets every
// chunk's placements in file order; each frame it admits from the front of that list
// while the object's bottom edge is at most 500, stopping at the first one still
// higher, and an admitted object whose top edge is at most 250 is dropped untested;
// a chunk that is replaced takes its objects out of both lists.
// What is left of the harmful objects is what the cat is tested against that frame.
// Beside that band the track also lists every harmful object on the screen, for the
// margins: the band decides what is tested, but how near the cat comes to an object
// is plain geometry (an object below 250 or above 500 cannot touch the cat's
// rectangle, 280 to 400, anyway). The cat does not change any of this: fruit and
// pick-ups it touches leave the lists but never stop or kill anything, so the track
// can be worked out once per speed. Every number and sum is the game's (game/rules).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/levelcheck/Level.h"

namespace levelcheck {

// One harmful object tested in one frame.
struct Hazard {
    Rect rect;          // its collision rectangle that frame, in the run's layer
    int chunk = 0;      // which chunk it belongs to: 0 is the run's first
    int placement = 0;  // its index in that level's placements
};

class Track {
public:
    // Scrolls the chunks built from levels[order[0]], levels[order[1]], … (indexes
    // into levels; past the end of order a chunk is empty) at speed, dt per frame,
    // until chunk `last` has passed the collision band (its top at most 250).
    // With speedPickupsHarm the pear and the windmill pick-ups count as harmful too: a
    // line that never takes them keeps the run at that one speed, as the game plays it.
    Track(const std::vector<Level>& levels, const std::vector<int>& order, int last, float speed, float dt,
          bool speedPickupsHarm = false);

    int frames() const { return static_cast<int>(bandStart_.size()) - 1; }  // frames 1 … frames()
    std::span<const Hazard> band(int frame) const;                          // harmful objects tested in a frame
    std::span<const Hazard> onScreen(int frame) const;                      // harmful objects seen in a frame
    float scrollPerFrame() const { return scroll_; }                         // speed × dt, as the run computes it
    // The y of a chunk (its bottom edge in the layer) after a frame, if it was on the track.
    bool chunkY(int chunk, int frame, float* y) const;
    // The two live chunks' y after a frame (the run's chunk A and chunk B).
    void liveChunkY(int frame, float* a, float* b) const;
    int levelIndexOf(int chunk) const;  // index into levels, or -1 for an empty chunk

private:
    std::vector<Hazard> hazards_;
    std::vector<std::uint32_t> bandStart_;  // hazards of frame f: [bandStart_[f-1], bandStart_[f])
    std::vector<Hazard> seen_;
    std::vector<std::uint32_t> seenStart_;  // the same for onScreen
    struct Slots {
        int chunkA, chunkB;
        float yA, yB;
    };
    std::vector<Slots> slots_;  // per frame, after it (index 0: before the first)
    std::vector<int> chunkLevel_;
    float scroll_ = 0;
};

}  // namespace levelcheck
