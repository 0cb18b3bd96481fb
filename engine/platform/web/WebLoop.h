// The frame loop of a web page. A browser calls a page back once per display frame
// (requestAnimationFrame) and nothing may block inside one, so the window loop
// (Platform::runLoop) is turned inside out: the browser calls pass(), and each pass is
// one pass of the window loop. Real time becomes steps of the frame interval
// (StepClock): at most kMaxStepsPerFrame run before one drawing, and what a stall
// leaves beyond them is dropped (a tab that was busy elsewhere slows the game for a
// moment instead of making it leap). A pass with no step due draws nothing. In the
// background (a hidden tab: the edge calls Platform::enterBackground) nothing is
// stepped and the time spent there does not count: the first pass after it is one step.
//
//   eng::WebLoop loop(*platform, 0, {.beforeFrame = hook, .onEnd = teardown});
//   loop.start();          // returns at once; the browser calls pass() from now on
//
// Unpaced (scripted sessions in a test): each pass steps frames for a slice of the
// display frame whatever real time says, then draws once; the frames are the same
// frames, only sooner.
#pragma once

#include <functional>

#include "engine/platform/Platform.h"
#include "engine/platform/StepClock.h"

namespace eng {

class WebLoop {
public:
    struct Hooks {
        std::function<void(unsigned long)> beforeFrame;   // before frame n (0-based) is stepped
        std::function<void(const FrameTimes&)> onFrame;   // after each drawn pass
        std::function<void()> onEnd;                      // once: the game ended or maxFrames ran
    };

    // maxFrames 0: until Director::end().
    WebLoop(Platform& platform, unsigned long maxFrames, Hooks hooks);
    ~WebLoop();
    WebLoop(const WebLoop&) = delete;
    WebLoop& operator=(const WebLoop&) = delete;

    // Hands the loop to the browser, at the display's rate; returns at once.
    void start();
    // One display frame at `nowSeconds` (a steady clock): events, the steps due, one
    // drawing. False once the loop is over (onEnd has run).
    bool pass(double nowSeconds);

    // The clock the pass times itself by (a steady clock in seconds; tests give their own).
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    void setUnpaced(bool on, double sliceSeconds = 0.012) {
        unpaced_ = on;
        sliceSeconds_ = sliceSeconds;
    }
    unsigned long getFramesRun() const { return frames_; }
    double getDroppedSeconds() const { return steps_.getDroppedSeconds(); }
    bool isOver() const { return over_; }

private:
    void finish();

    Platform& platform_;
    unsigned long maxFrames_;
    Hooks hooks_;
    std::function<double()> clock_;
    StepClock steps_;
    unsigned long frames_ = 0;
    double last_ = 0;
    bool haveLast_ = false;
    bool unpaced_ = false;
    double sliceSeconds_ = 0.012;
    bool over_ = false;
    bool started_ = false;
};

}  // namespace eng
