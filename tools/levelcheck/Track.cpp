#include "tools/levelcheck/Track.h"

#include <deque>

#include "game/rules/RunStep.h"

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

// The run's frame as the track plays it (rules::stepFrame): the chunks' scroll and the
// registry's band. One speed, and no cat: nothing the cat does changes the track.
struct TrackFrame {
    TrackFrame(const std::vector<Level>& l, const std::vector<int>& o, float s, bool harm, std::vector<Hazard>* h)
        : levels(l), order(o), speed(s), speedPickupsHarm(harm), hazards(h) {}

    const std::vector<Level>& levels;
    const std::vector<int>& order;
    float speed;
    bool speedPickupsHarm;

    std::vector<Object> objects;
    std::vector<float> chunkY;             // every chunk built so far, where it was last
    std::deque<int> pending;               // indexes into objects, in creation order
    std::vector<int> active;
    std::vector<std::size_t> firstObject;  // per chunk: its objects are objects[firstObject[c] …]
    std::vector<int> chunkLevel;           // per chunk: its index into levels, or -1
    std::vector<Hazard>* hazards;          // what the band tests, frame after frame
    int chunkA = 0, chunkB = 0;            // the live chunks
    float yA = 0, yB = 0;

    // A chunk of the next level in the order at y; its placements join the pending list.
    int build(float y) {
        const int chunk = static_cast<int>(chunkY.size());
        const int levelIndex = chunk < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(chunk)] : -1;
        chunkLevel.push_back(levelIndex);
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
    }
    // A live chunk's move; a replaced chunk's objects leave both lists with it.
    void move(int* chunk, float* y, const ChunkStep& step) {
        if (step.replaced) {
            const int gone = *chunk;
            dropChunkObjects(pending, active, [&](int index) { return at(index).chunk == gone; });
            *y = step.y;
            *chunk = build(*y);
        } else {
            *y = step.y;
        }
    }
    const Object& at(int index) const { return objects[static_cast<std::size_t>(index)]; }
    float yOf(const Object& o) const { return chunkY[static_cast<std::size_t>(o.chunk)]; }
    Hazard hazardOf(const Object& o) const {
        Hazard hz;
        hz.rect = layerRectOf(o.local, yOf(o));
        hz.chunk = o.chunk;
        hz.placement = o.placement;
        return hz;
    }

    void moveBackground(float) {}
    void moveCat(float) {}
    void moveTrack(float dt) {
        const TrackStep step = scrollTrack(speed, dt, 0, yA, yB);
        move(&chunkA, &yA, step.a);
        move(&chunkB, &yB, step.b);
        chunkY[static_cast<std::size_t>(chunkA)] = yA;
        chunkY[static_cast<std::size_t>(chunkB)] = yB;
    }
    void updateScore(float) {}
    void checkCollision(float) {
        admitPending(pending, active, [&](int index) { return at(index).bottom(yOf(at(index))); });
        walkBand(active, [&](int index) { return at(index).top(yOf(at(index))); }, [&](int index) {
            if (at(index).harmful) hazards->push_back(hazardOf(at(index)));
            return BandVisit::Keep;
        });
    }
};

}  // namespace

Track::Track(const std::vector<Level>& levels, const std::vector<int>& order, int last, float speed, float dt,
             bool speedPickupsHarm) {
    scroll_ = scrollOf(speed, dt);
    TrackFrame t(levels, order, speed, speedPickupsHarm, &hazards_);

    Slots s;
    t.yA = s.yA = kChunkStartY;
    t.yB = s.yB = kChunkStartY + kChunkHeight;
    t.chunkA = s.chunkA = t.build(t.yA);
    t.chunkB = s.chunkB = t.build(t.yB);
    slots_.push_back(s);
    bandStart_.push_back(0);
    seenStart_.push_back(0);

    for (;;) {
        stepFrame(t, dt);
        bandStart_.push_back(static_cast<std::uint32_t>(hazards_.size()));
        for (int chunk : {t.chunkA, t.chunkB}) {
            for (std::size_t i = t.firstObject[static_cast<std::size_t>(chunk)];
                 i < t.objects.size() && t.objects[i].chunk == chunk; ++i) {
                const Object& o = t.objects[i];
                if (!o.harmful) continue;
                const Hazard hz = t.hazardOf(o);
                if (hz.rect.maxY() >= 0 && hz.rect.y <= kScreenHeight) seen_.push_back(hz);
            }
        }
        seenStart_.push_back(static_cast<std::uint32_t>(seen_.size()));
        slots_.push_back(Slots{t.chunkA, t.chunkB, t.yA, t.yB});

        if (last < static_cast<int>(t.chunkY.size()) &&
            t.chunkY[static_cast<std::size_t>(last)] + kChunkHeight <= kDropTop) {
            break;
        }
    }
    chunkLevel_ = std::move(t.chunkLevel);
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
