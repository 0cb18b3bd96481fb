// The run's rules to the number: the distance that drops its fraction every frame,
// the truncated score, the ramp's exact scores and the speeds of the props, the track's
// frame and the collision band's walk, the sprites' rectangles and edges, the cat's
// move, rectangles and jump lock, and touching rectangles.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "game/rules/CatModel.h"
#include "game/rules/RunRules.h"
#include "game/rules/RunStep.h"
#include "game/rules/SpriteTypes.h"

using namespace rules;

TEST(RunRules, TheDistanceDropsItsFractionEveryFrameAndTheScoreTruncates) {
    // 360 units/s over frames of 0.02 s scroll 7.2 units; the distance grows by 7.
    const float d = scrollOf(360, 0.02f);
    EXPECT_FLOAT_EQ(d, 7.2f);
    int distance = 0;
    for (int i = 0; i < 10; ++i) distance = advanceDistance(distance, d);
    EXPECT_EQ(distance, 70);

    const struct {
        int distance, score;
    } scores[] = {{0, 0}, {166, 0}, {167, 1}, {8333, 49} /* 49.998 */, {8334, 50}, {33334, 200}, {-167, -1}};
    for (const auto& c : scores) EXPECT_EQ(scoreOf(c.distance), c.score) << c.distance;
}

TEST(RunRules, TheRampSetsItsFactorAtExactlyFourScores) {
    const struct {
        int score;
        float factor;   // 0: none
        float speed;
    } ramp[] = {{49, 0, 0}, {50, 0.7f, 420}, {51, 0, 0}, {100, 0.8f, 480}, {150, 0.9f, 540}, {200, 1.0f, 600},
                {250, 0, 0}};
    for (const auto& c : ramp) {
        const std::optional<float> f = rampFactorAt(c.score);
        EXPECT_EQ(f.has_value(), c.factor != 0) << c.score;
        if (f) {
            EXPECT_EQ(speedOf(*f), c.speed) << c.score;
        }
    }
    EXPECT_EQ(speedOf(kStartSpeedFactor), 360);
    EXPECT_EQ(slowSpeedOf(kStartSpeedFactor), 180);
}

TEST(RunRules, TheRampHoldsWhileAPropRunsAndThePropsSetTheSpeed) {
    float factor = kStartSpeedFactor, speed = 123;
    EXPECT_FALSE(rampStep(50, true, &factor, &speed)) << "a prop runs: the step at 50 is lost";
    EXPECT_EQ(factor, kStartSpeedFactor);
    EXPECT_EQ(speed, 123);
    EXPECT_FALSE(rampStep(51, false, &factor, &speed));
    EXPECT_TRUE(rampStep(100, false, &factor, &speed));
    EXPECT_EQ(factor, 0.8f);
    EXPECT_EQ(speed, 480);

    const struct {
        float factor;
        bool pear, windmill;
        float speed;
    } speeds[] = {{0.6f, false, false, 360}, {0.6f, true, false, 180}, {0.6f, false, true, 1200},
                  {1.0f, true, false, 300}, {1.0f, false, true, 1200}};
    for (const auto& c : speeds) {
        EXPECT_EQ(speedFor(c.factor, c.pear, c.windmill), c.speed) << c.factor << c.pear << c.windmill;
    }
}

TEST(RunStep, BothChunksMoveBeforeEitherIsReplaced) {
    // Chunk A's top reaches the screen's bottom in this frame of 10 units: the next
    // level's chunk goes on top of chunk B, read before the replacement.
    const TrackStep step = scrollTrack(640, 1.0f / 64, 100, -1910, 10);   // exact in float
    EXPECT_EQ(step.d, 10);
    EXPECT_EQ(step.distance, 110);
    EXPECT_TRUE(step.a.replaced);
    EXPECT_EQ(step.a.y, 1920);   // -1920 + 3840: on top of chunk B, now at 0
    EXPECT_FALSE(step.b.replaced);
    EXPECT_EQ(step.b.y, 0);
}

