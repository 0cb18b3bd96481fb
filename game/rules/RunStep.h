// One frame of a run, composed once: the order of its steps, the track's scroll with the
// replacement of a chunk that has left, and the collision band's walk over the sprite
// registry's two lists. The run's layer steps it (GameLayer::update), and so do those
// that look ahead: the level checker's track and the autoplay's forecast. Each gives its
// own state and does the parts it models; the rules of every part are the ones here and
// in RunRules.h, so what the checker proves and the autoplay plans is what the game plays.
//
//   stepFrame(run, dt)
//     run.moveBackground(dt)   the backdrop (the game only)
//     run.moveCat(dt)          the cat's sideways move: moveCat, the jump lock (CatModel.h)
//     run.moveTrack(dt)        scrollTrack: the scroll, both chunks, the distance
//     run.updateScore(dt)      scoreOf and rampStep: the score, the speed ramp
//     run.checkCollision(dt)   admitPending, then walkBand: the registry's band and contacts
//
// After the step come the frame's later per-frame updates: each running prop slot
// counts its time down (propTimeRunsOut), which may end a prop and change the speed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "game/rules/RunRules.h"

namespace rules {

template <class Run>
void stepFrame(Run& run, float dt) {
    run.moveBackground(dt);
    run.moveCat(dt);
    run.moveTrack(dt);
    run.updateScore(dt);
    run.checkCollision(dt);
}

// --- the track ---

// Where one of the two live chunks is after a frame that scrolled d: moved down, or, if
// it has left the screen, replaced by the next level's chunk on top of the other one.
struct ChunkStep {
    float y = 0;             // the chunk's y, or its replacement's
    bool replaced = false;   // the chunk leaves (with its objects) and the next level's comes at y
};
inline ChunkStep stepChunk(float y, float d) {
    const float a = scrolledY(y, d);
    return chunkHasLeft(a) ? ChunkStep{replacementY(a), true} : ChunkStep{a, false};
}

// The track's move of one frame: the scroll speed × dt, the distance grown by its whole
// units, and both chunks, each from where it was before either is replaced (chunk A's
// replacement is built before chunk B's).
struct TrackStep {
    float d = 0;
    int distance = 0;
    ChunkStep a, b;
};
inline TrackStep scrollTrack(float speed, float dt, int distance, float yA, float yB) {
    const float d = scrollOf(speed, dt);
    return TrackStep{d, advanceDistance(distance, d), stepChunk(yA, d), stepChunk(yB, d)};
}

// --- the collision band over the registry's lists ---

// Admission: from the front of the pending list, each object whose bottom edge is at
// most 500 moves to the back of the active list; the walk stops at the first one still
// higher, whatever lies behind it. `bottomOf(object)` is its bottom edge in the layer.
template <class Pending, class Active, class BottomOf>
void admitPending(Pending& pending, Active& active, BottomOf&& bottomOf) {
    while (!pending.empty()) {
        if (bottomOf(pending.front()) > kAdmitBottom) break;
        active.push_back(std::move(pending.front()));
        pending.pop_front();
    }
}

// A chunk that leaves the track takes its objects out of both lists, wherever they are.
template <class Pending, class Active, class OfChunk>
void dropChunkObjects(Pending& pending, Active& active, OfChunk&& ofChunk) {
    std::erase_if(pending, ofChunk);
    std::erase_if(active, ofChunk);
}

// What the band's walk does with an object it tests.
enum class BandVisit {
    Keep,     // stays in the active list
    Remove,   // leaves it (a contact)
    Stop,     // the walk ends here; the object stays
};

// The walk over the active list, in its order: an object whose top edge is at most 250
// has passed the cat and leaves the list untested; `visit(object)` decides for each
// other one. An object is removed by identity, since a visit may have changed the list
// (a contact that ends the run takes the chunks, and their objects, with it).
template <class Active, class TopOf, class Visit>
void walkBand(Active& active, TopOf&& topOf, Visit&& visit) {
    for (std::size_t i = 0; i < active.size();) {
        const auto object = active[i];   // held for the length of its visit
        if (topOf(object) <= kDropTop) {
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        switch (visit(object)) {
            case BandVisit::Keep: ++i; break;
            case BandVisit::Stop: return;
            case BandVisit::Remove: {
                auto it = std::find(active.begin(), active.end(), object);
                if (it != active.end()) {
                    i = static_cast<std::size_t>(it - active.begin());
                    active.erase(it);
                }
                break;
            }
        }
    }
}

}  // namespace rules
