#include "tools/levelcheck/Track.h"

#include <algorithm>
#include <deque>

namespace levelcheck {

namespace {

// One object of a built chunk, with the sprite's own numbers: its centre at
// chunk-local (x, 1920 − y), its collision rectangle centred on it.
struct Object {
    int chunk = 0;
    int placement = 0;
    bool harmful = false;
    float localY = 0;    // centre height in the chunk
    Rect local;          // collision rectangle, chunk-local
    float bottom(float chunkY) const { return bottomOf(localY, chunkY, local.height); }
    float top(float chunkY) const { return topOf(localY, chunkY, local.height); }
};

}  // namespace

Track::Track(const std::vector<Level>& levels, const std::vector<int>& order, int last, float speed, float dt,
             bool speedPickupsHarm) {
    scroll_ = scrollOf(speed, dt);
    std::vector<Object> objects;
    std::vector<float> chunkY;        // every chunk built so far, where it was last
    std::deque<int> pending;          // indexes into objects, in creation order
    std::vector<int> active;
    std::vector<std::size_t> firstObject;  // per chunk: its objects are objects[firstObject[c] …]

    auto build = [&](float y) {
        const int chunk = static_cast<int>(chunkY.size());
        const int levelIndex = chunk < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(chunk)] : -1;
        chunkLevel_.push_back(levelIndex);
        chunkY.push_back(y);
        firstObject.push_back(objects.size());
        if (levelIndex < 0) return chunk;
        const Level& level = levels[static_cast<std::size_t>(levelIndex)];
        for (std::size_t i = 0; i < level.placements.size(); ++i) {
            const Placement& p = level.placements[i];
            Object o;
            o.chunk = chunk;
            o.placement = static_cast<int>(i);
            const Contact contact = contactOf(p.type);
            o.harmful = contact == Contact::Harmful ||
                        (speedPickupsHarm && (contact == Contact::Pear || contact == Contact::Windmill));
            o.localY = kChunkHeight - p.y;
            // A type without a body keeps the size 0 × 0: an empty rectangle at its centre.
            o.local = localRectOf(p.x, o.localY, bodyOf(p.type).value_or(Body{}));
            pending.push_back(static_cast<int>(objects.size()));
            objects.push_back(o);
        }
        return chunk;
    };
    // A replaced chunk's objects leave both lists with it.
    auto drop = [&](int chunk) {
        auto ofChunk = [&](int index) { return objects[static_cast<std::size_t>(index)].chunk == chunk; };
        std::erase_if(pending, ofChunk);
        std::erase_if(active, ofChunk);
    };

    auto hazardOf = [&](const Object& o) {
        Hazard hz;
        hz.rect = layerRectOf(o.local, chunkY[static_cast<std::size_t>(o.chunk)]);
        hz.chunk = o.chunk;
        hz.placement = o.placement;
        return hz;
    };

    Slots s;
    s.chunkA = build(kChunkStartY);
    s.chunkB = build(kChunkStartY + kChunkHeight);
    s.yA = kChunkStartY;
    s.yB = kChunkStartY + kChunkHeight;
    slots_.push_back(s);
    bandStart_.push_back(0);
    seenStart_.push_back(0);

    for (;;) {
        // The chunks' move: both new heights are read before either chunk is replaced.
        const float a = s.yA - scroll_;
        const float b = s.yB - scroll_;
        if (chunkHasLeft(a)) {
            drop(s.chunkA);
            s.yA = replacementY(a);
            s.chunkA = build(s.yA);
        } else {
            s.yA = a;
        }
        if (chunkHasLeft(b)) {
            drop(s.chunkB);
            s.yB = replacementY(b);
            s.chunkB = build(s.yB);
        } else {
            s.yB = b;
        }
        chunkY[static_cast<std::size_t>(s.chunkA)] = s.yA;
        chunkY[static_cast<std::size_t>(s.chunkB)] = s.yB;

        // The registry: admission in list order, then the band.
        while (!pending.empty()) {
            const Object& o = objects[static_cast<std::size_t>(pending.front())];
            if (o.bottom(chunkY[static_cast<std::size_t>(o.chunk)]) > kAdmitBottom) break;
            active.push_back(pending.front());
            pending.pop_front();
        }
        std::size_t kept = 0;
        for (int index : active) {
            const Object& o = objects[static_cast<std::size_t>(index)];
            if (o.top(chunkY[static_cast<std::size_t>(o.chunk)]) <= kDropTop) continue;
            active[kept++] = index;
            if (o.harmful) hazards_.push_back(hazardOf(o));
        }
        active.resize(kept);
        bandStart_.push_back(static_cast<std::uint32_t>(hazards_.size()));
        for (int chunk : {s.chunkA, s.chunkB}) {
            for (std::size_t i = firstObject[static_cast<std::size_t>(chunk)];
                 i < objects.size() && objects[i].chunk == chunk; ++i) {
                const Object& o = objects[i];
                if (!o.harmful) continue;
                const Hazard hz = hazardOf(o);
                if (hz.rect.maxY() >= 0 && hz.rect.y <= kScreenHeight) seen_.push_back(hz);
            }
        }
        seenStart_.push_back(static_cast<std::uint32_t>(seen_.size()));
        slots_.push_back(s);

        if (last < static_cast<int>(chunkY.size()) &&
            chunkY[static_cast<std::size_t>(last)] + kChunkHeight <= kDropTop) {
            break;
        }
    }
}

std::span<const Hazard> Track::band(int frame) const {
    const std::uint32_t from = bandStart_[static_cast<std::size_t>(frame - 1)];
    const std::uint32_t to = bandStart_[static_cast<std::size_t>(frame)];
    return {hazards_.data() + from, hazards_.data() + to};
}

std::span<const Hazard> Track::onScreen(int frame) const {
    const std::uint32_t from = seenStart_[static_cast<std::size_t>(frame - 1)];
    const std::uint32_t to = seenStart_[static_cast<std::size_t>(frame)];
    return {seen_.data() + from, seen_.data() + to};
}

bool Track::chunkY(int chunk, int frame, float* y) const {
    const Slots& s = slots_[static_cast<std::size_t>(frame)];
    if (chunk == s.chunkA) *y = s.yA;
    else if (chunk == s.chunkB) *y = s.yB;
    else return false;
    return true;
}

void Track::liveChunkY(int frame, float* a, float* b) const {
    const Slots& s = slots_[static_cast<std::size_t>(frame)];
    *a = s.yA;
    *b = s.yB;
}

int Track::levelIndexOf(int chunk) const {
    return chunk >= 0 && chunk < static_cast<int>(chunkLevel_.size()) ? chunkLevel_[static_cast<std::size_t>(chunk)] : -1;
}

}  // namespace levelcheck
