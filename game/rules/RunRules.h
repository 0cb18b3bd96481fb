// The numbers and the arithmetic of a run, in one place: the track, the cat, the
// collision band, the speeds and the score. The actors of the game, the level checker
// and the autoplay all take them from here, so that what the checker proves is what
// the game plays. No engine, no files: plain values and functions.
//
// Coordinates are those of the run's layer: design units of the 540 × 960 screen, y
// up from its bottom edge. Chunks sit at x 0 and only move down.
//
// The arithmetic is part of the rules, to the bit: where a value is a 32-bit float,
// the sum is formed in float; where a product is taken in double, it is.
#pragma once

#include <cmath>
#include <optional>

namespace rules {

// --- the track ---
constexpr float kTrackWidth = 540;      // from the left edge to the right
constexpr float kScreenHeight = 960;    // one screen; one background tile
constexpr float kChunkHeight = 1920;    // a level chunk, two screens high
constexpr float kChunkStartY = 1500;    // the first chunk's bottom edge at the start; the second sits on it
constexpr float kWallFace = 48;         // the wall picture's width: objects fixed to a wall start here
constexpr int kLevelCount = 30;         // levels 1 … 30, then 1 again

// --- the collision band ---
// An object joins the tested ones when its bottom edge is at most 500, and leaves
// them untested once its top edge is at most 250; the cat's rectangle spans 280 to 400.
constexpr float kAdmitBottom = 500;
constexpr float kDropTop = 250;

// --- the props, by id ---
constexpr int kPropBanana = 1;     // coins count double
constexpr int kPropPear = 2;       // half speed
constexpr int kPropHelmet = 3;     // absorbs one hit
constexpr int kPropWindmill = 4;   // the dash: 1200, the cat leaps by itself and smashes obstacles
constexpr int kPropCount = 4;

// --- speeds (design units per second) and the score ---
constexpr float kBaseSpeed = 600;
constexpr float kDashSpeed = 1200;          // while the windmill runs
constexpr float kStartSpeedFactor = 0.6f;   // 360 at the start of a run
constexpr float kBackgroundSpeed = 80;      // the front background layer; the back one at half
constexpr double kScorePerUnit = 0.006;     // one score unit is about 166.7 units of track
constexpr float kPropSeconds = 5;           // every prop runs five seconds of unpaused play

// The scroll of one frame: speed × dt, in float.
inline float scrollOf(float speed, float dt) { return speed * dt; }

// The distance after a frame that scrolled d: the fraction is dropped every frame, so
// the distance grows by whole units only (at 360 and 1/50 s, 7.2 units scroll and 7 count).
inline int advanceDistance(int distance, float d) { return static_cast<int>(static_cast<float>(distance) + d); }

// The score of a distance: distance × 0.006 in double, truncated (49.998 is 49).
inline int scoreOf(int distance) { return static_cast<int>(distance * kScorePerUnit); }

// The speed ramp: the factor it sets at exactly each of these scores.
struct RampStep {
    int score;
    float factor;
};
inline constexpr RampStep kRamp[] = {{50, 0.7f}, {100, 0.8f}, {150, 0.9f}, {200, 1.0f}};

// The speed factor that the ramp sets at exactly this score (50: 0.7, 100: 0.8,
// 150: 0.9, 200: 1.0), or nothing at any other score. The ramp is applied only while
// no prop runs; a threshold whose score passes during a prop is not applied later.
inline std::optional<float> rampFactorAt(int score) {
    for (const RampStep& step : kRamp) {
        if (step.score == score) return step.factor;
    }
    return std::nullopt;
}

// The speed of a factor outside the props: base × factor, in float (600 × 0.6 is 360).
inline float speedOf(float factor, float base = kBaseSpeed) { return base * factor; }
// With the pear running: half of that.
inline float slowSpeedOf(float factor, float base = kBaseSpeed) { return speedOf(factor, base) * 0.5f; }
// The speed the track scrolls at: the dash while the windmill runs, half speed while the
// pear runs, else base × factor (the two never run together).
inline float speedFor(float factor, bool pear, bool windmill, float base = kBaseSpeed, float dash = kDashSpeed) {
    if (windmill) return dash;
    return pear ? slowSpeedOf(factor, base) : speedOf(factor, base);
}

// The ramp's step of one frame at this score: at the scores of rampFactorAt, and only
// while no prop runs, the factor steps and the speed becomes base × factor. True when
// it stepped.
inline bool rampStep(int score, bool propRunning, float* factor, float* speed, float base = kBaseSpeed) {
    if (propRunning) return false;
    const std::optional<float> f = rampFactorAt(score);
    if (!f) return false;
    *factor = *f;
    *speed = speedOf(*factor, base);
    return true;
}

// A chunk's y (its bottom edge) after a frame that scrolled d: the chunks only move down.
inline float scrolledY(float y, float d) { return y - d; }
// A chunk whose y is a after this frame's move has left the screen when a + 1920 ≤ 0;
// the chunk built in its place goes to a + 1920 + 1920, on top of the other one.
inline bool chunkHasLeft(float a) { return a + kChunkHeight <= 0; }
inline float replacementY(float a) { return a + kChunkHeight + kChunkHeight; }

// The level after `id` in a run: 1, 2, … 30, 1, …
inline int nextLevel(int id) { return id + 1 > kLevelCount ? 1 : id + 1; }

// A prop slot's time after a frame of dt (the slot counts down after the run's step):
// true once it has run out, at or below 0. A slot that runs out ends its prop.
inline bool propTimeRunsOut(float* remaining, float dt) {
    *remaining -= dt;
    return *remaining <= 0;
}

// Whole frames of dt that a time covers; the last one counts once the time is within a
// thousandth of a frame of it, since a time read back from the engine's timers lands a
// hair either side of a whole frame (0.25 s is 15 frames of 1/60 s, 0 is none).
inline int framesFor(float seconds, float dt) {
    return seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds / dt - 1e-3));
}

}  // namespace rules
