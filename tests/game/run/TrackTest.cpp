// The track: a chunk's walls and objects, and the collision registry on a hand-made
// level: admission in list order from a bottom edge of exactly 500, the drop at a top
// edge of 250, contacts in list order, touching edges, what each kind of object and
// each protection does, and the objects of a chunk that leaves with it.
#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "game/actors/FruitSprite.h"
#include "game/actors/ObstacleSprite.h"
#include "game/rules/RunRules.h"
#include "tests/game/run/RunFixture.h"

namespace {

class TrackTest : public RunTest {
protected:
    // Level 1 of these placements (the rest empty), a run, the cat on the left wall.
    TestRun* runOn(const std::string& placements) {
        useLevels({"<map>" + placements + "</map>"});
        TestRun* run = startRun();
        registry = SpriteManager::getInstance();
        return run;
    }
    // Chunk A (level 1) at y, then one collision test.
    void testAt(TestRun* run, float y) {
        run->chunkA->setPositionY(y);
        registry->checkCollision(0);
    }
    static std::string object(int id, int type, float x, float y) {
        return "<o id='" + std::to_string(id) + "' name='o' type='" + std::to_string(type) + "' x='" +
               std::to_string(x) + "' y='" + std::to_string(y) + "'/>";
    }
    std::vector<int> activeIds() const {
        std::vector<int> ids;
        for (const auto& s : registry->getActive()) ids.push_back(s->getPlacementId());
        return ids;
    }
    SpriteManager* registry = nullptr;
};

TEST_F(TrackTest, AChunkHasItsWallsAndItsObjectsInTheLevelsOrder) {
    TestRun* run = runOn(object(1, 7, 108, 1920) + object(2, 6, 300, 0) + object(3, 0, 200, 900));
    auto walls = [](const MapSprite* chunk) {
        int n = 0;
        for (const eng::Node* c : chunk->getChildren()) n += dynamic_cast<const eng::Sprite*>(c) != nullptr;
        return n;
    };
    EXPECT_EQ(walls(run->getChunkA()), 8) << "level 1 also fills the screen below it";
    EXPECT_EQ(walls(run->getChunkB()), 4);
    std::vector<const BaseSprite*> objects;
    for (const eng::Node* c : run->getChunkA()->getChildren()) {
        if (const auto* s = dynamic_cast<const BaseSprite*>(c)) objects.push_back(s);
    }
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]->getPos(), eng::Vec2(108, 0));      // y 1920: on the bottom edge
    EXPECT_EQ(objects[1]->getPos(), eng::Vec2(300, 1920));   // y 0: on the top edge
    EXPECT_EQ(objects[0]->getKind(), std::string("TrackObject"));
    EXPECT_NE(dynamic_cast<const ObstacleSprite*>(objects[0]), nullptr);   // 7: an obstacle
    EXPECT_NE(dynamic_cast<const FruitSprite*>(objects[1]), nullptr);      // 6: fruit
    EXPECT_EQ(registry->getPending().size(), 3u);
}

TEST_F(TrackTest, ObjectsAreAdmittedInListOrderFromABottomEdgeOfExactly500) {
    // Obstacles 58 high on the right wall, out of the cat's way. At chunk y 0: the
    // first's bottom edge is at 500, the second's at 500.5, the third's at 300.
    TestRun* run = runOn(object(1, 7, 432, 1920 - 529) + object(2, 7, 432, 1920 - 529.5f) + object(3, 7, 432, 1920 - 329));
    testAt(run, 0);
    EXPECT_EQ(activeIds(), (std::vector<int>{1})) << "the walk stops at the first one still too high";
    EXPECT_EQ(registry->getPending().size(), 2u);
    testAt(run, -0.5f);
    EXPECT_EQ(activeIds(), (std::vector<int>{1, 2, 3}));
}

// An object placed far above its chunk would never be admitted, and the walk that
// stops at it would hold back every object listed after it, in this chunk and the
// next: the reader leaves it out.
TEST_F(TrackTest, APlacementFarOutsideItsChunkHoldsNoObjectBack) {
    TestRun* run = runOn(object(1, 4, 100, -3e38f) + object(2, 7, 432, 1920 - 529) + object(3, 5, 432, 1e9f));
    EXPECT_EQ(registry->getPending().size(), 1u);
    testAt(run, 0);
    EXPECT_EQ(activeIds(), (std::vector<int>{2}));
}

// A stack of coins on the cat is collected in one frame, every coin counted; the
// bursts are capped, and the cap is given back as the objects go (else effects would
// stop for the rest of the session).
TEST_F(TrackTest, AStackOfObjectsHitAtOnceShowsAFewEffectsAndCountsEveryCoin) {
    std::string stack;
    for (int id = 1; id <= 40; ++id) stack += object(id, 4, 120, 1920 - 340);
    const int before = DataManager::getInstance()->getCoinNum();
    TestRun* run = runOn(stack);
    ASSERT_EQ(BaseSprite::effectsShowing(), 0);
    testAt(run, 0);
    EXPECT_EQ(DataManager::getInstance()->getCoinNum() - before, 80);
    EXPECT_EQ(BaseSprite::effectsShowing(), BaseSprite::kMaxEffects);
    int bursts = 0;
    for (const eng::Node* o : run->getChunkA()->getChildren()) {
        for (const eng::Node* c : o->getChildren()) bursts += dynamic_cast<const eng::ParticleSystem*>(c) != nullptr;
    }
    EXPECT_EQ(bursts, BaseSprite::kMaxEffects);
    SceneManager::getInstance()->addLayer(MainLayer::createLayer());
    step(2);
    EXPECT_EQ(BaseSprite::effectsShowing(), 0);
}

