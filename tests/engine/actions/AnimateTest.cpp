// Frame animation and the sprite-frame cache it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/render/SpriteFrame.h"
#include "tests/engine/actions/ActionTestNodes.h"
#include "tests/support/EngineFixture.h"

using namespace eng;

namespace {

// Builds three 10x12 frames, registers them by name in the shared sprite-frame cache, and checks
// how animations and the cache use them. An animation looks its frames up by name when it is
// created; a probe node then records the frames it is shown while the tests step the engine.
// Expected frames are compared by pointer, so a test must know who still holds a share of each
// one.
class AnimateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (int i = 1; i <= 3; ++i) {
            // The rects start at x = 10, 20 and 30, so a frame can be told by its rect alone.
            frames_.push_back(SpriteFrame::create("fx.png", Rect(10.0f * i, 0, 10, 12), false, Vec2(),
                                                  Size(10, 12)));
            SpriteFrameCache::getInstance().addSpriteFrame(frames_.back(), "fx" + std::to_string(i) + ".png");
        }
    }
    void TearDown() override {
        // The cache is a single shared instance; entries left in it would reach the next test.
        SpriteFrameCache::getInstance().clear();
        EngineTest::TearDown();
    }
    // Frame i (1-based) of the test sheet.
    SpriteFrame* frame(int i) const { return frames_[static_cast<std::size_t>(i - 1)]; }

private:
    // Plain pointers without a share: a frame stays valid only while the pool, the cache or an
    // animation holds it.
    std::vector<SpriteFrame*> frames_;
};

}  // namespace

TEST_F(AnimateTest, ShowsEachFoundFrameForItsDelayAndSkipsMissingOnes) {
    const std::vector<std::string> names = {"fx1.png", "nope.png", "fx2.png", "fx3.png"};
    Animate* once = Animate::create(names, 0.1f);
    EXPECT_EQ(once->getFrameCount(), 3u);
    // The missing name takes no time: 3 found frames x 0.1 s, not 4.
    EXPECT_NEAR(once->getDuration(), 0.3f, 1e-6f);
    Animate::create(names, 0.1f);   // the same gap again: already reported
    EXPECT_EQ(logCount("nope.png"), 1);

    Scene* scene = runScene();
    ProbeNode* node = ProbeNode::create();
    scene->addChild(node);
    node->runAction(once);
    std::vector<std::size_t> shownAt;   // frame index of each change
    // A 0.1 s delay spans 6 steps, so the last frame ends at step 18 and 21 steps run past the
    // end.
    for (int f = 0; f <= 20; ++f) {
        const std::size_t before = node->frames.size();
        step();
        if (node->frames.size() != before) shownAt.push_back(static_cast<std::size_t>(f));
    }
    EXPECT_EQ(node->frames, (std::vector<SpriteFrame*>{frame(1), frame(2), frame(3)}));
    EXPECT_EQ(shownAt, (std::vector<std::size_t>{0, 6, 12}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, LoopsUnderRepeatForeverAndOutlivesTheCache) {
    Scene* scene = runScene();
    ProbeNode* node = ProbeNode::create();
    scene->addChild(node);
    node->runAction(RepeatForever::create(Animate::create({"fx1.png", "fx2.png", "fx3.png"}, 0.1f)));
    step(19);   // frames 0..18: the first round ends on frame 18 and the next shows its first frame
    EXPECT_EQ(node->frames, (std::vector<SpriteFrame*>{frame(1), frame(2), frame(3), frame(1)}));

    SpriteFrameCache::getInstance().clear();   // the animation holds its own shares
    EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameByName("fx1.png"), nullptr);
    // Steps 19 to 30 bring changes at 24 and 30, which makes 4 + 2 = 6 entries, ending on frame 3.
    step(12);
    ASSERT_EQ(node->frames.size(), 6u);
    EXPECT_EQ(node->frames.back()->getRect(), Rect(30, 0, 10, 12));
}

TEST_F(AnimateTest, CacheReplacesByNameAndRefusesEmptyEntries) {
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    EXPECT_EQ(cache.size(), 3u);
    SpriteFrame* rotated = SpriteFrame::create("other.png", Rect(1, 2, 3, 4), true, Vec2(1, -1), Size(5, 6));
    cache.addSpriteFrame(rotated, "fx2.png");
    EXPECT_EQ(cache.size(), 3u);
    ASSERT_EQ(cache.getSpriteFrameByName("fx2.png"), rotated);
    EXPECT_TRUE(rotated->isRotated());
    EXPECT_EQ(rotated->getTextureFile(), "other.png");
    EXPECT_EQ(rotated->getOffset(), Vec2(1, -1));
    EXPECT_EQ(rotated->getOriginalSize(), Size(5, 6));

    cache.addSpriteFrame(nullptr, "x.png");
    cache.addSpriteFrame(rotated, "");
    EXPECT_EQ(logCount("addSpriteFrame refused"), 2);
    EXPECT_EQ(cache.size(), 3u);
    step();   // the pool lets go of its shares; the cache keeps the frames
    // Only frame 1 is compared after the step; frame 2 lost its cache entry to the replacement
    // above.
    EXPECT_EQ(cache.getSpriteFrameByName("fx1.png"), frame(1));
    EXPECT_EQ(cache.getSpriteFrameByName("fx1.png")->getRect(), Rect(10, 0, 10, 12));
}
