// The Director: the order of one frame, scene replacement at the frame boundary,
// the stretch-to-fill view, the main-loop queue and the reset between tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "engine/actions/Action.h"
#include "engine/input/Input.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "tests/engine/scene/TestNodes.h"
#include "tests/support/EngineFixture.h"

using namespace eng;

namespace {

// Reached through a call each time, so a callback such as the one passed to scheduleOnce can use
// the Director without capturing anything.
Director& director() {
    return Director::getInstance();
}

// Writes "<name> destroyed" into a list when it goes.
class Witness : public Ref {
public:
    Witness(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    ~Witness() override { log_->push_back(name_ + " destroyed"); }

private:
    std::string name_;
    // Not owned. The destructor writes through this pointer, so the list has to outlive the
    // object, even one that the pool destroys at the end of a frame.
    std::vector<std::string>* log_;
};

// Logs its stage hooks around the base calls. Entering is logged before Scene::onEnter, so the
// scene's line precedes those of its children; exit and cleanup are logged after the base call, so
// they follow whatever the children log.
class LogScene : public Scene {
public:
    static LogScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* s = new LogScene;
        s->init();
        s->setName(name);
        s->log_ = log;
        // The pool takes over the share from new. The scene then lasts until the end of the next
        // frame unless someone else, such as the Director, retains it.
        s->autorelease();
        return s;
    }
    void onEnter() override {
        log_->push_back("enter " + getName());
        Scene::onEnter();
    }
    void onExit() override {
        Scene::onExit();
        log_->push_back("exit " + getName());
    }
    void cleanup() override {
        Scene::cleanup();
        log_->push_back("cleanup " + getName());
    }
    ~LogScene() override { log_->push_back(getName() + " destroyed"); }

private:
    std::vector<std::string>* log_ = nullptr;
};

}  // namespace

// The list outlives the engine's teardown, which may still call into logging nodes.
class DirectorTest : public EngineTest {
protected:
    std::vector<std::string> log;
};

TEST_F(DirectorTest, OneFrameRunsItsPhasesInOrder) {
    director().runWithScene(LogScene::create("first", &log));
    step();   // the Director holds the only share of the first scene now
    LogScene* scene = LogScene::create("second", &log);
    // The request is only noted here. The node below joins a scene that is not running yet, so
    // nothing enters before the step.
    director().replaceScene(scene);

    LogNode* node = LogNode::create("node", &log);
    scene->addChild(node);
    node->scheduleUpdate();
    node->schedule([&](float) { log.push_back("timer"); }, "timer");
    node->runAction(CallFunc::create([&] { log.push_back("action"); }));
    TouchListener* touch = TouchListener::create();
    touch->onTouchBegan = [&](Touch*) {
        log.push_back("touch");
        return false;
    };
    director().getEventDispatcher().addListener(touch, node);
    KeyboardListener* keys = KeyboardListener::create();
    keys->onKeyReleased = [&](KeyCode) { log.push_back("key"); };
    director().getEventDispatcher().addListener(keys, node);
    // Nobody but the pool holds this object, so its destructor marks the point in the frame where
    // the pool is emptied.
    Witness* witness = new Witness("unclaimed object", &log);
    witness->autorelease();

    // The callback is queued last and still runs before the input.
    director().queueKey(KeyCode::Back, false);
    director().queueTouch(TouchPhase::Began, 1, Vec2(10, 10));
    director().runOnMainLoop([&] { log.push_back("callback"); });
    RecordingRenderer renderer;
    // Without a renderer nothing is drawn, and "draw node" would be missing from the log.
    director().setRenderer(&renderer);
    // Drops "enter first", written by runWithScene, so that the list covers a single step.
    log.clear();

    step();
    // The scene swap comes first, then callbacks, input, per-frame updates, timers, actions,
    // drawing and last the pool. "first destroyed" sits inside the swap because the earlier step
    // already took the pool's share; otherwise it would appear at the end.
    EXPECT_EQ(log, (std::vector<std::string>{"exit first", "cleanup first", "first destroyed", "enter second",
                                             "enter node", "callback", "key", "touch", "update node", "timer",
                                             "action",
                                             "draw node", "unclaimed object destroyed"}));
    EXPECT_EQ(renderer.frames, 1);
    EXPECT_EQ(director().getFrameCount(), 2u);
}

