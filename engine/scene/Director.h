// The Director owns the running scene and advances the game one frame at a time.
//
// One frame (step(dt)), in this order:
//   1. a pending scene replacement takes effect (old scene leaves the stage and is
//      cleaned up, then the new one enters);
//   2. callbacks queued from other threads (runOnMainLoop), then queued input events
//      (both queues taken at once: what these queue waits for the next frame);
//   3. timers and per-frame updates (Scheduler);
//   4. actions (ActionManager);
//   5. drawing, when a renderer is attached;
//   6. the autorelease pool is drained.
// update(dt) is the same frame without phase 5, and draw() is phase 5 alone for the
// state as it stands: the real loop runs a few updates and draws once, and headless
// runs draw only when a picture is asked for. Drawing changes nothing, so a frame
// drawn later shows the same pixels as one drawn in its step. step and update are the
// only ways time moves: the loops and the tests call them.
#pragma once

#include <functional>
#include <memory>

#include "engine/base/Geometry.h"
#include "engine/input/Input.h"

namespace eng {

class Scene;
class Scheduler;
class ActionManager;
class Renderer;

class Director {
public:
    static Director& getInstance();

    // --- scenes ---
    void runWithScene(Scene* scene);   // first scene: enters at once
    void replaceScene(Scene* scene);   // takes effect at the start of the next frame
    Scene* getRunningScene() const;

    // --- view ---
    // Design resolution with the stretch-to-fill policy: the design area covers the
    // whole frame (window), x and y scaled independently.
    void setDesignResolution(float width, float height);
    void setFrameSize(float widthPixels, float heightPixels);
    Size getFrameSize() const;
    Size getVisibleSize() const;       // always the design size under stretch-to-fill
    Vec2 getVisibleOrigin() const;     // always (0, 0)
    Vec2 frameToDesign(Vec2 pixelTopLeftOrigin) const;  // window pixel (y down) -> design
    void setDisplayStats(bool on);     // accepted and ignored: there is no statistics overlay

    // --- loop ---
    void setAnimationInterval(double seconds);   // frame interval, 1/60 by default
    double getAnimationInterval() const;
    void stopAnimation();              // to background: the window loop stops calling step
    void startAnimation();             // to foreground
    bool isAnimating() const;
    void end();                        // the application quits after this frame
    bool hasEnded() const;
    void step(float dt);               // one frame, drawn; dt in seconds, negative or NaN counts as 0
    void update(float dt);             // one frame, not drawn (phases 1-4 and 6)
    void draw();                       // draws the running scene as it stands, then drains the pool
    bool isDrawn() const;              // the renderer holds the state of the last frame (drawn since)
    unsigned long getFrameCount() const;
    float getLastDelta() const;

    // --- input and threads ---
    void queueTouch(TouchPhase phase, int touchId, Vec2 designLocation);
    void queueKey(KeyCode code, bool pressed);
    void runOnMainLoop(std::function<void()> fn);   // thread-safe; runs in step 2
    bool isMainThread() const;                      // the thread that called step last / created
    void markMainThread();
    // See each queued touch and key as step delivers it, before the listeners do (a
    // session recorder); empty functions: none. reset() drops them.
    using TouchObserver = std::function<void(TouchPhase phase, int touchId, Vec2 location)>;
    using KeyObserver = std::function<void(KeyCode code, bool pressed)>;
    void setInputObservers(TouchObserver onTouch, KeyObserver onKey);

    Scheduler& getScheduler();
    ActionManager& getActionManager();
    EventDispatcher& getEventDispatcher();
    void setRenderer(Renderer* renderer);           // not owned; nullptr: no drawing
    Renderer* getRenderer() const;

    // Tears down the running scene, timers, actions, listeners, observers and the
    // pool: a fresh engine for the next test.
    void reset();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();
    ~Director();
    void applyPendingScene();
    void runQueued();
    void frame(float dt, bool drawIt);
    void drawRunning();

    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace eng
