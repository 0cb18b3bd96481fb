#include "engine/scene/Director.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/FrameNotes.h"
#include "engine/base/Log.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace eng {

namespace {
constexpr double kDefaultInterval = 1.0 / 60.0;

struct InputEvent {
    bool isKey = false;
    TouchPhase phase = TouchPhase::Began;
    int touchId = 0;
    Vec2 location;
    KeyCode code = KeyCode::None;
    bool pressed = false;
};
}  // namespace

struct Director::State {
    Scheduler scheduler;
    ActionManager actions;
    EventDispatcher dispatcher;

    RefPtr<Scene> running;
    RefPtr<Scene> pending;         // replaceScene: runs from the start of the next step

    Size design;
    Size frame;                    // empty until setFrameSize: the design size stands in

    double interval = kDefaultInterval;
    bool animating = true;
    bool ended = false;
    unsigned long frames = 0;
    float lastDelta = 0;
    Renderer* renderer = nullptr;
    bool drawn = false;            // the renderer holds the running scene as the last frame left it
    bool stepping = false;

    std::mutex queueMutex;         // guards the two queues: other threads add to them
    std::vector<std::function<void()>> callbacks;
    std::vector<InputEvent> input;
    TouchObserver touchObserver;   // main thread only
    KeyObserver keyObserver;
    std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};   // read from any thread
};

Director& Director::getInstance() {
    // Never destroyed: nodes reach the managers from their destructors, which may run
    // until the very end of the process.
    static Director* director = new Director;
    return *director;
}

Director::Director() : s_(std::make_unique<State>()) {}
Director::~Director() = default;

// --- scenes ---

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        ENG_LOGW("Director", "runWithScene: null scene ignored");
        return;
    }
    if (s_->running) {
        ENG_LOGW("Director", "runWithScene while a scene runs: it replaces it at the next frame");
        replaceScene(scene);
        return;
    }
    s_->running = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ENG_LOGW("Director", "replaceScene: null scene ignored");
        return;
    }
    if (scene == s_->running.get() && !s_->pending) return;   // already the one that runs
    s_->pending = scene;
}

Scene* Director::getRunningScene() const {
    return s_->running.get();
}

void Director::applyPendingScene() {
    if (!s_->pending) return;
    RefPtr<Scene> next;
    next.swap(s_->pending);
    if (next == s_->running) return;
    FrameNotes::Scope note("scene");
    if (s_->running) {
        // The old scene is still the running one while it leaves the stage.
        s_->running->onExit();
        s_->running->cleanup();
    }
    s_->running = next;   // drops the engine's share of the old scene
    next->onEnter();
}

// --- view ---

void Director::setDesignResolution(float width, float height) {
    if (width <= 0 || height <= 0) {
        ENG_LOGW("Director", "design resolution %.1f x %.1f refused", width, height);
        return;
    }
    s_->design = Size(width, height);
}

void Director::setFrameSize(float widthPixels, float heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) {
        ENG_LOGW("Director", "frame size %.1f x %.1f refused", widthPixels, heightPixels);
        return;
    }
    s_->frame = Size(widthPixels, heightPixels);
}

Size Director::getFrameSize() const {
    return s_->frame.width > 0 ? s_->frame : s_->design;
}

Size Director::getVisibleSize() const {
    return s_->design;
}

Vec2 Director::getVisibleOrigin() const {
    return Vec2(0, 0);
}

Vec2 Director::frameToDesign(Vec2 pixel) const {
    const Size frame = getFrameSize();
    const float sx = frame.width > 0 ? s_->design.width / frame.width : 1.0f;
    const float sy = frame.height > 0 ? s_->design.height / frame.height : 1.0f;
    return Vec2(pixel.x * sx, s_->design.height - pixel.y * sy);
}

void Director::setDisplayStats(bool) {
    // The engine draws no statistics overlay; the call is accepted for the application's setup.
}

// --- loop ---

void Director::setAnimationInterval(double seconds) {
    if (!(seconds > 0)) {
        ENG_LOGW("Director", "frame interval %f refused", seconds);
        return;
    }
    s_->interval = seconds;
}

double Director::getAnimationInterval() const {
    return s_->interval;
}

void Director::stopAnimation() {
    s_->animating = false;
}

void Director::startAnimation() {
    s_->animating = true;
}

bool Director::isAnimating() const {
    return s_->animating;
}

void Director::end() {
    s_->ended = true;
}

bool Director::hasEnded() const {
    return s_->ended;
}

void Director::runQueued() {
    // Both queues are taken at once: whatever the callbacks or the input handlers queue
    // (a callback, a touch, a key), from this thread or another, waits for the next frame.
    std::vector<std::function<void()>> callbacks;
    std::vector<InputEvent> input;
    {
        std::lock_guard<std::mutex> lock(s_->queueMutex);
        callbacks.swap(s_->callbacks);
        input.swap(s_->input);
    }
    for (auto& fn : callbacks) fn();
    for (const InputEvent& e : input) {
        if (e.isKey) {
            if (s_->keyObserver) s_->keyObserver(e.code, e.pressed);
            s_->dispatcher.dispatchKey(e.code, e.pressed);
        } else {
            if (s_->touchObserver) s_->touchObserver(e.phase, e.touchId, e.location);
            s_->dispatcher.dispatchTouch(e.phase, e.touchId, e.location);
        }
    }
}