TEST(RunStep, TheBandAdmitsInListOrderAndDropsWhatHasPassedUntested) {
    // Objects by name: their bottom and top edges in the layer.
    std::map<char, std::pair<float, float>> edges = {
        {'a', {500, 560}}, {'b', {500.5f, 560}}, {'c', {100, 160}},   // pending
        {'p', {200, 250}}, {'k', {300, 360}}, {'r', {300, 360}}, {'s', {300, 360}}, {'t', {300, 360}},
    };
    auto bottomOf = [&](char o) { return edges[o].first; };
    auto topOf = [&](char o) { return edges[o].second; };

    std::deque<char> pending = {'a', 'b', 'c'};
    std::vector<char> active = {'p', 'k', 'r', 's', 't'};
    admitPending(pending, active, bottomOf);
    EXPECT_EQ(pending, (std::deque<char>{'b', 'c'})) << "the walk stops at the first one still too high";
    EXPECT_EQ(active.back(), 'a');

    std::vector<char> visited;
    walkBand(active, topOf, [&](char o) {
        visited.push_back(o);
        if (o == 'r') {
            active.insert(active.begin(), 'x');   // a visit that changes the list: r goes by identity
            return BandVisit::Remove;
        }
        return o == 's' ? BandVisit::Stop : BandVisit::Keep;
    });
    EXPECT_EQ(visited, (std::vector<char>{'k', 'r', 's'})) << "p had passed (top 250): dropped untested";
    EXPECT_EQ(active, (std::vector<char>{'x', 'k', 's', 't', 'a'}));

    dropChunkObjects(pending, active, [](char o) { return o == 'b' || o == 'k'; });
    EXPECT_EQ(pending, (std::deque<char>{'c'}));
    EXPECT_EQ(active, (std::vector<char>{'x', 's', 't', 'a'}));
}

TEST(RunRules, APropsTimeAndFramesForASpellOfSeconds) {
    float left = kPropSeconds;
    int frames = 0;
    while (!propTimeRunsOut(&left, 1.0f / 60)) ++frames;
    EXPECT_EQ(frames + 1, 300) << "five seconds of 1/60 s frames, the last one included";
    left = 0.01f;
    EXPECT_TRUE(propTimeRunsOut(&left, 0.5f)) << "a long frame ends it at once";

    const struct {
        float seconds;
        int frames;
    } spells[] = {{0, 0}, {-1, 0}, {0.25f, 15}, {0.2f, 12}, {0.2f + 1e-6f, 12}, {0.21f, 13}, {3.0f, 180}};
    for (const auto& c : spells) EXPECT_EQ(framesFor(c.seconds, 1.0f / 60), c.frames) << c.seconds;
}

TEST(RunRules, AChunkIsReplacedOnceItsTopReachesTheScreensBottom) {
    EXPECT_TRUE(chunkHasLeft(-1920));         // exactly 0: replaced (less or equal)
    EXPECT_FALSE(chunkHasLeft(-1919.99f));
    EXPECT_EQ(replacementY(-1925), 1915);     // on top of the other chunk, 1920 above
    EXPECT_EQ(nextLevel(1), 2);
    EXPECT_EQ(nextLevel(30), 1);
}

