// Skeletal animations: loading and the data cache, playback by index (once,
// looping, restarts), bone poses through the parent chain, bone visibility and draw
// order, pausing with the node, and broken files.
#include <cmath>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TestFiles.h"

namespace {

using eng::Armature;
using eng::ArmatureDataCache;

// body (z 0) <- head (z 2, two displays) <- hat (z 1); body <- pivot (z 3, no display).
// Animation 0 "run", 1 s: body slides 10 to the right; at 0.5 s the head changes
//   its display and the hat's keyframes hide it.
// Animation 1 "die", 0.5 s: body turns 90° clockwise.
const char* kCat = R"({ "name": "cat",
  "bones": [
    { "name": "body", "parent": "", "z": 0, "displays": [ { "frame": "body.png" } ] },
    { "name": "head", "parent": "body", "y": 10, "z": 2,
      "displays": [ { "frame": "head.png" }, { "frame": "head2.png" } ] },
    { "name": "hat", "parent": "head", "y": 5, "z": 1, "displays": [ { "frame": "hat.png" } ] },
    { "name": "pivot", "parent": "body", "z": 3 } ],
  "animations": [
    { "name": "run", "duration": 1, "tracks": {
        "body": [ { "t": 0, "x": 0 }, { "t": 1, "x": 10 } ],
        "head": [ { "t": 0, "display": 0 }, { "t": 0.5, "display": 1 } ],
        "hat":  [ { "t": 0, "visible": true }, { "t": 0.5, "visible": false } ],
        "pivot": [ { "t": 0, "display": 0 } ] } },
    { "name": "die", "duration": 0.5, "tracks": {
        "body": [ { "t": 0, "rotation": 0 }, { "t": 0.5, "rotation": 90 } ] } } ] })";

class ArmatureTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::TextureCache::getInstance().clear();
        eng::TextureCache::getInstance().setRenderer(&renderer_);
        eng::SpriteFrameCache::getInstance().clear();
        ArmatureDataCache::getInstance().clear();
        for (const char* picture : {"body.png", "head.png", "head2.png", "hat.png"}) {
            assets_.writePng(picture, 4, 4, {{0, 0, 4, 4, {255, 255, 255, 255}}});
            eng::SpriteFrameCache::getInstance().addSpriteFrame(
                eng::SpriteFrame::create(picture, eng::Rect(0, 0, 4, 4), false, eng::Vec2(),
                                         eng::Size(4, 4)),
                picture);
        }
        write("cat.ExportJson", kCat);
        scene_ = eng::Scene::create();
        eng::Director::getInstance().runWithScene(scene_);
        eng::Director::getInstance().setRenderer(&renderer_);
    }
    void TearDown() override {
        eng::Director::getInstance().setRenderer(nullptr);
        ArmatureDataCache::getInstance().clear();
        eng::SpriteFrameCache::getInstance().clear();
        eng::TextureCache::getInstance().clear();
        eng::TextureCache::getInstance().setRenderer(nullptr);
        EngineTest::TearDown();
    }

    void write(const std::string& name, const std::string& content) { assets_.write(name, content); }
    Armature* cat() {
        Armature* a = Armature::create("cat");
        scene_->addChild(a);
        return a;
    }
    void advance(float dt) { eng::Director::getInstance().step(dt); }

    // The warnings and errors logged since the last clearLog().
    std::vector<std::string> problems() const {
        std::vector<std::string> out;
        for (const std::string& line : logLines())
            if (line[0] == 'W' || line[0] == 'E') out.push_back(line);
        return out;
    }

    TempAssetRoot assets_{"armature"};
    RecordingRenderer renderer_;
    eng::Scene* scene_ = nullptr;
};

TEST_F(ArmatureTest, LoadsBonesAndAnimationsAndDrawsInBoneZOrder) {
    Armature* a = cat();
    EXPECT_TRUE(problems().empty());
    EXPECT_STREQ(a->getKind(), "Armature");
    EXPECT_EQ(a->getBoneNames(), (std::vector<std::string>{"body", "head", "hat", "pivot"}));
    EXPECT_TRUE(a->hasBone("hat"));
    EXPECT_FALSE(a->hasBone("tail"));
    EXPECT_EQ(a->getAnimationCount(), 2);
    EXPECT_EQ(a->getCurrentAnimation(), -1);
    EXPECT_FALSE(a->isPlaying());
    advance(0.1f);
    EXPECT_EQ(renderer_.pictures(), (std::vector<std::string>{"body.png", "hat.png", "head.png"}));
}

