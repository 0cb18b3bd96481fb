#include "engine/platform/web/WebLoop.h"

#include <chrono>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/base/FrameNotes.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace eng {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

#ifdef __EMSCRIPTEN__
void browserFrame(void* loop) {
    static_cast<WebLoop*>(loop)->pass(steadySeconds());
}
#endif

}  // namespace

WebLoop::WebLoop(Platform& platform, unsigned long maxFrames, Hooks hooks)
    : platform_(platform),
      maxFrames_(maxFrames),
      hooks_(std::move(hooks)),
      clock_(steadySeconds),
      steps_(Director::getInstance().getAnimationInterval(), kMaxStepsPerFrame) {
    FrameNotes::take();   // what the launch did is no frame's
}

WebLoop::~WebLoop() {
#ifdef __EMSCRIPTEN__
    if (started_ && !over_) emscripten_cancel_main_loop();
#endif
}

void WebLoop::start() {
    if (started_) return;
    started_ = true;
#ifdef __EMSCRIPTEN__
    // 0 frames a second: the browser's display rate; false: start() returns.
    emscripten_set_main_loop_arg(browserFrame, this, 0, false);
#else
    ENG_LOGE("Platform", "the web loop runs only in a browser");
#endif
}

void WebLoop::finish() {
    if (over_) return;
    over_ = true;
#ifdef __EMSCRIPTEN__
    if (started_) emscripten_cancel_main_loop();
#endif
    if (hooks_.onEnd) hooks_.onEnd();
}

bool WebLoop::pass(double now) {
    if (over_) return false;
    const double passStart = clock_();
    Director& director = Director::getInstance();
    auto done = [&] { return director.hasEnded() || (maxFrames_ > 0 && frames_ >= maxFrames_); };
    if (!done()) platform_.pollEvents();
    if (done()) {
        finish();
        return false;
    }
    if (platform_.isInBackground() || !director.isAnimating()) {
        haveLast_ = false;   // the time spent in the background does not count
        return true;
    }
    const double interval = director.getAnimationInterval();
    if (interval != steps_.getStepSeconds()) {
        steps_ = StepClock(interval, kMaxStepsPerFrame);
        haveLast_ = false;
    }
    const bool restarted = !haveLast_;
    int due = 0;
    if (unpaced_) {
        due = -1;   // as many as the slice holds
    } else if (haveLast_) {
        due = steps_.advance(now - last_);
    } else {
        // The first pass (and the first after the background) is one step.
        steps_.restart();
        due = steps_.advance(interval);
    }
    last_ = now;
    haveLast_ = true;
    if (due == 0) return true;   // the browser calls again at its next display frame

    FrameTimes times;
    const double sliceEnd = clock_() + sliceSeconds_;
    for (int i = 0; (due < 0 || i < due) && !done(); ++i) {
        if (due < 0 && i > 0 && clock_() >= sliceEnd) break;
        // The hook's own time (a script, the autoplay's look-ahead) is not the game's.
        if (hooks_.beforeFrame) hooks_.beforeFrame(frames_);
        const double start = clock_();
        director.update(static_cast<float>(interval));
        times.updateSeconds += clock_() - start;
        ++frames_;
        ++times.steps;
        if (!director.isAnimating()) break;
    }
    const double drawStart = clock_();
    director.draw();
    times.drawSeconds = clock_() - drawStart;
    const double presentStart = clock_();
    platform_.present();
    times.presentSeconds = clock_() - presentStart;
    // As in the window: the game's time starts as its first frame is shown (what that
    // frame took to reach the screen was no frame the player saw late).
    if (restarted) last_ = now + (clock_() - passStart);
    times.frame = director.getFrameCount();
    if (hooks_.onFrame) {
        if (FrameNotes::isEnabled()) times.work = FrameNotes::take();
        hooks_.onFrame(times);
    }
    if (done()) {
        finish();
        return false;
    }
    return true;
}

}  // namespace eng
