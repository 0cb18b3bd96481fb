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

class Audio;
class Renderer;

// How a window draws. Accelerated: SDL's GPU renderer (its GL, Direct3D, Metal).
// Software: our own software drawing on a surface of the size asked for, copied to the
// window, stretched when the window is resized (what headless frames are drawn with,
// to the same pixels). Auto: software where the GL could only be a software rasteriser
// itself (SoftwareGl.h: Xvfb, an X server without DRI), accelerated elsewhere.
enum class WindowRenderer { Auto, Accelerated, Software };

struct PlatformOptions {
    bool headless = false;            // no window: draw into an offscreen surface
    int width = 540, height = 960;    // window (or surface) size in pixels
    std::string title = "";           // window title (the application gives its own)
    WindowRenderer renderer = WindowRenderer::Auto;   // a window's; headless draws in software
};

// The most fixed steps the real loop runs for one drawn frame (StepClock): a stall (a
// dragged window, a debugger, a slow disk) plays on as four steps of the frame
// interval, and the rest of it is dropped.
constexpr int kMaxStepsPerFrame = 4;

// What one frame of the loop took, for frame statistics: in a window a drawn frame
// (the steps it ran, then one drawing), headless one step (drawn or not).
struct FrameTimes {
    unsigned long frame = 0;      // Director::getFrameCount() after it
    int steps = 0;                // updates run (window: 1..kMaxStepsPerFrame; headless: 1)
    double updateSeconds = 0;     // those updates together
    double drawSeconds = 0;       // the drawing (0 when the frame was not drawn)
    double presentSeconds = 0;    // handing it to the display: with vsync, the wait for it
    std::string work = {};        // its one-off work (FrameNotes::take), while an observer watches
};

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
    // Writes the frame as PNG (also headless); false and one log line on failure. A
    // frame that was stepped but not drawn (headless draws on demand) is drawn first,
    // so the picture is the state the last frame left, however the loop drew.
    bool saveScreenshot(const std::string& path);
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
    // Every frame is one Director::update of the frame interval. Window: real time is
    // turned into those steps (StepClock): at most kMaxStepsPerFrame run before one
    // drawing and present(), and what a stall leaves beyond them is dropped; a display
    // frame with no step due draws nothing and the loop sleeps until one is. In the
    // background nothing is stepped, the loop waits for events, and the time spent
    // there does not count. Headless: each frame is stepped as fast as the machine
    // allows, drawn only when a picture is asked for (saveScreenshot) unless
    // setDrawEveryFrame; a frame that the hook or the game left in the background is
    // counted but not stepped (time stands still).
    unsigned long runLoop(unsigned long maxFrames = 0,
                          const std::function<void(unsigned long)>& beforeFrame = {});
    // Headless: draw every frame, not only on demand (frame statistics measure the
    // drawing). The pixels are the same either way. Off by default; a window always draws.
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    bool isDrawingEveryFrame() const { return drawEveryFrame_; }
    // Called after each frame of runLoop with its times (see FrameTimes); empty: none.
    // While one watches, the calling thread's FrameNotes are on and each frame's go with it.
    void setFrameObserver(std::function<void(const FrameTimes&)> fn);
    // Seconds of stalls the window loop has dropped so far (see StepClock).
    double getDroppedSeconds() const { return droppedSeconds_; }

protected:
    Platform() = default;
    // Hands the renderer to the Director and the TextureCache and sets the frame size;
    // detach() takes it back (backends call it before their renderer goes).
    void attach(Renderer& renderer, Size frameSize);
    void detach();
    // Window: blocks up to `seconds` for an event; headless: returns at once.
    virtual void waitForEvents(double seconds) = 0;
    // Writes the last drawn frame as PNG; false and one log line on failure.
    virtual bool writeScreenshot(const std::string& path) = 0;

private:
    unsigned long runHeadless(unsigned long maxFrames, const std::function<void(unsigned long)>& beforeFrame);
    unsigned long runRealTime(unsigned long maxFrames, const std::function<void(unsigned long)>& beforeFrame);

    Renderer* attached_ = nullptr;
    bool background_ = false;
    bool resumed_ = false;           // the loop's clock restarts after the background
    bool drawEveryFrame_ = false;
    double droppedSeconds_ = 0;
    std::function<void()> onBackground_, onForeground_;
    std::function<void(const FrameTimes&)> onFrame_;
};

// The one factory. Headless on request; otherwise a window. nullptr when a window
// was asked for and there is no display (`whyNot` says why, no log line: the caller
// tells the player what to do), or when not even an offscreen surface can be made
// (one log line). The platform attaches its renderer to the Director and the
// TextureCache and sets the Director's frame size.
std::unique_ptr<Platform> createPlatform(const PlatformOptions& options = {}, std::string* whyNot = nullptr);

// The sound device (SDL_mixer), open; nullptr and one log line if there is none (the
// null backend then stays: the game plays silent). Install it with Audio::setBackend.
std::unique_ptr<Audio> createAudioDevice();

}  // namespace eng
