// Touch and key delivery: topmost first, the claim and swallow rules, which
// listeners are skipped, and listeners that live and die with their node.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/Director.h"
#include "tests/support/EngineFixture.h"

using namespace eng;

namespace {

// Asks the Director again on every call instead of keeping a reference, so the listeners the tests
// add and the events they send go to the dispatcher that the Director's own queued keys go
// through.
EventDispatcher& dispatcher() {
    return Director::getInstance().getEventDispatcher();
}

}  // namespace

// Every handler made by listen() writes into `log`, so a test checks who was called and in which
// order by comparing one vector. The handlers hold a pointer to the fixture and must not be called
// once it is gone.
class InputTest : public EngineTest {
protected:
    // A touch listener on `node` that logs "<name> <phase>" and claims (or not) each touch.
    TouchListener* listen(Node* node, const std::string& name, bool claims = true, bool swallows = false) {
        TouchListener* l = TouchListener::create();
        l->setSwallowTouches(swallows);
        // The name and the claim are captured by value, since the parameters are gone by the time
        // a touch arrives. The returned claim decides whether this listener hears the moved, ended
        // or cancelled that follow.
        l->onTouchBegan = [this, name, claims](Touch*) {
            log.push_back(name + " began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*) { log.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*) { log.push_back(name + " cancelled"); };
        dispatcher().addListener(l, node);
        // Returned so that a test can change the listener afterwards, for example disable it or
        // replace its began handler.
        return l;
    }
    // One whole touch under a single id. A listener that claims it logs three lines, one that
    // declines logs only "began".
    void tap(int id = 1) {
        dispatcher().dispatchTouch(TouchPhase::Began, id, Vec2(10, 10));
        dispatcher().dispatchTouch(TouchPhase::Moved, id, Vec2(12, 10));
        dispatcher().dispatchTouch(TouchPhase::Ended, id, Vec2(12, 10));
    }
    std::vector<std::string> log;
};

// The scene, "under", "first", "nested" and "second" are drawn in that order, and the touch is
// offered in the reverse one. Nobody claims or swallows here, so all six listeners are reached.
TEST_F(InputTest, TheNodeDrawnOnTopIsOfferedATouchFirst) {
    Scene* scene = runScene();
    Node* under = Node::create();       // z -1: drawn before its parent
    Node* first = Node::create();
    Node* second = Node::create();
    Node* nested = Node::create();
    first->addChild(under, -1);
    first->addChild(nested);
    scene->addChild(first);
    scene->addChild(second);
    listen(first, "first", false);
    listen(under, "under", false);
    listen(second, "second a", false);
    listen(second, "second b", false);   // same node: the one added first goes first
    listen(nested, "nested", false);
    listen(scene, "scene", false);

    dispatcher().dispatchTouch(TouchPhase::Began, 1, Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"second a began", "second b began", "nested began", "first began",
                                             "under began", "scene began"}));

    log.clear();
    second->setLocalZOrder(-1);   // the order follows the tree at the moment of the event
    // A fresh id, because touch 1 was never ended and a second Began for it would count as a touch
    // that begins again. With `second` at z -1 it is drawn before `first`, which leaves `nested`
    // on top.
    dispatcher().dispatchTouch(TouchPhase::Began, 2, Vec2(10, 10));
    EXPECT_EQ(log.front(), "nested began");
}

// Claiming and swallowing are separate settings: a swallow only takes effect together with a
// claim. The third case shows it, where the top listener swallows but declines, so the bottom one
// still gets the whole touch.
TEST_F(InputTest, OnlyClaimersHearTheRestOfATouchAndASwallowingClaimerStopsIt) {
    struct Case {
        const char* what;
        bool topClaims, topSwallows, bottomClaims;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"claim and swallow", true, true, true, {"top began", "top moved", "top ended"}},
        {"claim without swallowing", true, false, true,
         {"top began", "bottom began", "top moved", "bottom moved", "top ended", "bottom ended"}},
        {"swallowing without claiming stops nothing", false, true, true,
         {"top began", "bottom began", "bottom moved", "bottom ended"}},
        {"the bottom declines", true, false, false, {"top began", "bottom began", "top moved", "top ended"}},
        {"nobody claims", false, false, false, {"top began", "bottom began"}},
    };
    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* bottom = Node::create();
        Node* top = Node::create();
        scene->addChild(bottom);
        // Added last with the same z, so `top` is drawn over `bottom` and is asked first.
        scene->addChild(top);
        listen(bottom, "bottom", c.bottomClaims);
        listen(top, "top", c.topClaims, c.topSwallows);
        log.clear();
        tap();
        EXPECT_EQ(log, c.expected);
        // Takes both nodes off the stage, so that their listeners can't add lines to the log of
        // the next case.
        scene->removeAllChildren();
    }
}