TEST(SpriteTypes, BodiesRectanglesAndEdgesAreTheSpritesOwn) {
    // Type 4 at chunk-local (100, 200), body 59 × 84, its chunk at 100.
    const Rect local = localRectOf(100, 200, *bodyOf(4));
    EXPECT_EQ(local, (Rect{70.5f, 158, 59, 84}));
    EXPECT_EQ(layerRectOf(local, 100), (Rect{70.5f, 258, 59, 84}));
    EXPECT_EQ(topOf(200, 100, 84), 342);
    EXPECT_EQ(bottomOf(200, 100, 84), 258);
    // A type without a body: both edges at its centre, an empty rectangle there.
    EXPECT_FALSE(bodyOf(13).has_value());
    EXPECT_EQ(localRectOf(100, 200, bodyOf(13).value_or(Body{})), (Rect{100, 200, 0, 0}));

    const struct {
        int type;
        float w, h;
        Contact contact;
        const char* frame;
        const char* effect;
    } table[] = {
        {0, 75, 75, Contact::Harmful, "dj0.png", "rParticle_11.plist"},
        {1, 64, 64, Contact::Banana, "dj1a.png", "rParticle_2.plist"},
        {2, 91, 78, Contact::Pear, "dj2a.png", "rParticle_2.plist"},
        {3, 105, 105, Contact::Windmill, "", ""},
        {6, 73, 97, Contact::Coin, "dj6.png", "rParticle_2.plist"},
        {7, 120, 58, Contact::Harmful, "zd1.png", "rParticle_12.plist"},
        {8, 120, 58, Contact::Harmful, "zd2.png", "rParticle_12.plist"},
        {10, 180, 74, Contact::Harmful, "zd4.png", "rParticle_12.plist"},
        {12, 270, 81, Contact::Harmful, "zd6.png", "rParticle_12.plist"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(bodyOf(c.type)->width, c.w);
        EXPECT_EQ(bodyOf(c.type)->height, c.h);
        EXPECT_EQ(contactOf(c.type), c.contact);
        EXPECT_EQ(lookOf(c.type).frame, c.frame);
        EXPECT_EQ(destroyEffectOf(c.type), c.effect);
    }
    EXPECT_EQ(lookOf(3).armature, "dj3");
}

TEST(CatModel, TheCatMovesAt800AndLandsExactlyOnTheWall) {
    float x = kLeftWallX;
    EXPECT_EQ(moveCat(&x, 1, 1.0f), CatMove::Landed);   // one long frame: exactly the wall
    EXPECT_EQ(x, kRightWallX);
    EXPECT_EQ(moveCat(&x, 1, 1.0f), CatMove::AtWall);
    EXPECT_EQ(moveCat(&x, -1, 0.1f), CatMove::Moving);
    EXPECT_FLOAT_EQ(x, 410);

    const struct {
        float x;
        int direction;
        bool jumping;
        Rect rect;
    } rects[] = {
        {50, -1, false, {50, 280, 110, 120}},   // left wall: 50 to 160
        {490, 1, false, {380, 280, 110, 120}},  // right wall: 380 to 490
        {200, 1, true, {200, 280, 80, 120}},    // in flight: the leading part
        {200, -1, true, {120, 280, 80, 120}},
        {200, 0, false, {90, 280, 110, 120}},   // any direction but -1 counts as 1
    };
    for (const auto& c : rects) EXPECT_EQ(catRectOf(c.x, kCatY, c.direction, c.jumping), c.rect) << c.x;
}

TEST(Rect, TouchingEdgesAndCornersIntersect) {
    const Rect cat{50, 280, 110, 120};
    EXPECT_TRUE(cat.intersects(Rect{160, 300, 10, 10}));   // left edge on the cat's right edge
    EXPECT_TRUE(cat.intersects(Rect{160, 400, 10, 10}));   // a corner
    EXPECT_FALSE(cat.intersects(Rect{160.01f, 300, 10, 10}));
    EXPECT_FALSE(cat.intersects(Rect{60, 400.01f, 10, 10}));
}

TEST(CatModel, TheJumpLockLetsTheNextLeapStart12FramesAfterALeap) {
    // Tapping in every frame: a leap in frame 1, the next in frame 1 + kJumpLockFrames.
    const CatRules rules = CatRules::make(1.0f / 60, 0);
    CatState cat = CatState::start(rules);
    std::vector<int> turns;
    for (int frame = 1; frame <= 40; ++frame) {
        const int before = cat.direction;
        cat = cat.next(true, rules);
        if (cat.direction != before) turns.push_back(frame);
    }
    EXPECT_EQ(turns, (std::vector<int>{1, 1 + kJumpLockFrames, 1 + 2 * kJumpLockFrames, 1 + 3 * kJumpLockFrames}));
    EXPECT_EQ(kJumpLockFrames, 12) << "a tap 12 frames (0.2 s) after a leap turns the cat back";
}