// update is the frame without its drawing; draw catches the picture up with the state.
TEST_F(DirectorTest, AnUpdateIsAFrameWithoutDrawingAndDrawCatchesUp) {
    Scene* scene = runScene();
    LogNode* node = LogNode::create("node", &log);
    scene->addChild(node);
    node->scheduleUpdate();
    RecordingRenderer renderer;
    director().setRenderer(&renderer);
    Witness* witness = new Witness("unclaimed object", &log);
    witness->autorelease();
    // The node entered a running scene and logged that; the list should hold the update alone.
    log.clear();

    // The pool is emptied and the frame counted even though nothing is drawn, so a caller that
    // skips drawing does not pile up objects.
    director().update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"update node", "unclaimed object destroyed"}));
    EXPECT_EQ(renderer.frames, 0);
    EXPECT_FALSE(director().isDrawn());
    EXPECT_EQ(director().getFrameCount(), 1u);

    log.clear();
    // Draws the state as it stands: "update node" does not appear again.
    director().draw();
    EXPECT_EQ(log, (std::vector<std::string>{"draw node"}));
    EXPECT_EQ(renderer.frames, 1);
    EXPECT_TRUE(director().isDrawn());
    EXPECT_EQ(director().getFrameCount(), 1u) << "drawing is no frame";

    // A draw from inside a frame (a timer) is refused: the frame draws at its end.
    node->scheduleOnce([](float) { director().draw(); }, 0, "draw now");
    log.clear();
    step();
    // One frame from the explicit draw and one from the end of this step; the refused call in the
    // timer adds none.
    EXPECT_EQ(renderer.frames, 2);
    EXPECT_EQ(logCount("draw called from inside a step"), 1);
    EXPECT_TRUE(director().isDrawn());
    director().update(kFrame);
    EXPECT_FALSE(director().isDrawn());
    // With no renderer the picture stays out of date, so isDrawn must not turn true.
    director().setRenderer(nullptr);
    director().draw();   // nothing to draw with: nothing happens
    EXPECT_FALSE(director().isDrawn());
}

TEST_F(DirectorTest, AStepThatIsNoTimeMovesNothing) {
    Scene* scene = runScene();
    int calls = 0;
    scene->schedule([&](float) { ++calls; }, "second", 1.0f);
    // A NaN added to a timer's clock would make its comparisons false for good, and -1 would set
    // it back by 60 frames. Both steps must leave the clock at zero.
    for (float bad : {-1.0f, std::nanf("")}) director().step(bad);
    EXPECT_EQ(calls, 0);
    // 59 frames of 1/60 s stay just under the one-second interval; the next frame reaches it.
    step(59);
    EXPECT_EQ(calls, 0) << "the timer's clock was spoilt";
    step();
    EXPECT_EQ(calls, 1);
    // 2 bad steps + 59 + 1 = 62.
    EXPECT_EQ(director().getFrameCount(), 62u);   // the frames still count
}

TEST_F(DirectorTest, ReplaceSceneWaitsForTheNextFrame) {
    LogScene* a = LogScene::create("a", &log);
    director().runWithScene(a);
    // The first scene enters inside runWithScene, without waiting for a step; only a replacement
    // waits.
    EXPECT_EQ(log, (std::vector<std::string>{"enter a"}));
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    step();

    LogScene* b = LogScene::create("b", &log);
    LogScene* c = LogScene::create("c", &log);
    director().replaceScene(b);
    director().replaceScene(c);   // the later request wins; b is never shown
    EXPECT_EQ(director().getRunningScene(), a);
    log.clear();
    step();
    EXPECT_EQ(director().getRunningScene(), c);
    EXPECT_EQ(ticks, 1) << "the old scene's timers stop before the frame's timers run";
    // "b" has no enter or exit line. Its request was overwritten, so the pool held its last share
    // and dropped it at the end of the frame, after "c" had entered.
    EXPECT_EQ(log, (std::vector<std::string>{"exit a", "cleanup a", "a destroyed", "enter c", "b destroyed"}));
}