TEST_F(ArmatureTest, PlayOnceHoldsTheLastFrame) {
    Armature* a = cat();
    a->play(1, false);
    advance(0.25f);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_NEAR(a->getBoneTransform("body").b, -std::sqrt(0.5f), 1e-4);   // 45° clockwise
    advance(0.25f);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(a->getCurrentAnimation(), 1);
    EXPECT_FLOAT_EQ(a->getAnimationTime(), 0.5f);
    EXPECT_NEAR(a->getBoneTransform("body").b, -1.0f, 1e-4);               // 90°
    advance(1.0f);
    EXPECT_FLOAT_EQ(a->getAnimationTime(), 0.5f);
    EXPECT_NEAR(a->getBoneTransform("body").b, -1.0f, 1e-4);
    // The head rides on the turned body: 10 up in the body is 10 to the right.
    EXPECT_NEAR(a->getBoneTransform("head").tx, 10.0f, 1e-4);
    EXPECT_NEAR(a->getBoneTransform("head").ty, 0.0f, 1e-4);
}

TEST_F(ArmatureTest, LoopingWrapsToTheFirstFrame) {
    Armature* a = cat();
    a->play(0, true);
    for (int i = 0; i < 5; ++i) advance(0.25f);      // 1.25 s of a 1 s animation
    EXPECT_TRUE(a->isPlaying());
    EXPECT_NEAR(a->getAnimationTime(), 0.25f, 1e-5);
    // The body's keyframes interpolate; children follow through the parent chain.
    EXPECT_NEAR(a->getBoneTransform("body").tx, 2.5f, 1e-4);
    EXPECT_NEAR(a->getBoneTransform("hat").tx, 2.5f, 1e-4);
    EXPECT_NEAR(a->getBoneTransform("hat").ty, 15.0f, 1e-4);
    EXPECT_EQ(a->getBoneDisplayIndex("head"), 0);
    advance(0.5f);
    EXPECT_EQ(a->getBoneDisplayIndex("head"), 1);  // displays hold from their keyframe
}

TEST_F(ArmatureTest, PlayStartsFromTheFirstFrameAtOnce) {
    Armature* a = cat();
    a->play(0, true);
    advance(0.75f);
    EXPECT_EQ(a->getBoneDisplayIndex("head"), 1);
    a->play(0, true);                              // the same one again restarts it
    EXPECT_FLOAT_EQ(a->getAnimationTime(), 0.0f);
    EXPECT_EQ(a->getBoneDisplayIndex("head"), 0);
    EXPECT_NEAR(a->getBoneTransform("body").tx, 0.0f, 1e-6);

    for (int bad : {2, -1}) {
        SCOPED_TRACE(bad);
        clearLog();
        a->play(bad, false);
        EXPECT_EQ(problems().size(), 1u);
        EXPECT_EQ(a->getCurrentAnimation(), 0);    // nothing changed
        EXPECT_TRUE(a->isPlaying());
        EXPECT_TRUE(a->isLooping());
    }
}

