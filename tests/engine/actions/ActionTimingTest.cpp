// Action timing: end values under frames that overshoot, when compositions end in
// frames of 1/60 s (carry-over of leftover time), easing curves, blink and the
// UI toolkit's shake.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/Easing.h"
#include "engine/scene/Director.h"
#include "tests/engine/actions/ActionTestNodes.h"
#include "tests/support/EngineFixture.h"

using namespace eng;

namespace {

// Takes the frame time directly, so a test can feed frames of any length, such as one of 5 s that
// jumps far past an action's end.
void stepDt(float dt) { Director::getInstance().step(dt); }

// Values whose float blends miss the end by themselves: 0.7 + (0.1 - 0.7) is not 0.1.
constexpr Vec2 kStartPos(0.7f, 10.1f);
constexpr float kStartScale = 0.7f;
// Differs from the opacities the cases end on (200, 255, 0 and 9), so a fade that did nothing
// would fail its check.
constexpr std::uint8_t kStartOpacity = 77;

}  // namespace

using ActionTiming = EngineTest;

// Each case runs on a fresh node for three frames: one at progress 0, one partway, one far too
// long. The checks on position, scale and opacity use exact equality on purpose. A tolerance would
// hide an action that ends on its last blend instead of on the target value.
TEST_F(ActionTiming, EveryFiniteKindEndsExactlyOnItsTargetWhenAFrameOvershoots) {
    struct Case {
        const char* name;
        // A factory, so the action is built only when its case's turn comes, right before it is
        // run.
        std::function<FiniteTimeAction*()> make;
        std::function<void(const Node*)> check;
    };
    const Vec2 to(0.1f, 0.3f);
    const Vec2 delta(0.2f, -0.6f);
    // Builds a check for one position. `want` is captured by value because the returned closure
    // outlives this call.
    auto at = [](Vec2 want) { return [want](const Node* n) { EXPECT_EQ(n->getPosition(), want); }; };
    auto scaled = [](float sx, float sy) {
        return [sx, sy](const Node* n) {
            EXPECT_EQ(n->getScaleX(), sx);
            EXPECT_EQ(n->getScaleY(), sy);
        };
    };
    auto opacity = [](int o) { return [o](const Node* n) { EXPECT_EQ(n->getOpacity(), o); }; };
    // Added one step at a time because each repeat of the move starts from the already rounded
    // position of the one before. A single addition of 0.3 may round to a different float, and the
    // check is exact.
    const Vec2 threeSteps = ((kStartPos + Vec2(0.1f, 0)) + Vec2(0.1f, 0)) + Vec2(0.1f, 0);
    // Each entry lasts 0.3 s in all, compositions included (0.1 + 0.2 for the sequence, 3 × 0.1
    // for the repeat). That is why the same three frames fit every case: 0.1 s is partway and 5 s
    // is past the end.
    const std::vector<Case> cases = {
        {"MoveTo", [&] { return MoveTo::create(0.3f, to); }, at(to)},
        {"MoveBy", [&] { return MoveBy::create(0.3f, delta); }, at(kStartPos + delta)},
        {"ScaleTo", [] { return ScaleTo::create(0.3f, 0.2f, 0.03f); }, scaled(0.2f, 0.03f)},
        {"FadeTo", [] { return FadeTo::create(0.3f, 200); }, opacity(200)},
        {"FadeIn", [] { return FadeIn::create(0.3f); }, opacity(255)},
        {"FadeOut", [] { return FadeOut::create(0.3f); }, opacity(0)},
        {"Blink", [] { return Blink::create(0.3f, 3); },
         [](const Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"EaseBackIn", [&] { return EaseBackIn::create(MoveTo::create(0.3f, to)); }, at(to)},
        {"EaseBackOut", [] { return EaseBackOut::create(ScaleTo::create(0.3f, 0.2f)); }, scaled(0.2f, 0.2f)},
        {"EaseBounceOut", [&] { return EaseBounceOut::create(MoveTo::create(0.3f, to)); }, at(to)},
        {"EaseElasticOut", [] { return EaseElasticOut::create(ScaleTo::create(0.3f, 0.03f)); },
         scaled(0.03f, 0.03f)},
        {"Sequence", [&] { return Sequence::create({MoveTo::create(0.1f, to), ScaleTo::create(0.2f, 0.03f)}); },
         [&](const Node* n) {
             EXPECT_EQ(n->getPosition(), to);
             EXPECT_EQ(n->getScaleY(), 0.03f);
         }},
        {"Spawn", [&] { return Spawn::create({MoveTo::create(0.3f, to), FadeTo::create(0.1f, 9)}); },
         [&](const Node* n) {
             EXPECT_EQ(n->getPosition(), to);
             // The fade is over after 0.1 s while the move goes on to 0.3 s, so its end value has
             // to survive the rest of the spawn.
             EXPECT_EQ(n->getOpacity(), 9);
         }},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.1f, Vec2(0.1f, 0)), 3); }, at(threeSteps)},
    };

    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setPosition(kStartPos);
        node->setScale(kStartScale);
        node->setOpacity(kStartOpacity);
        scene->addChild(node);
        node->runAction(c.make());
        stepDt(kFrame);   // the first step: progress 0
        stepDt(0.1f);     // partway
        // Still running here, so it must be the long frame that brings the end value.
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        // One frame has to finish everything that is left. The repeat, for example, still has 0.2
        // s to go, which is two whole moves.
        stepDt(5.0f);     // far past the end
        c.check(node);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTiming, CompositionsEndOnTheFrameTheirTimeIsReachedAt60Fps) {
    // Frame 0 is the first frame after runAction; `fired` collects the frames of each call.
    struct Case {
        const char* name;
        // `call` makes a new recording action each time it is invoked, so a case can place several
        // in one composition.
        std::function<Action*(std::function<FiniteTimeAction*()> call)> make;
        // One entry per call, in order. Only frames 0 to 30 are played, so later rounds of an
        // endless action don't appear.
        std::vector<int> expected;
    };
    // The first step counts no time, so frame n stands at n/60 s and an action of T seconds ends
    // on the first frame with n >= 60 T: 0.1 s gives 6. The endless 0.11 s round falls due at 6.6,
    // 13.2, 19.8 and 26.4 frames, hence 7, 14, 20 and 27. If each round started afresh on a whole
    // frame, the list would be 7, 14, 21, 28.
    const std::vector<Case> cases = {
        {"a lone call runs in the frame it starts", [](auto call) { return call(); }, {0}},
        {"a 0.5 s delay ends on frame 30",
         [](auto call) { return Sequence::create({DelayTime::create(0.5f), call()}); }, {30}},
        {"leftover time carries into the next delay",   // 16 frames + 14.4 frames = 30.4 -> 30
         [](auto call) {
             // 0.26 s is 15.6 frames, so the first delay ends on frame 16 with 0.4 of a frame to
             // spare. The second needs 14.4 frames, of which 14 remain, giving 30. Without the
             // carry it would be 16 + 15 = 31.
             return Sequence::create({DelayTime::create(0.26f), DelayTime::create(0.24f), call()});
         },
         {30}},
        {"instants in a row run in one frame",
         [](auto call) { return Sequence::create({DelayTime::create(0.1f), call(), call(), call()}); },
         {6, 6, 6}},
        {"calls around a move",
         [](auto call) { return Sequence::create({call(), MoveBy::create(0.2f, Vec2(5, 5)), call()}); },
         {0, 12}},
        {"a spawn lasts as long as its longest action",
         [](auto call) {
             return Sequence::create(
                 {Spawn::create({DelayTime::create(0.2f), DelayTime::create(0.5f)}), call()});
         },
         {30}},
        {"a repeat carries over between iterations",
         [](auto call) { return Sequence::create({Repeat::create(DelayTime::create(0.1f), 5), call()}); },
         {30}},
        {"a repeated sequence",
         [](auto call) { return Repeat::create(Sequence::create({DelayTime::create(0.1f), call()}), 3); },
         {6, 12, 18}},
        {"repeat forever carries over between rounds",   // every 6.6 frames
         [](auto call) { return RepeatForever::create(Sequence::create({DelayTime::create(0.11f), call()})); },
         {7, 14, 20, 27}},
        {"an instant repeated for ever runs once per frame",
         [](auto call) { return RepeatForever::create(call()); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
          26, 27, 28, 29, 30}},
    };

    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        scene->addChild(node);
        // Declared outside the loop below because the recording calls hold a reference to it. A
        // loop variable of its own would leave them reading 0.
        int frame = 0;
        std::vector<int> fired;
        node->runAction(c.make([&] { return CallFunc::create([&] { fired.push_back(frame); }); }));
        for (frame = 0; frame <= 30; ++frame) step();
        EXPECT_EQ(fired, c.expected);
        // The endless cases are still running, and their calls refer to this round's `frame` and
        // `fired`. The node has to go before those locals do.
        node->removeFromParent();
    }
}

