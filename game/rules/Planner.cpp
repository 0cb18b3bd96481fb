#include "game/rules/Planner.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace rules {

namespace {

// The objects near the cat's rows in one frame, in the run's layer.
struct FrameObjects {
    std::vector<Rect> harmful;
    std::vector<Rect> coins;
};

std::vector<FrameObjects> forecast(const PlanInput& in) {
    const int frames = static_cast<int>(in.scroll.size());
    std::vector<FrameObjects> out(static_cast<std::size_t>(frames) + 1);
    std::vector<float> y = in.chunkY;
    // The cat's rows (its rectangle spans the same height on either wall and in flight),
    // with the room that counts as enough above and below.
    const Rect rows = catRectOf(kLeftWallX, kCatY, -1, false);
    const float low = rows.y - kEnoughClearance, high = rows.maxY() + kEnoughClearance;
    for (int t = 1; t <= frames; ++t) {
        for (float& cy : y) cy = scrolledY(cy, in.scroll[static_cast<std::size_t>(t - 1)]);
        FrameObjects& f = out[static_cast<std::size_t>(t)];
        for (const PlanObject& o : in.objects) {
            const Rect r{o.local.x, o.local.y + y[static_cast<std::size_t>(o.chunk)], o.local.width, o.local.height};
            if (r.maxY() < low || r.y > high) continue;
            if (o.harmful) {
                f.harmful.push_back(r);
            } else if (o.coin) {
                f.coins.push_back(r);
            }
        }
    }
    return out;
}

// The least vertical gap between the cat and a harmful object in its column, capped;
// negative when they touch.
float clearanceOf(const Rect& cat, const std::vector<Rect>& harmful) {
    float least = kEnoughClearance;
    for (const Rect& h : harmful) {
        if (cat.maxX() < h.x || h.maxX() < cat.x) continue;
        if (cat.intersects(h)) return -1;
        least = std::min(least, std::max(h.y - cat.maxY(), cat.y - h.maxY()));
    }
    return least;
}

bool touchesAny(const Rect& cat, const std::vector<Rect>& rects) {
    return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return cat.intersects(r); });
}

std::uint64_t keyOf(const CatState& s) {
    return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(s.x)) << 32 |
           static_cast<std::uint64_t>(s.direction == 1) << 16 | static_cast<std::uint64_t>(s.jumping) << 15 |
           static_cast<std::uint64_t>(s.lock.left & 0x7F) << 8 | s.sinceTap;
}

struct Node {
    CatState state;
    int parent = -1;
    bool tap = false;
    float clearance = kEnoughClearance;
    int coins = 0;
    bool betterThan(const Node& o) const {
        if (clearance != o.clearance) return clearance > o.clearance;
        return coins > o.coins;
    }
};

}  // namespace

Plan planTaps(const PlanInput& in) {
    Plan plan;
    const int frames = static_cast<int>(in.scroll.size());
    const std::vector<FrameObjects> objects = forecast(in);
    std::vector<std::vector<Node>> layers(static_cast<std::size_t>(frames) + 1);
    layers[0].push_back(Node{in.cat});
    std::unordered_map<std::uint64_t, int> index;
    for (int t = 1; t <= frames; ++t) {
        const FrameObjects& f = objects[static_cast<std::size_t>(t)];
        const bool harmless = t <= in.harmlessFrames;
        std::vector<Node>& next = layers[static_cast<std::size_t>(t)];
        index.clear();
        const std::vector<Node>& now = layers[static_cast<std::size_t>(t - 1)];
        for (std::size_t i = 0; i < now.size(); ++i) {
            const Node& from = now[i];
            for (int tap = 0; tap < (from.state.mayTap(in.rules) ? 2 : 1); ++tap) {
                Node n;
                n.state = from.state.next(tap == 1, in.rules);
                n.parent = static_cast<int>(i);
                n.tap = tap == 1;
                const Rect cat = n.state.rect();
                const float c = harmless ? kEnoughClearance : clearanceOf(cat, f.harmful);
                if (c < 0) continue;   // a line that dies here
                n.clearance = std::min(from.clearance, c);
                n.coins = from.coins + (touchesAny(cat, f.coins) ? 1 : 0);
                auto [it, added] = index.emplace(keyOf(n.state), static_cast<int>(next.size()));
                if (added) {
                    next.push_back(n);
                } else if (n.betterThan(next[static_cast<std::size_t>(it->second)])) {
                    next[static_cast<std::size_t>(it->second)] = n;
                }
            }
        }
        plan.peakStates = std::max(plan.peakStates, next.size());
        if (next.empty()) return plan;
    }
    const std::vector<Node>& last = layers[static_cast<std::size_t>(frames)];
    int best = 0;
    for (std::size_t i = 1; i < last.size(); ++i) {
        if (last[i].betterThan(last[static_cast<std::size_t>(best)])) best = static_cast<int>(i);
    }
    plan.found = true;
    plan.clearance = last[static_cast<std::size_t>(best)].clearance;
    plan.coinFrames = last[static_cast<std::size_t>(best)].coins;
    plan.taps.assign(static_cast<std::size_t>(frames), false);
    for (int t = frames, i = best; t >= 1; --t) {
        const Node& n = layers[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
        plan.taps[static_cast<std::size_t>(t - 1)] = n.tap;
        i = n.parent;
    }
    return plan;
}

bool survives(const PlanInput& in, const std::vector<bool>& taps) {
    const std::vector<FrameObjects> objects = forecast(in);
    CatState s = in.cat;
    for (std::size_t t = 1; t <= in.scroll.size(); ++t) {
        const bool tap = t - 1 < taps.size() && taps[t - 1];
        s = s.next(tap && s.mayTap(in.rules), in.rules);
        if (static_cast<int>(t) > in.harmlessFrames && touchesAny(s.rect(), objects[t].harmful)) return false;
    }
    return true;
}

}  // namespace rules