TEST_F(DirectorTest, FrameToDesignStretchesTheWindowOverTheDesignArea) {
    director().setFrameSize(1080, 1920);
    struct Case {
        Vec2 pixel, design;
    };
    // Pixels count down from the top and design units up from the bottom, so x = px * 540 / width
    // and y = (height - py) * 960 / height. For {108, 1728}: 108 * 540 / 1080 = 54 and (1920 -
    // 1728) * 960 / 1920 = 96.
    const Case cases[] = {
        {{0, 0}, {0, 960}},          // top-left pixel: top-left of the design area
        {{1080, 1920}, {540, 0}},
        {{540, 960}, {270, 480}},
        {{108, 1728}, {54, 96}},
    };
    for (const Case& c : cases) {
        const Vec2 d = director().frameToDesign(c.pixel);
        EXPECT_FLOAT_EQ(d.x, c.design.x);
        EXPECT_FLOAT_EQ(d.y, c.design.y);
    }
    // The factors differ here: 400 * 540 / 800 = 270 and (600 - 150) * 960 / 600 = 720. No bars
    // are left at the sides, so the visible area stays the full design size at origin zero.
    director().setFrameSize(800, 600);   // a landscape window stretches each axis on its own
    EXPECT_FLOAT_EQ(director().frameToDesign({400, 150}).x, 270);
    EXPECT_FLOAT_EQ(director().frameToDesign({400, 150}).y, 720);
    EXPECT_EQ(director().getVisibleSize(), Size(540, 960));
    EXPECT_EQ(director().getVisibleOrigin(), Vec2(0, 0));
}

TEST_F(DirectorTest, RunOnMainLoopTakesCallbacksFromAnyThread) {
    int count = 0;   // only touched on the main loop
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) director().runOnMainLoop([&] { ++count; });
        });
    }
    // After the joins the queue holds 4 * 250 = 1000 callbacks, so the exact count below does not
    // depend on thread timing.
    for (auto& th : threads) th.join();
    int nested = 0, keys = 0;
    auto* listener = KeyboardListener::create();
    listener->onKeyReleased = [&](KeyCode) { ++keys; };
    director().getEventDispatcher().addListener(listener, runScene());
    // Both follow-ups are queued while the step is already working through its queues. They must
    // wait, even the key, although input comes after callbacks within a frame; otherwise a
    // callback that requeues itself could keep a frame from ending.
    director().runOnMainLoop([&] {
        director().runOnMainLoop([&] { ++nested; });
        director().queueKey(KeyCode::Back, false);
    });
    EXPECT_EQ(count, 0);
    step();
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(nested, 0) << "a callback queued by a callback waits for the next frame";
    EXPECT_EQ(keys, 0) << "and so does a key it queues";
    step();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(keys, 1);
}

TEST_F(DirectorTest, ThePoolKeepsOnlyWhatSomeoneRetained) {
    // The new object starts with one share and the handle adds a second, so the first has to be
    // given back.
    RefPtr<Witness> kept(new Witness("kept", &log));
    kept->release();                       // the handle holds the only share now
    (new Witness("dropped", &log))->autorelease();
    // The share from new goes to the pool and retain adds one for the test. The step takes the
    // pool's, and the release further down is the last, which destroys the object at once rather
    // than at the end of a frame.
    Witness* claimed = new Witness("claimed", &log);
    claimed->autorelease();
    claimed->retain();
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"dropped destroyed"}));
    claimed->release();
    EXPECT_EQ(log.back(), "claimed destroyed");
}

TEST_F(DirectorTest, ResetGivesAFreshEngine) {
    LogScene* scene = LogScene::create("s", &log);
    director().runWithScene(scene);
    scene->schedule([](float) {}, "t");
    director().getEventDispatcher().addListener(TouchListener::create(), scene);
    NotificationCenter::getInstance().addObserver(&log, "N", [](Ref*) {});
    // Fails the test if it runs at all; the step at the end gives a surviving callback its chance.
    director().runOnMainLoop([] { FAIL() << "a queued callback survived the reset"; });
    director().stopAnimation();
    director().end();

    director().reset();
    // No step ran, so the pool still held a share of the scene. Reset has to take the scene off
    // the stage and empty the pool before "s destroyed" can appear.
    EXPECT_EQ(log, (std::vector<std::string>{"enter s", "exit s", "cleanup s", "s destroyed"}));
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_EQ(director().getEventDispatcher().listenerCount(), 0u);
    EXPECT_EQ(NotificationCenter::getInstance().observerCount("N"), 0u);
    EXPECT_EQ(AutoreleasePool::current().size(), 0u);
    EXPECT_TRUE(director().isAnimating());
    EXPECT_FALSE(director().hasEnded());
    step();
}