// Ending is tested in two places: inside a sequence, where the delay hands over to the call, and
// for a lone delay, where the action leaves the node's running list. Comparing the plain float sum
// with the duration would end the first case one frame late.
TEST_F(ActionTiming, FrameTimesThatSumJustShortOfADurationByRoundingStillEndIt) {
    struct Case {
        float dt, duration;
        int frames;   // after the first step
    };
    // 3 × 0.1f sums to 0.30000000447, below 0.3f = 0.30000001192.
    const std::vector<Case> cases = {{0.1f, 0.3f, 3}, {1.0f / 30, 0.5f, 15}, {0.02f, 0.5f, 25}};
    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s in frames of " << c.dt);
        Node* node = Node::create();
        scene->addChild(node);
        int frame = 0, firedAt = -1, endedAt = -1;
        node->runAction(
            Sequence::create({DelayTime::create(c.duration), CallFunc::create([&] { firedAt = frame; })}));
        Node* lone = Node::create();
        scene->addChild(lone);
        lone->runAction(DelayTime::create(c.duration));
        // Plays one frame more than expected, so an end that is one frame late shows up as that
        // frame number and not as -1.
        for (frame = 0; frame <= c.frames + 1; ++frame) {
            stepDt(c.dt);
            // The count stays 0 after the end, so the test on `endedAt` keeps the first such
            // frame.
            if (endedAt < 0 && lone->getNumberOfRunningActions() == 0) endedAt = frame;
        }
        EXPECT_EQ(firedAt, c.frames);
        EXPECT_EQ(endedAt, c.frames);
    }
}

