// Timers and per-frame updates: the firing rule, the order inside a frame, and
// unscheduling from inside callbacks.
#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "tests/support/EngineFixture.h"

using namespace eng;

namespace {

// Tests that call update on this object drive timers alone, without the Director's other phases.
Scheduler& scheduler() {
    return Director::getInstance().getScheduler();
}

// Distinct addresses to schedule on.
int targetA, targetB, targetC;

}  // namespace

using SchedulerTest = EngineTest;

TEST_F(SchedulerTest, TimerFiresOnTheFramesItsIntervalRepeatAndDelayGive) {
    struct Case {
        const char* what;
        float interval;
        // Calls after the first, so 2 means three calls and 0 means one.
        unsigned repeat;
        // Time until the first call when it is not zero; it takes the place of the first interval.
        float delay;
        int frames;
        std::vector<int> expected;   // frames (1-based) at which it fires
    };
    const float f = kFrame;
    // With an interval of 1.5 frames calls fall due at 1.5, 3, 4.5, 6, 7.5 and 9, and fire on the
    // first whole frame that reaches each. A delay of 6 and an interval of 3 give 6 and 9. The
    // last row adds up 600 small floats and allows for no rounding slip: one frame more is run, so
    // a late call would be seen.
    const Case cases[] = {
        {"every frame", 0, kRepeatForever, 0, 4, {1, 2, 3, 4}},
        {"once", 0, 0, 0, 4, {1}},
        {"three calls", 0, 2, 0, 5, {1, 2, 3}},
        {"every third frame", 3 * f, kRepeatForever, 0, 9, {3, 6, 9}},
        {"leftover carries over", 1.5f * f, kRepeatForever, 0, 9, {2, 3, 5, 6, 8, 9}},
        {"once after a delay", 0, 0, 6 * f, 10, {6}},
        {"delay, then interval", 3 * f, 1, 6 * f, 14, {6, 9}},
        {"ten seconds of 1/60 frames", 0, 0, 10.0f, 601, {600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> fired;
        // Declared outside the loop because the callback reads it by reference to note the frame
        // it fires in.
        int frame = 0;
        scheduler().schedule(&targetA, "t", [&](float) { fired.push_back(frame); }, c.interval, c.repeat,
                             c.delay, false);
        for (frame = 1; frame <= c.frames; ++frame) scheduler().update(f);
        EXPECT_EQ(fired, c.expected);
        // The callback refers to variables of this round, so it has to go before they do.
        scheduler().unschedule(&targetA, "t");
    }
}

TEST_F(SchedulerTest, CallbackGetsTheTimeSinceItsLastCallAndALongFrameCatchesUpOnce) {
    std::vector<float> dts;
    scheduler().schedule(&targetA, "t", [&](float dt) { dts.push_back(dt); }, 1.0f, kRepeatForever, 0, false);
    scheduler().update(0.6f);
    scheduler().update(0.6f);    // 1.2 s: first call
    // The clock stood at 0.2 after the first call, so the callback receives 0.2 + 5.0 = 5.2. One
    // second of what remains is kept and the rest dropped, which prevents a burst of calls after a
    // long frame.
    scheduler().update(5.0f);    // a hitch: one call, leftover capped at one interval
    // 1.0 + 0.25 = 1.25 passes the interval. That leaves 0.25, and the last update brings it to
    // 0.5, too little for a fourth call.
    scheduler().update(0.25f);   // the capped second left over makes this one due
    scheduler().update(0.25f);
    ASSERT_EQ(dts.size(), 3u);
    EXPECT_FLOAT_EQ(dts[0], 1.2f);
    EXPECT_FLOAT_EQ(dts[1], 5.2f);
    EXPECT_FLOAT_EQ(dts[2], 1.25f);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenOrderAndBeforeTimers) {
    std::vector<std::string> log;
    // Scheduled first yet expected last: timers wait for the per-frame updates regardless of when
    // they were added.
    scheduler().schedule(&targetC, "timer", [&](float) { log.push_back("timer"); }, 0, kRepeatForever, 0, false);
    scheduler().scheduleUpdate(&targetA, 5, [&](float) { log.push_back("A5"); }, false);
    scheduler().scheduleUpdate(&targetB, -1, [&](float) { log.push_back("B-1"); }, false);
    scheduler().scheduleUpdate(&targetC, 0, [&](float) { log.push_back("C0"); }, false);
    int targetD;
    scheduler().scheduleUpdate(&targetD, -1, [&](float) { log.push_back("D-1"); }, false);
    scheduler().update(kFrame);
    // Lower priorities run first. B and D share -1 and keep the order in which they were
    // scheduled.
    EXPECT_EQ(log, (std::vector<std::string>{"B-1", "D-1", "C0", "A5", "timer"}));

    // Scheduling again replaces: B moves behind A.
    log.clear();
    // A target has one update, so the old callback goes with its priority: "B-1" is gone instead
    // of running beside "B9".
    scheduler().scheduleUpdate(&targetB, 9, [&](float) { log.push_back("B9"); }, false);
    scheduler().update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"D-1", "C0", "A5", "B9", "timer"}));
    scheduler().unscheduleUpdate(&targetD);   // targetD leaves scope
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesTheTimer) {
    int first = 0, second = 0;
    scheduler().schedule(&targetA, "k", [&](float) { ++first; }, 0, kRepeatForever, 0, false);
    scheduler().schedule(&targetA, "k", [&](float) { ++second; }, 2 * kFrame, kRepeatForever, 0, false);
    // Target and key together name a timer. This one must not disturb the timer of targetA.
    scheduler().schedule(&targetB, "k", [&](float) {}, 0, kRepeatForever, 0, false);   // other target, same key
    for (int i = 0; i < 4; ++i) scheduler().update(kFrame);
    EXPECT_EQ(first, 0);
    // The new interval applies too: two calls in four frames.
    EXPECT_EQ(second, 2);
}