TEST_F(ArmatureTest, BoneVisibilityCombinesTheSettingAndTheKeyframes) {
    struct Case {
        float time;
        std::vector<std::string> hidden;           // setBoneVisible(name, false)
        std::vector<std::string> drawn;            // in bone z order
    };
    const std::vector<Case> cases = {
        {0.25f, {}, {"body.png", "hat.png", "head.png"}},
        {0.25f, {"head"}, {"body.png", "hat.png"}},          // its child still shows
        {0.25f, {"hat", "body"}, {"head.png"}},
        {0.75f, {}, {"body.png", "head2.png"}},              // the keyframes hide the hat
        {0.75f, {"head"}, {"body.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        Armature* a = cat();
        a->play(0, false);
        for (const auto& bone : c.hidden) a->setBoneVisible(bone, false);
        a->update(c.time);
        advance(0);
        EXPECT_EQ(renderer_.pictures(), c.drawn);
        for (const auto& bone : c.hidden) EXPECT_FALSE(a->isBoneVisible(bone));
        // Showing them again brings back whatever the keyframes allow.
        for (const auto& bone : c.hidden) a->setBoneVisible(bone, true);
        EXPECT_TRUE(a->isBoneVisible("head"));
        EXPECT_EQ(a->isBoneShown("hat"), c.time < 0.5f);
        a->removeFromParent();
    }
    clearLog();
    Armature* a = cat();
    a->setBoneVisible("tail", false);
    EXPECT_EQ(problems().size(), 1u);
    EXPECT_FALSE(a->isBoneVisible("tail"));
}

TEST_F(ArmatureTest, LoadingAgainIsHarmless) {
    ArmatureDataCache& cache = ArmatureDataCache::getInstance();
    ASSERT_TRUE(cache.load("cat"));
    auto data = cache.get("cat");
    Armature* first = cat();
    first->play(0, true);
    advance(0.25f);

    write("cat.ExportJson", "{ broken");            // not read again: the name is loaded
    EXPECT_TRUE(cache.load("cat.ExportJson"));
    EXPECT_TRUE(cache.load("cat"));
    EXPECT_EQ(cache.get("cat"), data);
    Armature* second = cat();
    EXPECT_EQ(second->getBoneNames().size(), 4u);
    EXPECT_TRUE(problems().empty());

    // Armatures keep their data when the cache lets go of it.
    cache.clear();
    EXPECT_FALSE(cache.has("cat"));
    advance(0.5f);
    EXPECT_NEAR(first->getBoneTransform("body").tx, 7.5f, 1e-4);
    EXPECT_EQ(first->getBoneDisplayIndex("head"), 1);
}

TEST_F(ArmatureTest, PausingTheNodePausesTheAnimation) {
    Armature* a = cat();
    a->play(0, true);
    advance(0.25f);
    a->pause();
    advance(1.0f);
    EXPECT_NEAR(a->getAnimationTime(), 0.25f, 1e-5);
    a->resume();
    advance(0.25f);
    EXPECT_NEAR(a->getAnimationTime(), 0.5f, 1e-5);

    // Off the stage it stands still too, and continues when it comes back.
    a->retain();
    a->removeFromParent(false);
    advance(0.25f);
    scene_->addChild(a);
    a->release();
    advance(0.25f);
    EXPECT_NEAR(a->getAnimationTime(), 0.75f, 1e-5);
}

TEST_F(ArmatureTest, BrokenFileLogsOneLineAndGivesAnEmptyArmature) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"missing", nullptr},
        {"text", "this is not JSON"},
        {"list", "[1, 2, 3]"},
        {"nobones", R"({ "name": "nobones", "animations": [] })"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        clearLog();
        if (content) write(std::string(name) + ".ExportJson", content);
        Armature* a = Armature::create(name);
        ASSERT_NE(a, nullptr);
        scene_->addChild(a);
        advance(0.1f);
        ASSERT_EQ(problems().size(), 1u);
        EXPECT_NE(problems()[0].find(name), std::string::npos) << problems()[0];
        EXPECT_EQ(problems()[0][0], 'W') << "a missing or broken asset is a warning: " << problems()[0];
        EXPECT_EQ(a->getAnimationCount(), 0);
        EXPECT_TRUE(a->getBoneNames().empty());
        EXPECT_TRUE(renderer_.pictures().empty());
        EXPECT_FALSE(ArmatureDataCache::getInstance().has(name));
        Armature::create(name);                    // told once: no second line
        EXPECT_EQ(problems().size(), 1u);
        a->removeFromParent();
    }
    // Asked for by an empty name (a layout without the key, which tells that itself).
    clearLog();
    EXPECT_EQ(Armature::create("")->getAnimationCount(), 0);
    EXPECT_TRUE(problems().empty());
}

TEST_F(ArmatureTest, PartlyBrokenFileLogsOneLineAndKeepsTheRest) {
    write("odd.ExportJson", R"({ "name": "odd",
      "bones": [
        { "name": "arm", "parent": "torso", "x": 3, "displays": [ { "frame": "hat.png" } ] },
        { "name": "torso", "parent": "", "x": "far", "displays": [ { "frame": "gone.png" } ] },
        { "parent": "" } ],
      "animations": [
        { "name": "wave", "duration": 1, "tracks": {
            "tail": [ { "t": 0, "x": 1 } ],
            "arm":  [ { "t": 0, "display": 4 } ] } },
        "not an animation",
        { "name": "rest" } ] })");
    Armature* a = Armature::create("odd");
    scene_->addChild(a);
    ASSERT_EQ(problems().size(), 2u);                  // the file, then its missing frame
    EXPECT_NE(problems()[0].find("odd.ExportJson"), std::string::npos) << problems()[0];
    EXPECT_NE(problems()[1].find("gone.png"), std::string::npos) << problems()[1];
    EXPECT_EQ(a->getBoneNames(), (std::vector<std::string>{"arm", "torso"}));
    EXPECT_EQ(a->getAnimationCount(), 3);          // indexes of later animations hold
    EXPECT_NEAR(a->getBoneTransform("arm").tx, 3.0f, 1e-6);   // a root bone
    a->play(2, true);
    advance(0.1f);
    EXPECT_EQ(renderer_.pictures(), (std::vector<std::string>{"hat.png"}));
    a->play(0, true);                              // display 4 does not exist: none shown
    advance(0.1f);
    EXPECT_TRUE(renderer_.pictures().empty());
}

}  // namespace