// The relative move has to add its change to the current position each frame. Had it written start
// plus progress, the push of 5 below would be lost and x would end at 100, not 105.
TEST_F(ActionTiming, MoveByComposesWithOtherMovementWhileMoveToStartsFromWhereItBegins) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
    node->runAction(MoveBy::create(0.25f, Vec2(0, 40)));
    // Frames 0 to 9, so both moves are still under way when the push comes.
    step(10);
    node->setPosition(node->getPosition() + Vec2(5, 0));   // pushed by something else
    step(30);
    EXPECT_NEAR(node->getPositionX(), 105.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 40.0f, 1e-3f);

    // A MoveTo queued behind a delay takes its start from where the node is when it begins.
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(Sequence::create({DelayTime::create(0.5f), MoveTo::create(0.5f, Vec2(200, 0))}));
    step(10);
    // Moved while the delay still runs. Halfway from 100 to 200 is 150; a start taken when the
    // sequence was launched would give 100.
    other->setPosition(100, 0);
    step(36);   // to frame 45: the delay ended on frame 30, the move is halfway
    EXPECT_NEAR(other->getPositionX(), 150.0f, 1e-3f);
}

TEST_F(ActionTiming, EasingCurvesStartAtZeroEndAtOneAndHaveTheirShape) {
    struct Case {
        const char* name;
        // A plain function pointer: the easing functions fit as they are, and a lambda without
        // captures adapts `elasticOut` to one argument.
        float (*curve)(float);
        float atHalf;
        bool dipsBelowZero;
        bool overshootsOne;
    };
    const std::vector<Case> cases = {
        {"backIn", easing::backIn, -0.0876975f, true, false},
        {"backOut", easing::backOut, 1.0876975f, false, true},
        {"bounceOut", easing::bounceOut, 0.765625f, false, false},
        {"elasticOut", [](float t) { return easing::elasticOut(t); }, 1.015625f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve(0.0f), 0.0f);
        EXPECT_EQ(c.curve(1.0f), 1.0f);
        EXPECT_NEAR(c.curve(0.5f), c.atHalf, 1e-5f);
        // Starting at 0 is harmless, since the curves themselves start there.
        float lo = 0, hi = 0;
        for (int i = 0; i <= 1000; ++i) {
            const float v = c.curve(static_cast<float>(i) / 1000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The margin keeps rounding near 0 and 1 from counting as a dip or an overshoot. Equality
        // with the flag checks both ways, so a curve marked false must stay in range.
        EXPECT_EQ(lo < -1e-3f, c.dipsBelowZero) << "lowest " << lo;
        EXPECT_EQ(hi > 1.0f + 1e-3f, c.overshootsOne) << "highest " << hi;
    }
    // The ball lands on 1 at the end of its first fall.
    EXPECT_NEAR(easing::bounceOut(1.0f / 2.75f), 1.0f, 1e-6f);
}

TEST_F(ActionTiming, BlinkBlinksItsCountAndRestoresTheStartingVisibility) {
    struct Case {
        float duration;
        int times;
        bool startVisible;
    };
    // 0.4 s with 2 blinks splits evenly into 12 frames each. 3 s with 8 blinks gives 22.5 frames
    // each, so the halves fall between frames.
    const std::vector<Case> cases = {{0.4f, 2, true}, {0.4f, 2, false}, {3.0f, 8, true}};
    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s, " << c.times << " times, from "
                                        << (c.startVisible ? "visible" : "hidden"));
        Node* node = Node::create();
        node->setVisible(c.startVisible);
        scene->addChild(node);
        node->runAction(Blink::create(c.duration, c.times));
        // The cast cuts off the fraction, so 0.5 is added to round to the nearest frame.
        const int frames = static_cast<int>(c.duration * 60 + 0.5f);
        int blinks = 0, flippedFrames = 0;
        bool flipped = false;
        for (int f = 0; f < frames; ++f) {   // frames 0 .. end - 1: still blinking
            step();
            // Measured against the starting state, so the same count works for a node that starts
            // hidden.
            const bool now = node->isVisible() != c.startVisible;
            // Counts only the change into the flipped state, so a blink lasting several frames
            // counts once.
            if (now && !flipped) ++blinks;
            flippedFrames += now;
            flipped = now;
        }
        EXPECT_EQ(blinks, c.times);
        EXPECT_NEAR(flippedFrames, frames / 2, c.times);   // each half rounds to whole frames
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        step();
        EXPECT_EQ(node->isVisible(), c.startVisible);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

        // Stopped in the middle of a blink, the node gets its starting visibility back.
        node->runAction(Blink::create(c.duration, c.times));
        step();
        // Progress 0 already shows the flipped half, so one step is enough. If the node were not
        // flipped here, the check after the stop would prove nothing.
        ASSERT_NE(node->isVisible(), c.startVisible);
        node->stopAllActions();
        EXPECT_EQ(node->isVisible(), c.startVisible);
    }
}

