#include "tools/levelcheck/Track.h"

#include <deque>

namespace levelcheck {

namespace {

constexpr float kChunkAStartY = 1500;  // the run's first chunk; the second sits on top of it
constexpr float kAdmitBottom = 500;    // an object's bottom edge at most this: the registry tests it
constexpr float kDropTop = 250;        // its top edge at most this: it has passed the cat
constexpr float kScreenTop = 960;

// One object of a built chunk, with the sprite's own numbers: its centre at
// chunk-local (x, 1920 − y), its collision rectangle centred on it. The half sizes
// are taken in double and narrowed, as the sprite base does.
struct Object {
    int chunk = 0;
    int placement = 0;
    bool harmful = false;
    float localY = 0;    // centre height in the chunk
    float rectX = 0;     // collision rectangle, chunk-local
    float rectY = 0;
    float w = 0, h = 0;
    double half() const { return static_cast<double>(h) * 0.5; }
    float bottom(float chunkY) const { return static_cast<float>(static_cast<double>(localY + chunkY) - half()); }
    float top(float chunkY) const { return static_cast<float>(static_cast<double>(localY + chunkY) + half()); }
};

}  // namespace

Track::Track(const std::vector<Level>& levels, const std::vector<int>& order, int last, float speed, float dt) {
    scroll_ = speed * dt;
    std::vector<Object> objects;
    std::vector<float> chunkY;        // every chunk built so far; a removed one keeps sliding down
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
            o.harmful = isHarmful(p.type);
            o.localY = kChunkHeight - p.y;
            // A type without a body keeps the size 0 × 0: an empty rectangle at its centre.
            Body body = bodyOf(p.type).value_or(Body{});
            o.w = body.width;
            o.h = body.height;
            o.rectX = static_cast<float>(static_cast<double>(p.x) - static_cast<double>(o.w) * 0.5);
            o.rectY = static_cast<float>(static_cast<double>(o.localY) - static_cast<double>(o.h) * 0.5);
            pending.push_back(static_cast<int>(objects.size()));
            objects.push_back(o);
        }
        return chunk;
    };

    auto boxOf = [&](const Object& o) {
        const float y = chunkY[static_cast<std::size_t>(o.chunk)];
        Hazard hz;
        hz.box.minX = o.rectX;
        hz.box.maxX = o.rectX + o.w;
        hz.box.minY = o.rectY + y;
        hz.box.maxY = hz.box.minY + o.h;
        hz.chunk = o.chunk;
        hz.placement = o.placement;
        return hz;
    };

    Slots s;
    s.chunkA = build(kChunkAStartY);
    s.chunkB = build(kChunkAStartY + kChunkHeight);
    s.yA = kChunkAStartY;
    s.yB = kChunkAStartY + kChunkHeight;
    slots_.push_back(s);
    bandStart_.push_back(0);
    seenStart_.push_back(0);

    for (;;) {
        // moveTMXMap: both new heights are read before either chunk is replaced.
        const float a = s.yA - scroll_;
        const float b = s.yB - scroll_;
        for (std::size_t c = 0; c < chunkY.size(); ++c) {
            if (static_cast<int>(c) != s.chunkA && static_cast<int>(c) != s.chunkB) chunkY[c] -= scroll_;
        }
        if (a + kChunkHeight <= 0) {
            s.yA = a + kChunkHeight + kChunkHeight;
            s.chunkA = build(s.yA);
        } else {
            s.yA = a;
        }
        if (b + kChunkHeight <= 0) {
            s.yB = b + kChunkHeight + kChunkHeight;
            s.chunkB = build(s.yB);
        } else {
            s.yB = b;
        }
        chunkY[static_cast<std::size_t>(s.chunkA)] = s.yA;
        chunkY[static_cast<std::size_t>(s.chunkB)] = s.yB;

        // checkCollision: admission, then the band.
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
            if (o.harmful) hazards_.push_back(boxOf(o));
        }
        active.resize(kept);
        bandStart_.push_back(static_cast<std::uint32_t>(hazards_.size()));
        for (int chunk : {s.chunkA, s.chunkB}) {
            for (std::size_t i = firstObject[static_cast<std::size_t>(chunk)];
                 i < objects.size() && objects[i].chunk == chunk; ++i) {
                const Object& o = objects[i];
                if (!o.harmful) continue;
                const Hazard hz = boxOf(o);
                if (hz.box.maxY >= 0 && hz.box.minY <= kScreenTop) seen_.push_back(hz);
            }
        }
        seenStart_.push_back(static_cast<std::uint32_t>(seen_.size()));
        slots_.push_back(s);

        if (last < static_cast<int>(chunkY.size()) && chunkY[static_cast<std::size_t>(last)] + kChunkHeight <= kDropTop) {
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

int Track::levelIndexOf(int chunk) const {
    return chunk >= 0 && chunk < static_cast<int>(chunkLevel_.size()) ? chunkLevel_[static_cast<std::size_t>(chunk)] : -1;
}

}  // namespace levelcheck