TEST_F(TrackTest, AnObjectWhoseTopEdgeIsExactly250IsDroppedUntested) {
    // A block on the cat's wall: at chunk y 0 its top edge is at 250.
    TestRun* run = runOn(object(1, 7, 108, 1920 - 221));
    testAt(run, 300);   // admitted, above the cat
    ASSERT_EQ(activeIds(), (std::vector<int>{1}));
    testAt(run, 0);
    EXPECT_TRUE(activeIds().empty());
    EXPECT_FALSE(run->isDead());
}

TEST_F(TrackTest, ContactsAreHandledInListOrderAndTouchingEdgesCount) {
    // A coin listed before a block, both on the cat at once: the coin counts, then the
    // block kills. In the other order the block kills first and the coin waits.
    const struct {
        const char* what;
        std::string level;
        int coins;
    } cases[] = {
        {"coin first", object(1, 4, 120, 1920 - 340) + object(2, 7, 108, 1920 - 330), 2},
        {"block first", object(2, 7, 108, 1920 - 330) + object(1, 4, 120, 1920 - 340), 0},
        // The block's left edge on the cat rectangle's right edge (160): a contact.
        {"touching edge", object(2, 7, 220, 1920 - 330), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = DataManager::getInstance()->getCoinNum();
        TestRun* run = runOn(c.level);
        testAt(run, 0);
        EXPECT_TRUE(run->isDead());
        EXPECT_EQ(DataManager::getInstance()->getCoinNum() - before, c.coins);
        bool blockListed = false;
        for (const auto& s : registry->getActive()) blockListed |= s->getPlacementId() == 2 && !s->isDestroyed();
        EXPECT_TRUE(blockListed) << "the block that killed stays where it is";
    }
}

TEST_F(TrackTest, EachKindOfContactAndEachProtection) {
    const struct {
        const char* what;
        int type;
        void (*protect)(TestRun*);
        bool dies;
        int prop;            // started by the contact
        const char* sound;   // played by the contact, or ""
        int combo;           // after it, from 5
    } cases[] = {
        {"coin", 5, nullptr, false, 0, "playEffect fruit.wav", 6},
        {"banana", 1, nullptr, false, 1, "", 5},
        {"pear", 2, nullptr, false, 2, "", 5},
        {"windmill pick-up: the windmill, not the helmet", 3, nullptr, false, 4, "", 5},
        {"harmful item", 0, nullptr, true, 0, "", 0},
        {"block with the helmet", 9, [](TestRun* r) { r->usefangbaotoukui(); }, false, 0, "playEffect hit_shikuai.wav", 0},
        {"block under the windmill", 9, [](TestRun* r) { r->useWudifengche(); }, false, 4, "playEffect hit_shikuai.wav", 5},
        {"harmful item while invincible", 0, [](TestRun* r) { r->getCat()->cancleFengChe(); }, false, 0,
         "playEffect hit_shikuai.wav", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestRun* run = runOn(object(1, c.type, 120, 1920 - 340));
        if (c.protect) c.protect(run);
        for (int i = 0; i < 5; ++i) run->addComboNum();
        audio.calls.clear();
        testAt(run, 0);
        EXPECT_EQ(run->isDead(), c.dies);
        if (c.prop) {
            EXPECT_TRUE(run->isPropActive(c.prop));
        }
        EXPECT_EQ(run->getComboCount(), c.combo);
        const std::vector<std::string> effects(audio.calls.begin(), audio.calls.end());
        if (*c.sound) {
            EXPECT_EQ(std::count(effects.begin(), effects.end(), c.sound), 1);
        } else if (!c.dies) {
            EXPECT_TRUE(effects.empty()) << effects.front();
        }
        if (!c.dies) {
            EXPECT_TRUE(activeIds().empty()) << "the object is destroyed and leaves the list";
            if (c.type == 9 && !run->isPropActive(4)) {
                EXPECT_FALSE(run->isPropActive(3)) << "the helmet is used up";
            }
        }
        SceneManager::getInstance()->addLayer(MainLayer::createLayer());
    }
}

TEST_F(TrackTest, AChunkThatLeavesTakesItsObjectsOutOfTheRegistry) {
    // The second object is listed after one on the chunk's top edge (out of order): it
    // waits in the pending list behind it, and would outlive its chunk there.
    TestRun* run = runOn(object(1, 7, 432, 0) + object(2, 4, 300, 1800));
    ASSERT_EQ(registry->getPending().size(), 2u);
    run->speed = 3420;
    run->moveTMXMap(1);   // chunk A leaves the screen and is replaced
    registry->checkCollision(0);
    for (const auto& s : registry->getPending()) {
        EXPECT_NE(s->getParent(), nullptr) << "an object without its chunk is still listed";
    }
    EXPECT_TRUE(registry->getPending().empty());
}

TEST_F(TrackTest, TheRegistryForgetsARunThatLeaves) {
    TestRun* run = runOn(object(1, 7, 108, 1920 - 330));
    EXPECT_EQ(registry->getGameLayer(), run);
    SceneManager::getInstance()->addLayer(MainLayer::createLayer());
    step();   // the run is gone
    EXPECT_EQ(registry->getGameLayer(), nullptr);
    EXPECT_EQ(registry->getCat(), nullptr);
    registry->checkCollision(0);   // nothing to call: nothing happens
}

}  // namespace
