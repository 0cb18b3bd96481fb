#include "engine/platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/base/FrameNotes.h"
#include "engine/base/Log.h"
#include "engine/platform/Backends.h"
#include "engine/platform/StepClock.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"

namespace eng {

void Platform::attach(Renderer& renderer, Size frameSize) {
    attached_ = &renderer;
    Director::getInstance().setRenderer(&renderer);
    Director::getInstance().setFrameSize(frameSize.width, frameSize.height);
    TextureCache::getInstance().setRenderer(&renderer);
}

void Platform::detach() {
    if (!attached_) return;
    if (Director::getInstance().getRenderer() == attached_) Director::getInstance().setRenderer(nullptr);
    // The cache's textures are this renderer's: drop them while it is still there.
    if (TextureCache::getInstance().getRenderer() == attached_) TextureCache::getInstance().setRenderer(nullptr);
    attached_ = nullptr;
}

void Platform::enterBackground() {
    if (background_) return;
    background_ = true;
    if (onBackground_) onBackground_();
    Director::getInstance().stopAnimation();
    // Every set is already committed, so a killed process loses nothing; a phone that
    // loses power while the game sits in the background would still lose the sets since
    // the last sync, so leaving the screen makes the store durable on disk.
    if (Settings::getInstance().isOpen()) Settings::getInstance().flush();
}

void Platform::enterForeground() {
    if (!background_) return;
    background_ = false;
    resumed_ = true;
    if (onForeground_) onForeground_();
    Director::getInstance().startAnimation();
}

void Platform::setFrameObserver(std::function<void(const FrameTimes&)> fn) {
    onFrame_ = std::move(fn);
    FrameNotes::setEnabled(static_cast<bool>(onFrame_));
}

bool Platform::saveScreenshot(const std::string& path) {
    Director& director = Director::getInstance();
    if (!director.isDrawn()) director.draw();
    return writeScreenshot(path);
}

unsigned long Platform::runLoop(unsigned long maxFrames, const std::function<void(unsigned long)>& beforeFrame) {
    return isHeadless() ? runHeadless(maxFrames, beforeFrame) : runRealTime(maxFrames, beforeFrame);
}

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

unsigned long Platform::runHeadless(unsigned long maxFrames, const std::function<void(unsigned long)>& beforeFrame) {
    Director& director = Director::getInstance();
    unsigned long frames = 0;
    FrameNotes::take();   // what the launch did is no frame's
    while (!director.hasEnded() && (maxFrames == 0 || frames < maxFrames)) {
        pollEvents();
        if (director.hasEnded()) break;
        if (beforeFrame) beforeFrame(frames);
        if (director.isAnimating()) {
            const float dt = static_cast<float>(director.getAnimationInterval());
            FrameTimes times;
            times.steps = 1;
            if (drawEveryFrame_) {
                // Timed apart, in the frame's own order: the update, then the drawing.
                const Clock::time_point start = Clock::now();
                director.update(dt);
                times.updateSeconds = secondsSince(start);
                const Clock::time_point drawStart = Clock::now();
                director.draw();
                times.drawSeconds = secondsSince(drawStart);
                const Clock::time_point presentStart = Clock::now();
                present();
                times.presentSeconds = secondsSince(presentStart);
            } else {
                const Clock::time_point start = Clock::now();
                director.update(dt);
                times.updateSeconds = secondsSince(start);
            }
            times.frame = director.getFrameCount();
            if (onFrame_) {
                times.work = FrameNotes::take();
                onFrame_(times);
            }
        }
        ++frames;
    }
    return frames;
}

unsigned long Platform::runRealTime(unsigned long maxFrames, const std::function<void(unsigned long)>& beforeFrame) {
    using Seconds = std::chrono::duration<double>;
    Director& director = Director::getInstance();
    StepClock steps(director.getAnimationInterval(), kMaxStepsPerFrame);
    unsigned long frames = 0;
    Clock::time_point last{};
    bool haveLast = false;
    FrameNotes::take();   // what the launch did is no frame's

    while (!director.hasEnded() && (maxFrames == 0 || frames < maxFrames)) {
        pollEvents();
        if (director.hasEnded()) break;

        if (resumed_) haveLast = false;  // the time spent in the background does not count
        resumed_ = false;
        if (!director.isAnimating()) {
            waitForEvents(0.1);
            haveLast = false;
            continue;
        }
        const double interval = director.getAnimationInterval();
        if (interval != steps.getStepSeconds()) {
            steps = StepClock(interval, kMaxStepsPerFrame);
            haveLast = false;
        }
        const Clock::time_point now = Clock::now();
        const double droppedBefore = steps.getDroppedSeconds();
        const bool restarted = !haveLast;
        int due = 0;
        if (haveLast) {
            due = steps.advance(Seconds(now - last).count());
        } else {
            // The first frame (and the first after the background) is one step.
            steps.restart();
            due = steps.advance(interval);
        }
        last = now;
        haveLast = true;
        droppedSeconds_ += steps.getDroppedSeconds() - droppedBefore;
        if (due == 0) {
            // Nothing has changed since the last drawing: wait until a step is due.
            const double wait = interval - steps.getOwedSeconds();
            std::this_thread::sleep_for(Seconds(wait > 0 ? std::min(wait, interval) : 0));
            continue;
        }

        FrameTimes times;
        for (int i = 0; i < due && !director.hasEnded() && (maxFrames == 0 || frames < maxFrames); ++i) {
            // The hook's own time (a script, the autoplay's look-ahead) is not the game's.
            if (beforeFrame) beforeFrame(frames);
            // A hook that ends the game or sends it to the background: this frame is the
            // last stepped before it (a step was due, the frame still counts).
            const Clock::time_point start = Clock::now();
            director.update(static_cast<float>(interval));
            times.updateSeconds += secondsSince(start);
            ++frames;
            ++times.steps;
            if (!director.isAnimating()) break;
        }
        const Clock::time_point drawStart = Clock::now();
        director.draw();
        times.drawSeconds = secondsSince(drawStart);
        const Clock::time_point presentStart = Clock::now();
        present();
        times.presentSeconds = secondsSince(presentStart);
        // The game's time starts as its first frame is shown: what the first frame
        // took to reach the screen (a window's first present, a driver that builds its
        // code) was no frame the player saw late, and the next frame is one step.
        if (restarted) last = Clock::now();
        times.frame = director.getFrameCount();
        if (onFrame_) {
            times.work = FrameNotes::take();
            onFrame_(times);
        }
        // With vsync present() has waited for the display; without it (or when the
        // display doesn't wait, as for a covered window) the next pass finds no step
        // due yet and sleeps until one is.
    }
    return frames;
}

std::unique_ptr<Platform> createPlatform(const PlatformOptions& options, std::string* whyNot) {
    if (!options.headless) {
        std::string why;
        if (auto window = createWindowPlatform(options, &why)) return window;
        if (whyNot) *whyNot = why;
        return nullptr;
    }
    return createHeadlessPlatform(options);
}

}  // namespace eng