void Director::step(float dt) {
    frame(dt, true);
}

void Director::update(float dt) {
    frame(dt, false);
}

void Director::frame(float dt, bool drawIt) {
    if (s_->stepping) {
        ENG_LOGW("Director", "step called from inside a step: ignored");
        return;
    }
    // A negative or NaN step is no time at all: a NaN would spoil every timer's clock for good.
    if (!(dt >= 0)) dt = 0;
    s_->stepping = true;
    markMainThread();
    s_->lastDelta = dt;

    s_->scheduler.beginFrame();
    applyPendingScene();
    runQueued();
    s_->scheduler.update(dt);
    s_->actions.update(dt);
    s_->drawn = false;
    if (drawIt) drawRunning();
    // Last: objects created this frame and claimed by nobody go now.
    AutoreleasePool::current().drain();

    ++s_->frames;
    s_->stepping = false;
}

void Director::drawRunning() {
    if (!s_->renderer) return;
    s_->renderer->beginFrame(Color4B{0, 0, 0, 255});
    // Held for the draw: nothing inside it may destroy the scene under our feet.
    if (RefPtr<Scene> scene = s_->running) scene->visit(*s_->renderer, DrawState{});
    s_->renderer->endFrame();
    s_->drawn = true;
}

void Director::draw() {
    if (s_->stepping) {
        ENG_LOGW("Director", "draw called from inside a step: ignored");
        return;
    }
    s_->stepping = true;
    drawRunning();
    // What drawing made and nobody claimed (a text's old texture) goes as after a step.
    AutoreleasePool::current().drain();
    s_->stepping = false;
}

bool Director::isDrawn() const {
    return s_->drawn;
}

unsigned long Director::getFrameCount() const {
    return s_->frames;
}

float Director::getLastDelta() const {
    return s_->lastDelta;
}

// --- input and threads ---

void Director::queueTouch(TouchPhase phase, int touchId, Vec2 designLocation) {
    std::lock_guard<std::mutex> lock(s_->queueMutex);
    s_->input.push_back(InputEvent{false, phase, touchId, designLocation, KeyCode::None, false});
}

void Director::queueKey(KeyCode code, bool pressed) {
    std::lock_guard<std::mutex> lock(s_->queueMutex);
    s_->input.push_back(InputEvent{true, TouchPhase::Began, 0, Vec2(), code, pressed});
}

void Director::runOnMainLoop(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(s_->queueMutex);
    s_->callbacks.push_back(std::move(fn));
}

bool Director::isMainThread() const {
    return std::this_thread::get_id() == s_->mainThread;
}

void Director::markMainThread() {
    s_->mainThread = std::this_thread::get_id();
}

void Director::releaseMainThread() { s_->mainThread = std::thread::id(); }

void Director::setInputObservers(TouchObserver onTouch, KeyObserver onKey) {
    s_->touchObserver = std::move(onTouch);
    s_->keyObserver = std::move(onKey);
}

Scheduler& Director::getScheduler() {
    return s_->scheduler;
}

ActionManager& Director::getActionManager() {
    return s_->actions;
}

EventDispatcher& Director::getEventDispatcher() {
    return s_->dispatcher;
}

void Director::setRenderer(Renderer* renderer) {
    if (renderer != s_->renderer) s_->drawn = false;   // another renderer holds no frame of ours
    s_->renderer = renderer;
}

Renderer* Director::getRenderer() const {
    return s_->renderer;
}

void Director::reset() {
    if (s_->stepping) {
        ENG_LOGW("Director", "reset called from inside a step: ignored");
        return;
    }
    s_->pending.reset();
    if (s_->running) {
        RefPtr<Scene> old;
        old.swap(s_->running);
        old->onExit();
        old->cleanup();
    }   // the old scene goes here unless someone else holds it
    AutoreleasePool::current().drain();
    s_->scheduler.clear();
    s_->actions.clear();
    s_->dispatcher.clear();
    NotificationCenter::getInstance().clear();
    AutoreleasePool::current().drain();   // what the managers held and nobody claimed
    {
        // Destroyed outside the lock: a callback may hold the last share of a node.
        std::vector<std::function<void()>> callbacks;
        {
            std::lock_guard<std::mutex> lock(s_->queueMutex);
            callbacks.swap(s_->callbacks);
            s_->input.clear();
        }
    }
    AutoreleasePool::current().drain();
    s_->design = Size();
    s_->frame = Size();
    s_->interval = kDefaultInterval;
    s_->animating = true;
    s_->ended = false;
    s_->frames = 0;
    s_->lastDelta = 0;
    s_->renderer = nullptr;
    s_->drawn = false;
    s_->touchObserver = nullptr;
    s_->keyObserver = nullptr;
    markMainThread();
}

}  // namespace eng
