#include "tools/levelcheck/Search.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <unordered_map>

#include "tools/levelcheck/Track.h"

namespace levelcheck {

namespace {

using Keys = std::vector<std::uint32_t>;

// Cat states as 32-bit keys, half the memory of CatState::pack: a leap visits few
// distinct positions (82 over a whole run), so the position is an index into a table
// of the ones met so far; below it, direction, flight, lock and time since the tap.
class StateCodec {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // The key of a state; a position not yet in the table is added unless `add` is false,
    // and then the state has no key (kNone).
    std::uint32_t encode(const CatState& s, bool add = true) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(s.x);
        auto it = index_.find(bits);
        if (it == index_.end()) {
            if (!add) return kNone;
            it = index_.emplace(bits, static_cast<std::uint32_t>(xs_.size())).first;
            xs_.push_back(s.x);
        }
        return it->second << 15 | static_cast<std::uint32_t>(s.direction == 1) << 14 |
               static_cast<std::uint32_t>(s.jumping) << 13 | static_cast<std::uint32_t>(s.lock.left & 0x3F) << 7 |
               (s.sinceTap & 0x7F);
    }
    CatState decode(std::uint32_t key) const {
        CatState s;
        s.x = xs_[key >> 15];
        s.direction = (key >> 14) & 1 ? 1 : -1;
        s.jumping = (key >> 13) & 1;
        s.lock.left = static_cast<std::uint8_t>((key >> 7) & 0x3F);
        s.sinceTap = static_cast<std::uint8_t>(key & 0x7F);
        return s;
    }

private:
    std::unordered_map<std::uint32_t, std::uint32_t> index_;
    std::vector<float> xs_;
};

bool hits(const Rect& cat, std::span<const Hazard> band, const Hazard** which = nullptr) {
    for (const Hazard& h : band) {
        if (cat.intersects(h.rect)) {
            if (which) *which = &h;
            return true;
        }
    }
    return false;
}

// Least vertical clearance to a harmful object of `chunk` that overlaps the cat's
// rectangle horizontally; infinity when there is none.
struct Clearance {
    float units = std::numeric_limits<float>::infinity();
    int placement = -1;
    int frame = 0;
    bool operator<(const Clearance& o) const { return units < o.units; }
};

Clearance clearance(const Rect& cat, std::span<const Hazard> band, int chunk, int frame) {
    Clearance c;
    for (const Hazard& h : band) {
        if (h.chunk != chunk || cat.maxX() < h.rect.x || h.rect.maxX() < cat.x) continue;
        const float gap = std::max(h.rect.y - cat.maxY(), cat.y - h.rect.maxY());
        if (gap < c.units) c = {gap, h.placement, frame};
    }
    return c;
}

int find(const Keys& keys, std::uint32_t key) {
    if (key == StateCodec::kNone) return -1;
    auto it = std::lower_bound(keys.begin(), keys.end(), key);
    return it != keys.end() && *it == key ? static_cast<int>(it - keys.begin()) : -1;
}

}  // namespace

std::vector<int> runCycle(int count) {
    std::vector<int> order;
    for (int i = 0; i < count; ++i) order.push_back(i);
    order.push_back(0);
    if (count > 1) order.push_back(1);
    return order;
}

