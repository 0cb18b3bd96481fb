// The action manager: pause and resume, actions that change actions and the tree from
// inside their own step, removal of the target, tags and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/scene/Director.h"
#include "tests/engine/actions/ActionTestNodes.h"
#include "tests/support/EngineFixture.h"

using namespace eng;

using ActionManagerTest = EngineTest;

TEST_F(ActionManagerTest, PausedTargetHoldsItsActionsAndResumesWhereTheyStopped) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveTo::create(0.5f, Vec2(60, 0)));
    step(15);   // frames 0..14: 14 of 30 frames of the move
    const float x = node->getPositionX();
    EXPECT_NEAR(x, 28.0f, 1e-3f);

    node->pause();
    EXPECT_TRUE(Director::getInstance().getActionManager().isTargetPaused(node));
    node->runAction(FadeOut::create(0.1f));   // started while paused: held too
    step(20);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);

    node->resume();
    step(15);   // the held fade takes its first step now, then 6 frames of time
    EXPECT_NEAR(node->getPositionX(), 58.0f, 1e-3f);
    EXPECT_EQ(node->getOpacity(), 0);
    step();
    EXPECT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, AnActionMayChangeActionsAndTheTreeFromInsideItsStep) {
    // Three targets in this order: c (a long delay), a (the acting sequence and a witness
    // that logs every frame) and b (logs every frame). a's sequence waits 0.1 s (the pool
    // has been drained by then, so a share given up destroys at once), then runs `act`,
    // then logs "after".
    struct World {
        Scene* scene;
        ProbeNode* a;
        ProbeNode* b;
        ProbeNode* c;
        Action* sequence;
        bool aGone = false, bGone = false;
        std::vector<std::string> log;
        CallFunc* logs(const std::string& what) {
            return CallFunc::create([this, what] { log.push_back(what); });
        }
    };
    struct Case {
        const char* name;
        std::function<void(World&)> act;
        std::vector<std::string> frameLog;   // what frame 6 logs
        std::function<void(World&)> check;
    };
    const std::vector<Case> cases = {
        {"stops itself and runs itself again",   // from the start: "act" comes 0.1 s later
         [](World& w) {
             w.a->stopAction(w.sequence);
             w.a->runAction(w.sequence);
         },
         {"act", "witness", "b"},
         [](World& w) {
             EXPECT_EQ(w.a->getNumberOfRunningActions(), 2u);
             w.log.clear();
             for (int i = 0; i < 6; ++i) Director::getInstance().step(1.0f / 60);
             EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "act"), 1);
         }},
        {"stops all actions of its target", [](World& w) { w.a->stopAllActions(); },
         {"act", "b"},
         [](World& w) { EXPECT_EQ(w.a->getNumberOfRunningActions(), 0u); }},
        {"stops another target's actions", [](World& w) { w.b->stopAllActions(); },
         {"act", "after", "witness"},
         [](World& w) { EXPECT_EQ(w.b->getNumberOfRunningActions(), 0u); }},
        {"stops all and runs a new action on its target",
         [](World& w) {
             w.a->stopAllActions();
             w.a->runAction(w.logs("new"));
         },
         {"act", "b", "new"},   // the target's new list comes after b's
         [](World& w) { EXPECT_EQ(w.a->getNumberOfRunningActions(), 0u); }},
        {"runs a new action on its own target", [](World& w) { w.a->runAction(w.logs("mine")); },
         {"act", "after", "witness", "mine", "b"}, nullptr},
        {"runs a new action on a target already stepped this frame",
         [](World& w) { w.c->runAction(w.logs("c new")); },
         {"act", "after", "witness", "b", "c new"}, nullptr},
        {"removes its target from the tree with cleanup", [](World& w) { w.a->removeFromParent(true); },
         {"act", "b"},
         [](World& w) { EXPECT_TRUE(w.aGone); }},
        {"gives up the last share of its target without cleanup",
         // The sequence finishes the step it is in; the witness, paused off the stage, does
         // not run; the node's destruction takes its actions along.
         [](World& w) { w.a->removeFromParent(false); },
         {"act", "after", "b"},
         [](World& w) { EXPECT_TRUE(w.aGone); }},
        {"destroys another target that has actions", [](World& w) { w.b->removeFromParent(false); },
         {"act", "after", "witness"},
         [](World& w) { EXPECT_TRUE(w.bGone); }},
    };

    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        World w;
        w.scene = runScene();
        w.c = ProbeNode::create();
        w.a = ProbeNode::create(&w.aGone);
        w.b = ProbeNode::create(&w.bGone);
        for (Node* n : {w.c, w.a, w.b}) w.scene->addChild(n);
        w.c->runAction(DelayTime::create(10));
        const Case* current = &k;
        w.sequence = w.a->runAction(Sequence::create(
            {DelayTime::create(0.1f), CallFunc::create([&w, current] {
                 w.log.push_back("act");
                 current->act(w);
             }),
             w.logs("after")}));
        w.a->runAction(RepeatForever::create(w.logs("witness")));
        w.b->runAction(RepeatForever::create(w.logs("b")));
        step(6);   // frames 0..5
        w.log.clear();
        step();    // frame 6: the act
        EXPECT_EQ(w.log, k.frameLog);
        if (k.check) k.check(w);
        step(3);   // and life goes on
        Director::getInstance().reset();
    }
}

