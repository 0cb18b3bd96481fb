// The real loop's fixed steps: real time between frames in, steps of 1/60 s out, at
// most four for one drawn frame; what a stall leaves beyond them is dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/platform/StepClock.h"

namespace {

constexpr double kStep = 1.0 / 60;

struct Case {
    const char* name;
    std::vector<double> frameSeconds;   // real time before each frame
    std::vector<int> steps;             // the steps each frame runs
    double dropped;                     // seconds dropped in all
};

TEST(StepClock, TurnsRealTimeIntoFixedSteps) {
    const double ms = 0.001;
    const Case cases[] = {
        {"60 Hz display", {kStep, kStep, kStep, kStep}, {1, 1, 1, 1}, 0},
        {"120 Hz: every other frame", {kStep / 2, kStep / 2, kStep / 2, kStep / 2}, {0, 1, 0, 1}, 0},
        {"90 Hz: two steps in three frames", {kStep / 1.5, kStep / 1.5, kStep / 1.5}, {0, 1, 1}, 0},
        {"50 Hz: a second step every sixth frame", {0.02, 0.02, 0.02, 0.02, 0.02, 0.02}, {1, 1, 1, 1, 2, 1}, 0},
        {"jitter around 60 Hz: no stutter", {16.0 * ms, 17.3 * ms, 15.9 * ms, 17.5 * ms, 16.6 * ms},
         {1, 1, 1, 1, 1}, 0},
        {"a slow frame is caught up", {kStep, 2.5 * kStep, kStep / 2}, {1, 2, 1}, 0},
        {"four steps are caught up whole", {4 * kStep}, {4}, 0},
        {"a stall: four steps, the rest dropped", {0.5, kStep}, {4, 1}, 0.5 - 4 * kStep},
        {"no time, negative or NaN: nothing", {0, -1, std::nan("")}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        eng::StepClock clock(kStep, eng::kMaxStepsPerFrame);
        std::vector<int> steps;
        for (double s : c.frameSeconds) steps.push_back(clock.advance(s));
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_NEAR(clock.getDroppedSeconds(), c.dropped, 1e-9) << c.name;
    }
}

// Over a long run the steps keep pace with real time: a 59.94 Hz display gets one
// step per frame and, every 1000 frames or so, a frame without one.
TEST(StepClock, KeepsPaceWithRealTimeOverALongRun) {
    eng::StepClock clock(kStep, eng::kMaxStepsPerFrame);
    const double frame = 1.001 / 60;
    long steps = 0;
    for (int n = 0; n < 10000; ++n) steps += clock.advance(frame);
    EXPECT_NEAR(static_cast<double>(steps), 10000 * frame / kStep, 1.0);
    EXPECT_EQ(clock.getDroppedSeconds(), 0.0);

    clock.restart();
    EXPECT_EQ(clock.getOwedSeconds(), 0.0);
    EXPECT_EQ(clock.advance(kStep), 1);
}

}  // namespace
