// The run's rules to the number: the distance that drops its fraction every frame,
// the truncated score, the ramp's exact scores, the chunks' replacement, the sprites'
// rectangles and edges, the cat's move and rectangles, and touching rectangles.
#include <gtest/gtest.h>

#include "game/rules/CatModel.h"
#include "game/rules/RunRules.h"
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
