// The scene-graph tree: order of children, refusals, stage hooks, removal with and
// without cleanup, and changes made from inside callbacks.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "tests/engine/scene/TestNodes.h"
#include "tests/support/EngineFixture.h"

using namespace eng;

namespace {

// Reads the children as getChildren hands them out. No step runs between a change and this call,
// so the order has to be right as soon as it is asked for.
std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (const Node* c : parent->getChildren()) out.push_back(c->getName());
    return out;
}

// The node belongs to the pool until a parent takes it. Tests that keep a detached one must not
// step, or hold it in a RefPtr.
Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

}  // namespace

// The list outlives the engine's teardown, which may still call into logging nodes.
class NodeTree : public EngineTest {
protected:
    std::vector<std::string> log;
};

TEST_F(NodeTree, ChildrenSortByZThenOrderOfAdding) {
    Node* root = Node::create();
    root->addChild(named("a"), 1);
    root->addChild(named("b"), -1);
    root->addChild(named("c"), 1);
    root->addChild(named("d"), 0);
    root->addChild(named("e"), -1);
    EXPECT_EQ(names(root), (std::vector<std::string>{"b", "e", "d", "a", "c"}));

    // Changing z keeps the order of adding among equals: "b" stays before "e".
    root->getChildByName("d")->setLocalZOrder(-1);
    // "d" was added fourth, between "b" and "e", and takes that place among its new equals. The
    // time of the z change does not count.
    EXPECT_EQ(names(root), (std::vector<std::string>{"b", "d", "e", "a", "c"}));
    root->getChildByName("a")->setLocalZOrder(2);
    EXPECT_EQ(names(root), (std::vector<std::string>{"b", "d", "e", "c", "a"}));
}

TEST_F(NodeTree, LookupByNameAndTagFindsTheFirstInOrder) {
    Node* root = Node::create();
    Node* first = named("dup");
    Node* second = named("dup");
    // The arguments after the child are z and tag. Equal z leaves the order of adding to decide
    // which node a lookup finds.
    root->addChild(first, 0, 7);
    root->addChild(second, 0, 7);
    EXPECT_EQ(root->getChildByName("dup"), first);
    EXPECT_EQ(root->getChildByTag(7), first);
    EXPECT_EQ(root->getChildByName("none"), nullptr);

    // Takes out one match, not both; the twin is then found in its place.
    root->removeChildByName("dup");
    EXPECT_EQ(root->getChildByName("dup"), second);
    root->removeChildByName("none");   // nothing to do, nothing logged
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(logCount("Node"), 0);
}

TEST_F(NodeTree, AddingANodeThatHasAParentIsRefusedWithOneLogLine) {
    Node* a = named("a");
    Node* b = named("b");
    Node* child = named("child");
    a->addChild(child);
    // Refused rather than moved: the child has to leave its old parent before it can join another.
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(logCount("already has a parent"), 1);

    // "a" is already the parent of "child". Accepting it would close a loop in which walks over
    // the tree would never end.
    child->addChild(a);   // a cycle
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(logCount("own ancestor"), 1);
    a->addChild(nullptr);
    // One warning for the second parent, one for the cycle and one for the null child.
    EXPECT_EQ(logCount("W Node"), 3);
}

TEST_F(NodeTree, EnterRunsParentFirstExitChildrenFirst) {
    Scene* scene = runScene();
    LogNode* p = LogNode::create("p", &log);
    LogNode* c1 = LogNode::create("c1", &log);
    LogNode* c2 = LogNode::create("c2", &log);
    // The subtree is built off the stage, so none of these adds triggers a hook.
    c1->addChild(LogNode::create("g", &log));
    p->addChild(c1);
    p->addChild(c2);
    EXPECT_FALSE(p->isRunning());

    scene->addChild(p);   // a running parent: the subtree enters at once
    // Depth first: "g" enters below "c1" before the sibling "c2" has its turn.
    EXPECT_EQ(log, (std::vector<std::string>{"enter p", "enter c1", "enter g", "enter c2"}));
    EXPECT_TRUE(c1->getChildByName("g")->isRunning());

    log.clear();
    scene->removeChild(p);
    // Siblings leave in the order in which they entered, not in reverse; just parent and child
    // swap places.
    EXPECT_EQ(log, (std::vector<std::string>{"exit g", "exit c1", "exit c2", "exit p"}));
    EXPECT_FALSE(c2->isRunning());
}