TEST_F(InputTest, TouchesKeepTheirOwnClaimsAndLocations) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<int> claimed;
    TouchListener* l = TouchListener::create();
    // The claim is made per touch id, not per listener: the Moved of touch 1 must not reach this
    // listener although it holds touch 2 at the same time.
    l->onTouchBegan = [&](Touch* t) { return t->id == 2; };   // claims touch 2 only
    l->onTouchMoved = [&](Touch* t) {
        claimed.push_back(t->id);
        EXPECT_EQ(t->startLocation, Vec2(5, 5));
        // Equal to the start because this is the first move: the previous location is still the
        // one from Began, (5, 5), while the current one is already (8, 9).
        EXPECT_EQ(t->previousLocation, Vec2(5, 5));
        EXPECT_EQ(t->getLocation(), Vec2(8, 9));
    };
    dispatcher().addListener(l, node);
    dispatcher().dispatchTouch(TouchPhase::Began, 1, Vec2(5, 5));
    dispatcher().dispatchTouch(TouchPhase::Began, 2, Vec2(5, 5));
    dispatcher().dispatchTouch(TouchPhase::Moved, 1, Vec2(8, 9));
    dispatcher().dispatchTouch(TouchPhase::Moved, 2, Vec2(8, 9));
    EXPECT_EQ(claimed, (std::vector<int>{2}));

    dispatcher().dispatchTouch(TouchPhase::Ended, 7, Vec2(1, 1));   // never began
    // An end without a beginning reaches no handler; it only leaves one line in the log.
    EXPECT_EQ(logCount("touch 7 ended"), 1);

    // A touch that begins again before it ended (a lost release): whoever held the
    // earlier one hears it cancelled, so that nothing stays held for good.
    Node* holder = Node::create();
    scene->addChild(holder);
    listen(holder, "holder");
    dispatcher().dispatchTouch(TouchPhase::Began, 3, Vec2(1, 1));
    // The second Began for id 3 first cancels the claim from the earlier one and is then offered
    // as a new touch, which gives "cancelled" between the two "began" lines. The first listener
    // declines id 3 and plays no part.
    dispatcher().dispatchTouch(TouchPhase::Began, 3, Vec2(2, 2));
    dispatcher().dispatchTouch(TouchPhase::Ended, 3, Vec2(2, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"holder began", "holder cancelled", "holder began", "holder ended"}));
    EXPECT_EQ(logCount("touch 3 began again"), 1);
}

// A listener that comes over a touch already held (a dialog opened over a held
// button) takes it when it swallows and would take the point where the touch began:
// the claimer hears it cancelled at its next move or end, and nothing after that.
TEST_F(InputTest, WhatComesOverAHeldTouchTakesIt) {
    struct Case {
        const char* what;
        bool swallows;
        Vec2 takenFrom;   // the cover takes points at most this far from the origin
        bool aboveTheHolder;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> kept{"holder began", "holder moved", "holder ended"};
    const std::vector<std::string> taken{"holder began", "holder cancelled"};
    const Case cases[] = {
        {"a swallowing cover over the start", true, {20, 20}, true, taken},
        {"a cover that does not swallow", false, {20, 20}, true, kept},
        {"a cover away from where the touch began", true, {5, 5}, true, kept},
        {"a cover beneath the holder", true, {20, 20}, false, kept},
    };
    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        Node* holder = Node::create();
        scene->addChild(holder, 1);
        listen(holder, "holder");
        log.clear();
        dispatcher().dispatchTouch(TouchPhase::Began, 1, Vec2(10, 10));
        // The cover arrives while the touch is held; its own began never saw the touch.
        Node* cover = Node::create();
        scene->addChild(cover, c.aboveTheHolder ? 2 : 0);
        TouchListener* l = listen(cover, "cover", true, c.swallows);
        const Vec2 reach = c.takenFrom;
        l->takesPoint = [reach](Vec2 p) { return p.x <= reach.x && p.y <= reach.y; };
        dispatcher().dispatchTouch(TouchPhase::Moved, 1, Vec2(30, 30));
        dispatcher().dispatchTouch(TouchPhase::Ended, 1, Vec2(30, 30));
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(InputTest, ListenersOfNodesOffStagePausedOrDisabledAreSkipped) {
    Scene* scene = runScene();
    // Held by a RefPtr because it has no parent yet to keep it alive. A listener may be attached
    // to such a node; it just hears nothing until the node is on the stage.
    RefPtr<Node> offStage = Node::create();
    Node* paused = Node::create();
    Node* disabledNode = Node::create();
    Node* hidden = Node::create();
    Node* live = Node::create();
    for (Node* n : {paused, disabledNode, hidden, live}) scene->addChild(n);
    listen(offStage.get(), "off stage");
    listen(paused, "paused");
    // This switches off the listener, not its node, and it is never switched on again, so
    // "disabled" is missing from both expected logs.
    listen(disabledNode, "disabled")->setEnabled(false);
    listen(hidden, "hidden", false);
    listen(live, "live", false);
    paused->pause();
    hidden->setVisible(false);   // hidden nodes still hear touches: widgets test their own visibility

    dispatcher().dispatchTouch(TouchPhase::Began, 1, Vec2(0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"live began", "hidden began"}));

    log.clear();
    paused->resume();
    // Added last, so the node is now the topmost and its listener comes first. The resumed node
    // was the first child added and comes last.
    scene->addChild(offStage.get());
    dispatcher().dispatchTouch(TouchPhase::Began, 2, Vec2(0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"off stage began", "live began", "hidden began", "paused began"}));
}

