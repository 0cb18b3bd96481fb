#include "engine/platform/Platform.h"

#include "engine/settings/Settings.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/Backends.h"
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

unsigned long Platform::runLoop(unsigned long maxFrames, const std::function<void(unsigned long)>& beforeFrame) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    Director& director = Director::getInstance();
    const bool realTime = !isHeadless();
    unsigned long frames = 0;
    Clock::time_point last{};
    bool haveLast = false;

    while (!director.hasEnded() && (maxFrames == 0 || frames < maxFrames)) {
        pollEvents();
        if (director.hasEnded()) break;

        if (!realTime) {
            if (beforeFrame) beforeFrame(frames);
            if (director.isAnimating()) {
                director.step(static_cast<float>(director.getAnimationInterval()));
                present();
            }
            ++frames;
            continue;
        }

        if (resumed_) haveLast = false;  // the time spent in the background does not count
        resumed_ = false;
        if (!director.isAnimating()) {
            waitForEvents(0.1);
            haveLast = false;
            continue;
        }
        const Clock::time_point start = Clock::now();
        const double interval = director.getAnimationInterval();
        const double dt = haveLast && !fixedStep_ ? std::min(Seconds(start - last).count(), kMaxStepSeconds)
                                                  : interval;
        last = start;
        haveLast = true;
        if (beforeFrame) beforeFrame(frames);
        director.step(static_cast<float>(dt));
        present();
        ++frames;
        // With vsync present() has waited for the display; without it (or when the
        // display doesn't wait, as for a covered window) sleep out the interval.
        const double wait = pacedByDisplay() ? interval * 0.5 : interval;
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(Seconds(wait)));
    }
    return frames;
}

std::unique_ptr<Platform> createPlatform(const PlatformOptions& options) {
    if (!options.headless) {
        std::string whyNot;
        if (auto window = createWindowPlatform(options, &whyNot)) return window;
        ENG_LOGW("Platform", "no display (%s): running headless", whyNot.c_str());
    }
    return createHeadlessPlatform(options);
}

}  // namespace eng
