// The application object: the game's side of the application life cycle. The
// platform edge (desktop main, Android entry point) makes the window or view, opens
// the settings store, then calls applicationDidFinishLaunching once and the
// background/foreground pair whenever the application leaves or returns.
#pragma once

// The GL context the game asks for: RGBA 8 bits each, depth 24, stencil 8.
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class AppDelegate {
public:
    // The one application object of the process, made on the first call.
    static AppDelegate* create();

    AppDelegate() = default;
    virtual ~AppDelegate() = default;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Design resolution 540 x 960 (stretch to fill), no stats, seed, 1/60 s frames,
    // search paths, the five sprite sheets, the loading scene, the level files. True.
    virtual bool applicationDidFinishLaunching();
    // Called by the host as soon as its renderer exists, before it opens the settings
    // store: the loading scene's pictures start decoding in the background, so that
    // the first frame waits less for them.
    static void prefetchFirstScene();
    virtual void applicationDidEnterBackground();   // frame loop stops
    virtual void applicationWillEnterForeground();  // frame loop restarts
    virtual GLContextAttrs initGLContextAttrs() const { return {}; }

    static constexpr float kDesignWidth = 540, kDesignHeight = 960;
    static constexpr float kFrameInterval = 1.0f / 60.0f;   // 0.016666668

private:
    static void prefetchPictures();   // the menu's and the run's, in the background
};