SpeedResult checkSpeed(const std::vector<Level>& levels, const std::vector<int>& order, int last, float speed,
                       const CheckOptions& options) {
    SpeedResult result;
    result.speed = speed;
    const Track track(levels, order, last, speed, options.dt, options.avoidSpeedPickups);
    const CatRules rules = CatRules::make(options.dt, options.reactionSeconds);
    const int frames = track.frames();
    result.frames = frames;

    // Forward: every state some line reaches alive after each frame. A failure
    // closes a stretch of frames; the next one starts from both walls.
    struct Stretch {
        int from, to;
    };
    std::vector<Stretch> stretches;
    StateCodec codec;
    std::vector<Keys> reach(static_cast<std::size_t>(frames) + 1);
    reach[0].push_back(codec.encode(CatState::start(rules)));
    int stretchFrom = 0;
    for (int f = 1; f <= frames; ++f) {
        const std::span<const Hazard> band = track.band(f);
        Keys& next = reach[static_cast<std::size_t>(f)];
        for (std::uint32_t key : reach[static_cast<std::size_t>(f - 1)]) {
            const CatState s = codec.decode(key);
            for (int tap = 0; tap < (s.mayTap(rules) ? 2 : 1); ++tap) {
                const CatState n = s.next(tap == 1, rules);
                if (!hits(n.rect(), band)) next.push_back(codec.encode(n));
            }
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        result.peakStates = std::max(result.peakStates, next.size());
        if (!next.empty()) continue;

        // Name the object that ended most of the last lines.
        std::map<std::pair<int, int>, int> enders;
        for (std::uint32_t key : reach[static_cast<std::size_t>(f - 1)]) {
            const CatState s = codec.decode(key);
            for (int tap = 0; tap < (s.mayTap(rules) ? 2 : 1); ++tap) {
                const Hazard* h = nullptr;
                if (hits(s.next(tap == 1, rules).rect(), band, &h)) ++enders[{h->chunk, h->placement}];
            }
        }
        auto most = std::max_element(enders.begin(), enders.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        Failure failure;
        failure.frame = f;
        failure.chunk = most->first.first;
        failure.placement = most->first.second;
        float y = 0;
        track.chunkY(failure.chunk, f, &y);
        failure.catFileY = kChunkHeight - (kCatY - y);
        result.failures.push_back(failure);
        stretches.push_back({stretchFrom, f - 1});

        // Go on from both walls once the failing chunk has left the band.
        int again = f + 1;
        auto inBand = [&](int frame) {
            for (const Hazard& h : track.band(frame)) {
                if (h.chunk == failure.chunk) return true;
            }
            return false;
        };
        while (again <= frames && inBand(again)) ++again;
        if (again > frames) {
            stretchFrom = -1;
            break;
        }
        CatState left = CatState::start(rules), right = left;
        right.x = kRightWallX;
        right.direction = 1;
        reach[static_cast<std::size_t>(again - 1)] = {codec.encode(left), codec.encode(right)};
        std::sort(reach[static_cast<std::size_t>(again - 1)].begin(), reach[static_cast<std::size_t>(again - 1)].end());
        stretchFrom = again - 1;
        f = again - 1;
    }
    if (stretchFrom >= 0) stretches.push_back({stretchFrom, frames});
    result.survived = result.failures.empty();

    // Backward: keep only the states from which some line survives to the end of
    // their stretch.
    for (const Stretch& st : stretches) {
        for (int f = st.to - 1; f >= st.from; --f) {
            const Keys& later = reach[static_cast<std::size_t>(f + 1)];
            Keys& now = reach[static_cast<std::size_t>(f)];
            std::erase_if(now, [&](std::uint32_t key) {
                const CatState s = codec.decode(key);
                if (find(later, codec.encode(s.next(false, rules), false)) >= 0) return false;
                return !(s.mayTap(rules) && find(later, codec.encode(s.next(true, rules), false)) >= 0);
            });
        }
    }

    // One line through the whole run: from the start, each frame the successor that
    // is left after the backward pass, without a tap where that will do.
    if (options.wantLine && result.survived) {
        CatState s = codec.decode(reach[0].front());
        for (int f = 1; f <= frames; ++f) {
            const Keys& later = reach[static_cast<std::size_t>(f)];
            const bool tap = find(later, codec.encode(s.next(false, rules), false)) < 0;
            s = s.next(tap, rules);
            result.line.push_back(tap);
        }
    }

    // The frames in which each chunk's harmful objects are on the screen.
    const int chunks = last + 1;
    std::vector<int> first(static_cast<std::size_t>(chunks), 0), final(static_cast<std::size_t>(chunks), -1);
    for (int f = 1; f <= frames; ++f) {
        for (const Hazard& h : track.onScreen(f)) {
            if (h.chunk >= chunks) continue;
            if (first[static_cast<std::size_t>(h.chunk)] == 0) first[static_cast<std::size_t>(h.chunk)] = f;
            final[static_cast<std::size_t>(h.chunk)] = f;
        }
    }

    // Per chunk, the best line's least clearance: a max-min over the surviving states.
    result.margins.resize(static_cast<std::size_t>(chunks));
    for (int c = 0; c < chunks; ++c) {
        const int from = first[static_cast<std::size_t>(c)], to = final[static_cast<std::size_t>(c)];
        Margin& m = result.margins[static_cast<std::size_t>(c)];
        if (to < 0) continue;
        const bool whole = std::any_of(stretches.begin(), stretches.end(),
                                       [&](const Stretch& st) { return st.from <= from - 1 && to <= st.to; });
        if (!whole) {
            m.known = false;
            continue;
        }
        std::vector<Clearance> best(reach[static_cast<std::size_t>(from - 1)].size());
        for (int f = from; f <= to; ++f) {
            const Keys& before = reach[static_cast<std::size_t>(f - 1)];
            const Keys& now = reach[static_cast<std::size_t>(f)];
            const std::span<const Hazard> seen = track.onScreen(f);
            std::vector<Clearance> value(now.size(), Clearance{-std::numeric_limits<float>::infinity(), -1, 0});
            for (std::size_t i = 0; i < before.size(); ++i) {
                const CatState s = codec.decode(before[i]);
                for (int tap = 0; tap < (s.mayTap(rules) ? 2 : 1); ++tap) {
                    const CatState n = s.next(tap == 1, rules);
                    const int j = find(now, codec.encode(n, false));
                    if (j < 0) continue;
                    const Clearance here = std::min(best[i], clearance(n.rect(), seen, c, f));
                    if (value[static_cast<std::size_t>(j)] < here) value[static_cast<std::size_t>(j)] = here;
                }
            }
            best = std::move(value);
        }
        const Clearance top = *std::max_element(best.begin(), best.end());
        if (top.placement < 0) continue;  // never in a harmful object's column
        m.tested = true;
        m.units = top.units;
        m.frames = top.units / track.scrollPerFrame();
        m.placement = top.placement;
        m.frame = top.frame;
    }
    return result;
}

}  // namespace levelcheck