TEST_F(ActionManagerTest, RemoveSelfInASequenceTakesTheNodeAwayAndEndsTheSequence) {
    Scene* scene = runScene();
    Node* chunk = Node::create();
    scene->addChild(chunk);
    bool gone = false, calledAfter = false;
    ProbeNode* fruit = ProbeNode::create(&gone);
    chunk->addChild(fruit);
    fruit->runAction(Sequence::create({DelayTime::create(0.5f), RemoveSelf::create(),
                                       CallFunc::create([&] { calledAfter = true; })}));
    step(30);   // frames 0..29
    ASSERT_FALSE(gone);
    EXPECT_EQ(chunk->getChildrenCount(), 1u);
    step();     // frame 30: 0.5 s
    EXPECT_EQ(chunk->getChildrenCount(), 0u);
    EXPECT_TRUE(gone);          // its parent held the last share
    EXPECT_FALSE(calledAfter);  // the removal's cleanup stopped the rest of the sequence
    step(2);
}

TEST_F(ActionManagerTest, ActionRunFromATimerTakesItsFirstStepInThatFrame) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    int frame = 0, timerFrame = -1;
    std::vector<int> fired;
    auto record = [&] { return CallFunc::create([&] { fired.push_back(frame); }); };
    node->scheduleOnce(
        [&](float) {
            timerFrame = frame;
            node->runAction(record());
            node->runAction(Sequence::create({DelayTime::create(0.5f), record()}));
        },
        0.1f, "start");
    for (frame = 0; frame <= 40; ++frame) step();
    ASSERT_GE(timerFrame, 0);
    EXPECT_EQ(fired, (std::vector<int>{timerFrame, timerFrame + 30}));
}

TEST_F(ActionManagerTest, TagsFindAndStopTheFirstMatchingAction) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    Action* slide = MoveBy::create(1, Vec2(10, 0));
    Action* fade = FadeOut::create(1);
    slide->setTag(4);
    fade->setTag(4);
    node->runAction(slide);
    node->runAction(fade);
    EXPECT_EQ(node->getActionByTag(4), slide);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    node->stopActionByTag(4);
    EXPECT_EQ(node->getActionByTag(4), fade);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(slide->getTarget(), nullptr);   // stopped
}

TEST_F(ActionManagerTest, FaultyActionsLogOneLineAndDoNoHarm) {
    Scene* scene = runScene();
    Node* node = Node::create();
    Node* other = Node::create();
    scene->addChild(node);
    scene->addChild(other);

    Action* move = MoveBy::create(0.1f, Vec2(6, 0));
    node->runAction(move);
    other->runAction(move);   // already running: refused
    EXPECT_EQ(logCount("already running"), 1);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);

    bool called = false;
    Sequence* holes = Sequence::create({nullptr, CallFunc::create([&] { called = true; }), nullptr});
    EXPECT_EQ(logCount("2 of 3 actions are null"), 1);
    other->runAction(holes);
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(EaseBackOut::create(nullptr), nullptr);
    EXPECT_EQ(logCount("no action to"), 2);

    DelayTime* backwards = DelayTime::create(-1);   // becomes instant
    EXPECT_EQ(backwards->getDuration(), 0.0f);
    EXPECT_EQ(logCount("duration -1"), 1);

    step(7);
    EXPECT_TRUE(called);
    EXPECT_EQ(node->getPositionX(), 6.0f);
}

TEST_F(ActionManagerTest, CloneRunsAsAnIndependentFreshCopy) {
    Scene* scene = runScene();
    Node* first = Node::create();
    Node* second = Node::create();
    scene->addChild(first);
    scene->addChild(second);
    int calls = 0;
    auto* original = Sequence::create({MoveBy::create(0.2f, Vec2(0, 30)), CallFunc::create([&] { ++calls; })});
    first->runAction(original);
    step(6);
    second->runAction(original->clone());
    step(7);   // the original ends on frame 12, the clone is halfway
    EXPECT_EQ(first->getPositionY(), 30.0f);
    EXPECT_NEAR(second->getPositionY(), 15.0f, 1e-3f);
    EXPECT_EQ(calls, 1);
    step(6);
    EXPECT_EQ(second->getPositionY(), 30.0f);
    EXPECT_EQ(calls, 2);
}