TEST_F(InputTest, ListenersDieWithTheirNodeAlsoFromInsideAHandler) {
    Scene* scene = runScene();
    Node* top = Node::create();
    Node* middle = Node::create();
    Node* bottom = Node::create();
    scene->addChild(bottom);
    scene->addChild(middle);
    scene->addChild(top);
    // The top listener removes its own node (a dialog closing from its button) and
    // the middle node; the bottom one is still offered the touch.
    TouchListener* closer = listen(top, "top", false);
    // Replaces the handler that listen() set. It still reads `middle` after removing its own node,
    // so a running handler has to outlive the node and listener it belongs to.
    closer->onTouchBegan = [&](Touch*) {
        log.push_back("top began");
        top->removeFromParent();
        middle->removeFromParent();
        return false;
    };
    listen(middle, "middle");
    listen(bottom, "bottom");
    EXPECT_EQ(dispatcher().listenerCount(), 3u);
    step();   // the pool lets go: removing a node now destroys it
    // `middle` is removed before its turn and logs nothing, although the dispatch had already
    // started. `bottom` claims the touch and therefore hears the rest of it; two of the three
    // listeners are gone afterwards.
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"top began", "bottom began", "bottom moved", "bottom ended"}));
    EXPECT_EQ(dispatcher().listenerCount(), 1u);

    // Destroyed without a cleanup: its listener goes too.
    bottom->removeFromParent(false);
    EXPECT_EQ(dispatcher().listenerCount(), 0u);
}

TEST_F(InputTest, KeysReachEveryKeyboardListenerInTouchOrder) {
    Scene* scene = runScene();
    Node* lower = Node::create();
    Node* upper = Node::create();
    scene->addChild(lower);
    scene->addChild(upper);
    for (auto [node, name] : {std::pair{lower, "lower"}, std::pair{upper, "upper"}}) {
        KeyboardListener* k = KeyboardListener::create();
        // A named copy, because a structured binding can't be captured by a lambda before C++20,
        // and the handlers need a string that outlives this pass of the loop.
        std::string n = name;
        k->onKeyPressed = [this, n](KeyCode c) { log.push_back(n + " pressed " + std::to_string(int(c))); };
        k->onKeyReleased = [this, n](KeyCode c) { log.push_back(n + " released " + std::to_string(int(c))); };
        dispatcher().addListener(k, node);
    }
    // Both events wait for the same frame and keep their order: the press goes to all listeners
    // before the release goes to any. The 6 in the expected lines is the number of KeyCode::Back.
    Director::getInstance().queueKey(KeyCode::Back, true);
    Director::getInstance().queueKey(KeyCode::Back, false);
    EXPECT_TRUE(log.empty()) << "queued keys wait for the frame";
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"upper pressed 6", "lower pressed 6", "upper released 6",
                                             "lower released 6"}));
}

TEST_F(InputTest, KeypadLayerRoutesReleasesToItsHandler) {
    struct BackLayer : Layer {
        int releases = 0;
        void onKeyReleased(KeyCode code) override {
            if (code == KeyCode::Back) ++releases;
        }
    };
    Scene* scene = runScene();
    RefPtr<BackLayer> layer(new BackLayer);
    // `new` already gave one share and the RefPtr took another. Dropping the first leaves the
    // RefPtr as sole owner, which keeps the layer alive when it is removed from the scene below.
    layer->release();
    // Called by hand because the layer is built with `new` and not by a create function.
    layer->init();
    scene->addChild(layer.get());
    EXPECT_EQ(layer->getContentSize(), Size(540, 960));
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0, 0));

    layer->setKeypadEnabled(true);
    layer->setKeypadEnabled(true);   // idempotent
    EXPECT_EQ(dispatcher().listenerCount(), 1u);
    dispatcher().dispatchKey(KeyCode::Back, true);
    dispatcher().dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(layer->releases, 1);

    layer->setKeypadEnabled(false);
    dispatcher().dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(layer->releases, 1);
    EXPECT_FALSE(layer->isKeypadEnabled());

    layer->setKeypadEnabled(true);
    layer->removeFromParent();   // cleanup drops the listener; the layer may enable it again
    EXPECT_FALSE(layer->isKeypadEnabled());
    scene->addChild(layer.get());
    layer->setKeypadEnabled(true);
    dispatcher().dispatchKey(KeyCode::Back, false);
    // One more than before, not two: enabling the keypad after the removal left a single listener
    // in place.
    EXPECT_EQ(layer->releases, 2);
}