// Eight scalings of 0.2 s make 1.6 s, or 96 frames, and the ninth adds no time.
TEST_F(ActionTiming, ShakeOfNineStepsEndsOnExactlyTheRestScale) {
    // The UI toolkit's wobble: wider, rest, taller, rest, twice, then the rest scale set.
    auto shake = [](float s) {
        std::vector<FiniteTimeAction*> steps;
        for (int i = 0; i < 2; ++i) {
            steps.push_back(ScaleTo::create(0.2f, s - 0.03f, s + 0.03f));
            steps.push_back(ScaleTo::create(0.2f, s));
            steps.push_back(ScaleTo::create(0.2f, s + 0.03f, s - 0.03f));
            steps.push_back(ScaleTo::create(0.2f, s));
        }
        // A duration of 0 makes this an instant that sets the scale, so the sequence closes on `s`
        // itself.
        steps.push_back(ScaleTo::create(0, s));
        return Sequence::create(steps);
    };
    Scene* scene = runScene();
    // 0.7 and 1.1 have no exact float form, which makes them a harder test of the exact
    // comparisons than 1.0.
    for (float rest : {1.0f, 0.7f, 1.1f}) {
        SCOPED_TRACE(rest);
        Node* once = Node::create();
        Node* forever = Node::create();
        scene->addChild(once);
        scene->addChild(forever);
        Sequence* sequence = shake(rest);
        EXPECT_NEAR(sequence->getDuration(), 1.6f, 1e-6f);
        once->runAction(sequence);
        // Gets a sequence of its own, because an action already running on one node is refused by
        // another.
        forever->runAction(RepeatForever::create(shake(rest)));

        step(13);   // frame 12 = 0.2 s: the first wobble is at its widest
        EXPECT_NEAR(once->getScaleX(), rest - 0.03f, 1e-5f);
        EXPECT_NEAR(once->getScaleY(), rest + 0.03f, 1e-5f);
        // Up to frame 95, the last one before the end.
        step(96 - 13);
        EXPECT_EQ(once->getNumberOfRunningActions(), 1u);
        step();     // frame 96 = 1.6 s
        EXPECT_EQ(once->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(once->getScaleX(), rest);
        EXPECT_EQ(once->getScaleY(), rest);

        step(96);   // frame 192: the repeated one ends its second round
        // Exact again after two rounds, so no error builds up from round to round.
        EXPECT_EQ(forever->getScaleX(), rest);
        EXPECT_EQ(forever->getScaleY(), rest);
        EXPECT_EQ(forever->getNumberOfRunningActions(), 1u);
        // 0.2 s into the third round, where the first scaling reaches its end again.
        step(12);
        EXPECT_NEAR(forever->getScaleX(), rest - 0.03f, 1e-5f);   // wobbling on
    }
}
