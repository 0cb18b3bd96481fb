// The platform: a desktop window (SDL2) or a headless offscreen surface, the
// renderer that draws into it, window input and life-cycle events, screenshots and
// the frame loop. See engine/README.md ("Platform").
//
//   auto platform = eng::createPlatform({.headless = true});
//   ... Director::runWithScene(...) ...
//   platform->runLoop(120);                       // 120 frames, as fast as possible
//   platform->saveScreenshot("/tmp/last.png");
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace eng {

class Renderer;

struct PlatformOptions {
    bool headless = false;            // no window: draw into an offscreen surface
    int width = 540, height = 960;    // window (or surface) size in pixels
    std::string title = "Purrdash";   // window title
};

// The longest step the real-time loop hands to Director::step. A stall (a dragged
// window, a debugger, a slow disk) then plays on as a few slow frames instead of one
// leap that would carry the cat through walls.
constexpr double kMaxStepSeconds = 0.1;

class Platform {
public:
    virtual ~Platform() = default;   // backends detach their renderer first (see detach())

    virtual bool isHeadless() const = 0;
    virtual Renderer& getRenderer() = 0;
    virtual Size getOutputSize() const = 0;                  // pixels of a frame

    // Window events into the engine: mouse and fingers become touches in design units
    // (mouse id 0, fingers 1, 2, ...), Escape and the Android back key KeyCode::Back,
    // focus lost or minimised enterBackground(), restored or focus back
    // enterForeground(), closing the window Director::end(). Headless: nothing to do.
    virtual void pollEvents() = 0;
    virtual void present() = 0;                              // shows the frame just drawn
    // Writes the last drawn frame as PNG (also headless); false and one log line on failure.
    virtual bool saveScreenshot(const std::string& path) = 0;
    // A pixel of the last drawn frame, output pixels from the top-left corner (tests).
    virtual Color4B readPixel(int x, int y) = 0;

    // To the background: the callback, then Director::stopAnimation (the loop stops
    // stepping), then the open settings store is flushed (durable through a power loss).
    // To the foreground: the callback, then startAnimation. Repeats are ignored.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }
    void setBackgroundCallback(std::function<void()> cb) { onBackground_ = std::move(cb); }
    void setForegroundCallback(std::function<void()> cb) { onForeground_ = std::move(cb); }

    // Runs frames until Director::end() or, if maxFrames > 0, that many frames; returns
    // the number of frames run. beforeFrame(n) runs before frame n (0-based) is stepped.
    // Window: each step is the real time since the previous frame, at most
    // kMaxStepSeconds; in the background nothing is stepped, the loop waits for events,
    // and the time spent there does not count. Headless: each frame steps by the frame
    // interval, as fast as the machine allows; a frame that the hook or the game left in
    // the background is counted but not stepped (time stands still).
    unsigned long runLoop(unsigned long maxFrames = 0,
                          const std::function<void(unsigned long)>& beforeFrame = {});
    // Window: every frame steps by the frame interval (still paced by real time), so a
    // recorded or scripted session steps as its headless replay does. Off by default.
    void setFixedStep(bool on) { fixedStep_ = on; }
    bool isFixedStep() const { return fixedStep_; }

protected:
    Platform() = default;
    // Hands the renderer to the Director and the TextureCache and sets the frame size;
    // detach() takes it back (backends call it before their renderer goes).
    void attach(Renderer& renderer, Size frameSize);
    void detach();
    // Window: blocks up to `seconds` for an event; headless: returns at once.
    virtual void waitForEvents(double seconds) = 0;
    virtual bool pacedByDisplay() const = 0;                 // present() waits for vsync

private:
    Renderer* attached_ = nullptr;
    bool background_ = false;
    bool resumed_ = false;           // the loop's clock restarts after the background
    bool fixedStep_ = false;
    std::function<void()> onBackground_, onForeground_;
};

// The one factory. Headless on request; otherwise a window, and if there is no display
// it says so in one log line and goes headless. The platform attaches its renderer to
// the Director and the TextureCache and sets the Director's frame size. nullptr (one
// log line) only if not even an offscreen surface can be made.
std::unique_ptr<Platform> createPlatform(const PlatformOptions& options = {});

}  // namespace eng