TEST_F(SchedulerTest, UnschedulingFromInsideCallbacksTakesEffectAtOnce) {
    struct Case {
        const char* what;
        std::function<void()> action;   // run by the first timer (A "first") on its first call
        std::vector<std::string> expected;
    };
    // Each list covers two frames. Timers that were not touched still run in the frame of the
    // change, while a removed one that has not had its turn is skipped in that same frame. In the
    // last row the new callback logs nothing, so "A first" disappears just as if it had been
    // unscheduled.
    const Case cases[] = {
        {"itself", [] { scheduler().unschedule(&targetA, "first"); },
         {"A first", "A second", "B", "A second", "B"}},
        {"a later timer", [] { scheduler().unschedule(&targetB, "B"); },
         {"A first", "A second", "A first", "A second"}},
        {"all of its target", [] { scheduler().unscheduleAllForTarget(&targetA); }, {"A first", "B", "B"}},
        {"everything", [] { scheduler().clear(); }, {"A first"}},
        {"and schedules its own key again", [] {
             scheduler().schedule(&targetA, "first", [](float) {}, 0, kRepeatForever, 0, false);
         }, {"A first", "A second", "B", "A second", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        bool acted = false;
        scheduler().schedule(&targetA, "first", [&](float) {
            log.push_back("A first");
            if (!acted) {
                // Set before the action, which may unschedule the very callback that is running.
                acted = true;
                c.action();
            }
        }, 0, kRepeatForever, 0, false);
        scheduler().schedule(&targetA, "second", [&](float) { log.push_back("A second"); }, 0, kRepeatForever, 0,
                             false);
        scheduler().schedule(&targetB, "B", [&](float) { log.push_back("B"); }, 0, kRepeatForever, 0, false);
        scheduler().update(kFrame);
        scheduler().update(kFrame);
        EXPECT_EQ(log, c.expected);
        // The timers refer to this round's list and flag, so none may reach the next round.
        scheduler().clear();
    }
}

TEST_F(SchedulerTest, AnUpdateMayUnscheduleAnotherUpdateOrTimerOfTheSameFrame) {
    std::vector<std::string> log;
    scheduler().scheduleUpdate(&targetA, 0, [&](float) {
        log.push_back("A");
        scheduler().unscheduleUpdate(&targetB);
        scheduler().unschedule(&targetC, "t");
        // Priority -5 lies ahead of A, which is already running, so this update can first show its
        // place in the next frame.
        scheduler().scheduleUpdate(&targetC, -5, [&](float) { log.push_back("C new"); }, false);
    }, false);
    scheduler().scheduleUpdate(&targetB, 1, [&](float) { log.push_back("B"); }, false);
    scheduler().schedule(&targetC, "t", [&](float) { log.push_back("timer"); }, 0, kRepeatForever, 0, false);
    scheduler().update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"A"})) << "a new update starts with the next frame";
    log.clear();
    scheduler().update(kFrame);
    // A repeats its changes: B and the timer are already gone, and C's update is replaced after it
    // has run.
    EXPECT_EQ(log, (std::vector<std::string>{"C new", "A"}));
}