TEST_F(NodeTree, CleanupOnRemovalStopsTimersAndListenersWithoutCleanupKeepsThem) {
    Scene* scene = runScene();
    EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();

    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        // The handle keeps the node alive while it is off the stage, since the step there empties
        // the pool. The child lives through its parent's share.
        RefPtr<Node> node = Node::create();
        Node* child = Node::create();
        node->addChild(child);
        int ticks = 0;
        // Timer and listener sit on the child while the parent is removed, so the cleanup has to
        // reach the whole subtree.
        child->schedule([&](float) { ++ticks; }, "tick");
        dispatcher.addListener(TouchListener::create(), child);
        scene->addChild(node.get());
        step();
        EXPECT_EQ(ticks, 1);

        node->removeFromParent(cleanup);
        EXPECT_EQ(child->isScheduled("tick"), !cleanup);
        EXPECT_EQ(dispatcher.listenerCount(), cleanup ? 0u : 1u);
        step();
        // Without cleanup the timer is still scheduled but stands still, as its node is not
        // running.
        EXPECT_EQ(ticks, 1) << "nothing runs off the stage";

        scene->addChild(node.get());   // back on the stage
        step();
        // A kept timer resumes by itself on re-entry and makes its second call; a cleaned-up one
        // has to be scheduled anew.
        EXPECT_EQ(ticks, cleanup ? 1 : 2);
        // The default cleans up. The next round expects an exact listener count, and the timer
        // refers to this round's counter.
        node->removeFromParent();
    }
}

TEST_F(NodeTree, DestroyedNodeDropsItsTimersAndListeners) {
    Scene* scene = runScene();
    Scheduler& scheduler = Director::getInstance().getScheduler();
    EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
    Node* doomed = Node::create();
    doomed->schedule([](float) { FAIL() << "timer of a destroyed node ran"; }, "t", 0, kRepeatForever, 0.5f);
    doomed->scheduleUpdate();
    dispatcher.addListener(KeyboardListener::create(), doomed);
    scene->addChild(doomed);
    step();   // the pool lets go: the scene holds the only share
    // Copied now because the node is about to die. From here on the address serves as a key for
    // lookups and is never followed.
    const void* address = doomed;

    doomed->removeFromParent(false);   // not cleaned up; the pool holds no share: destroyed now
    EXPECT_FALSE(scheduler.isScheduled(address, "t"));
    EXPECT_FALSE(scheduler.isUpdateScheduled(address));
    EXPECT_EQ(dispatcher.listenerCount(), 0u);
    // One second at 1/60 s a frame, well past the timer's half-second delay, so a leftover timer
    // would run and fail the test.
    step(60);
}

TEST_F(NodeTree, TreeChangesFromInsideStageHooksAreSafe) {
    Scene* scene = runScene();

    // A node that removes itself (and so its last share) as it enters.
    LogNode* self = LogNode::create("self", &log);
    self->onEnterHook = [](LogNode* n) { n->removeFromParent(); };
    // A node that removes its parent as it enters; its later sibling never enters.
    LogNode* parent = LogNode::create("parent", &log);
    LogNode* killer = LogNode::create("killer", &log);
    // Takes away the parent while that parent is still letting its children enter. The walk has to
    // notice and stop, which is why "late" has neither an enter nor an exit line.
    killer->onEnterHook = [](LogNode* n) { n->getParent()->removeFromParent(); };
    parent->addChild(killer);
    parent->addChild(LogNode::create("late", &log));
    // A node that removes its next sibling as it leaves.
    LogNode* box = LogNode::create("box", &log);
    LogNode* left = LogNode::create("left", &log);
    LogNode* right = LogNode::create("right", &log);
    // Changes the box's list of children while the box is walking over it to let them leave.
    left->onExitHook = [right](LogNode*) { right->removeFromParent(); };
    box->addChild(left);
    box->addChild(right);

    scene->addChild(self);
    scene->addChild(parent);
    scene->addChild(box);
    // Just "box" is left; the other two were removed while addChild was still at work on them.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"enter self", "exit self", "enter parent", "enter killer",
                                             "exit killer", "exit parent", "enter box", "enter left",
                                             "enter right"}));
    log.clear();
    scene->removeChild(box);
    // "right" left the stage through its own removal, before "left" finished leaving.
    EXPECT_EQ(log, (std::vector<std::string>{"exit right", "exit left", "exit box"}));
}

TEST_F(NodeTree, ATimerMayRemoveItsOwnNodeAndParent) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int calls = 0;
    // Unschedules the timer whose callback is still running, along with the one behind it. Three
    // steps follow so that a late second call would show.
    child->schedule([&](float) { ++calls; parent->removeFromParent(); }, "bye");
    child->schedule([&](float) { ++calls; }, "after");
    step(3);
    EXPECT_EQ(calls, 1) << "the removal cleaned up the second timer before it ran";
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTree, PauseStopsTheNodesOwnTimersNotItsChildren) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int parentTicks = 0, childTicks = 0;
    parent->schedule([&](float) { ++parentTicks; }, "p");
    child->schedule([&](float) { ++childTicks; }, "c");
    parent->pause();
    step(2);
    EXPECT_EQ(parentTicks, 0);
    EXPECT_EQ(childTicks, 2);
    // Adds ten where "p" adds one, so the final sum tells which timer ran and how often.
    parent->schedule([&](float) { parentTicks += 10; }, "p2");   // scheduled while paused: waits
    step();
    EXPECT_EQ(parentTicks, 0);
    parent->resume();
    step();
    // One call of "p" and one of "p2": 1 + 10. The three paused frames are not made up for.
    EXPECT_EQ(parentTicks, 11);
}
