// The page's frame loop turns the browser's display frames into steps of the frame
// interval as the window loop does: at most four before a drawing, the rest of a stall
// dropped, nothing stepped in the background and the time there not counted, the clock
// started as the first frame is shown. The browser's calls are played here as passes at
// chosen moments, on a headless platform.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/Platform.h"
#include "engine/platform/web/WebLoop.h"
#include "engine/scene/Director.h"
#include "tests/support/EngineFixture.h"

namespace {

using eng::Director;

class WebLoopTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform_ = eng::createPlatform({.headless = true});
        ASSERT_TRUE(platform_);
        runScene();
    }
    void TearDown() override {
        Director::getInstance().reset();
        platform_.reset();
        EngineTest::TearDown();
    }
    eng::WebLoop::Hooks hooks() {
        eng::WebLoop::Hooks h;
        h.beforeFrame = [this](unsigned long n) { hooked_.push_back(n); };
        h.onFrame = [this](const eng::FrameTimes& t) { passes_.push_back(t); };
        h.onEnd = [this] { ++ended_; };
        return h;
    }

    // A loop whose passes take no time: each happens at the moment it is given.
    void still(eng::WebLoop& loop) {
        loop.setClock([this] { return now_; });
    }
    bool passAt(eng::WebLoop& loop, double at) {
        now_ = at;
        return loop.pass(at);
    }

    std::unique_ptr<eng::Platform> platform_;
    double now_ = 0;
    std::vector<unsigned long> hooked_;
    std::vector<eng::FrameTimes> passes_;
    int ended_ = 0;
};

constexpr double kStep = 1.0 / 60;

TEST_F(WebLoopTest, DisplayFramesBecomeStepsOfTheFrameIntervalAndAStallIsDropped) {
    eng::WebLoop loop(*platform_, 0, hooks());
    still(loop);
    // (moment of the pass, steps it runs): the first pass one step; a 60 Hz display one a
    // pass; a 120 Hz display one every other pass (a pass with none draws nothing); a
    // stall of a second four steps, the rest dropped.
    const struct {
        double at;
        int steps;
    } passes[] = {{10.0, 1}, {10.0 + kStep, 1}, {10.0 + 2 * kStep, 1}, {10.0 + 2.5 * kStep, 0},
                  {10.0 + 3 * kStep, 1}, {11.0 + 3 * kStep, 4}, {11.0 + 4 * kStep, 1}};
    unsigned long frames = 0;
    std::size_t drawn = 0;
    for (const auto& p : passes) {
        EXPECT_TRUE(passAt(loop, p.at));
        frames += static_cast<unsigned long>(p.steps);
        EXPECT_EQ(loop.getFramesRun(), frames) << "the pass at " << p.at;
        if (p.steps > 0) {
            ASSERT_EQ(passes_.size(), ++drawn);
            EXPECT_EQ(passes_.back().steps, p.steps);
            EXPECT_EQ(passes_.back().frame, Director::getInstance().getFrameCount());
        }
    }
    EXPECT_EQ(passes_.size(), drawn);
    EXPECT_NEAR(loop.getDroppedSeconds(), 1.0 - 4 * kStep, 1e-6);
    // The hook saw every frame before it was stepped, in order.
    ASSERT_EQ(hooked_.size(), frames);
    for (unsigned long i = 0; i < frames; ++i) EXPECT_EQ(hooked_[i], i);
    EXPECT_EQ(ended_, 0);
}

TEST_F(WebLoopTest, TheBackgroundStepsNothingAndItsTimeDoesNotCount) {
    eng::WebLoop loop(*platform_, 0, hooks());
    still(loop);
    passAt(loop, 1.0);
    passAt(loop, 1.0 + kStep);
    platform_->enterBackground();
    passAt(loop, 2.0);
    passAt(loop, 30.0);
    EXPECT_EQ(loop.getFramesRun(), 2u);
    platform_->enterForeground();
    passAt(loop, 600.0);   // the first pass after it is one step, not a stall
    EXPECT_EQ(loop.getFramesRun(), 3u);
    EXPECT_EQ(passes_.back().steps, 1);
    EXPECT_NEAR(loop.getDroppedSeconds(), 0.0, 1e-9);
}

TEST_F(WebLoopTest, AFirstFrameSlowToReachTheScreenIsNoStall) {
    eng::WebLoop::Hooks h = hooks();
    bool first = true;
    h.beforeFrame = [&](unsigned long) {
        if (first) now_ += 0.5;   // the first frame's work takes half a second to show
        first = false;
    };
    eng::WebLoop loop(*platform_, 0, h);
    still(loop);
    passAt(loop, 1.0);
    passAt(loop, 1.5 + kStep);   // one step after it was shown, not a stall of four
    EXPECT_EQ(loop.getFramesRun(), 2u);
    EXPECT_NEAR(loop.getDroppedSeconds(), 0.0, 1e-9);
}

TEST_F(WebLoopTest, EndsOnceWhenTheGameEndsOrTheFramesRunOut) {
    {
        eng::WebLoop loop(*platform_, 3, hooks());
        still(loop);
        // A long stall owes four steps; the third frame is the last.
        EXPECT_TRUE(passAt(loop, 5.0));
        EXPECT_FALSE(passAt(loop, 6.0));
        EXPECT_EQ(loop.getFramesRun(), 3u);
        EXPECT_FALSE(passAt(loop, 7.0));
        EXPECT_EQ(ended_, 1);
        EXPECT_TRUE(loop.isOver());
    }
    ended_ = 0;
    eng::WebLoop loop(*platform_, 0, hooks());
    still(loop);
    EXPECT_TRUE(passAt(loop, 1.0));
    Director::getInstance().end();   // callExit: the frame that ran is the last
    EXPECT_FALSE(passAt(loop, 1.0 + kStep));
    EXPECT_EQ(loop.getFramesRun(), 1u);
    EXPECT_EQ(ended_, 1);
}

TEST_F(WebLoopTest, UnpacedPassesStepWhateverTheClockSaysAndDrawOnce) {
    eng::WebLoop loop(*platform_, 50, hooks());
    still(loop);
    loop.setUnpaced(true, 0.001);    // the clock stands still: the slice never ends
    EXPECT_FALSE(passAt(loop, 1.0));  // the same moment: a paced loop would step once
    EXPECT_EQ(loop.getFramesRun(), 50u);
    ASSERT_EQ(passes_.size(), 1u);
    EXPECT_EQ(passes_[0].steps, 50);
    EXPECT_EQ(ended_, 1);
}

}  // namespace