TEST_F(SchedulerTest, DestroyingATargetFromACallbackStopsItsTimers) {
    Scene* scene = runScene();
    Node* victim = Node::create();
    scene->addChild(victim);
    step();   // the scene holds the only share now
    int victimCalls = 0;
    // No repeat: the callback uses a plain pointer to a node that its first call destroys. It is
    // scheduled before the victim's timer and so runs ahead of it. Removal without cleanup leaves
    // it to the destructor to stop that timer.
    scheduler().schedule(&targetA, "killer", [&](float) { victim->removeFromParent(false); }, 0, 0, 0, false);
    victim->schedule([&](float) { ++victimCalls; }, "v");   // due in the same frame, after the killer
    step(3);
    EXPECT_EQ(victimCalls, 0);
}

TEST_F(SchedulerTest, PausedTargetsKeepTheirTimeStill) {
    int calls = 0;
    scheduler().schedule(&targetA, "t", [&](float) { ++calls; }, 3 * kFrame, kRepeatForever, 0, false);
    scheduler().update(kFrame);
    // Two of the three frames are now on the timer's clock, and the pause has to preserve them:
    // the ten paused frames add nothing, and one frame after resuming is enough.
    scheduler().update(kFrame);
    scheduler().pauseTarget(&targetA);
    EXPECT_TRUE(scheduler().isTargetPaused(&targetA));
    for (int i = 0; i < 10; ++i) scheduler().update(kFrame);
    EXPECT_EQ(calls, 0);
    scheduler().resumeTarget(&targetA);
    scheduler().update(kFrame);   // the third counted frame
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(scheduler().isScheduled(&targetA, "t"));
    EXPECT_FALSE(scheduler().isScheduled(&targetA, "other"));
}

TEST_F(SchedulerTest, ATimerStartedDuringAFrameFirstFiresInTheNextOne) {
    // Work deferred "to the next frame" with an interval-0 timer must wait one frame
    // wherever it was started: from a host callback or a touch (phase 2 of a step),
    // from a timer (phase 3), or between two steps.
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<std::string> log;
    int frame = 0;
    auto later = [&](const std::string& who) {
        // Repeats until unscheduled, so it removes itself on its first call. The name is captured
        // by value because the argument is gone by then, and it is read after unschedule: the
        // scheduler has to keep a running callback alive until it returns.
        node->schedule([&, who](float) {
            node->unschedule(who);
            log.push_back(who + " " + std::to_string(frame));
        }, who);
    };
    TouchListener* touch = TouchListener::create();
    touch->onTouchBegan = [&](Touch*) {
        later("touch");
        return true;
    };
    Director::getInstance().getEventDispatcher().addListener(touch, node);
    node->setContentSize(Size(540, 960));

    // Counted by hand, so each log entry tells which step its timer fired in.
    frame = 1;
    Director::getInstance().runOnMainLoop([&] { later("callback"); });
    Director::getInstance().queueTouch(TouchPhase::Began, 1, Vec2(10, 10));
    // Starts its timer while the scheduler is running through the frame's timers, the case in
    // which a new one could most easily fire too early.
    scheduler().schedule(&targetA, "timer", [&](float) { later("timer"); }, 0, 0, 0, false);
    step();   // frame 1: all three are started in it
    EXPECT_TRUE(log.empty());
    frame = 2;
    // Started outside a step, this one fires in the very next frame and does not wait a further
    // one.
    later("between");   // between frames 1 and 2
    step();
    // They fire in the order they were started: callback, touch and timer follow the phases of
    // frame 1, and "between" came after that frame.
    EXPECT_EQ(log, (std::vector<std::string>{"callback 2", "touch 2", "timer 2", "between 2"}));
}
