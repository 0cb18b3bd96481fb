// The packaged in-run content: the five sheets hold every frame the actors ask for,
// drawn to the objects' body sizes; the armatures have the animations the game plays
// by index and the bones it shows and hides; the cat clings to the wall face and fills
// its collision box; the emitters run with their textures for as long as the game
// keeps them; the scenery tiles seamlessly. Everything through the engine's own
// loaders, on the tree the build packages.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataCache.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/EmitterDataCache.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "game/app/AssetPaths.h"
#include "tests/support/EngineFixture.h"

namespace {

// The sheets in the order the launch loads them.
const auto& kSheets = AssetPaths::kSpriteSheets;

struct Body {
    const char* frame;
    int width, height;    // the object's body size: what collides
};

// Every frame an actor asks for by name, at the body size the collision test uses.
const Body kBodies[] = {
    {"dj0.png", 75, 75},   {"dj1a.png", 64, 64},  {"dj2a.png", 91, 78},  {"dj4.png", 59, 84},
    {"dj5.png", 79, 78},   {"dj6.png", 73, 97},   {"zd1.png", 120, 58},  {"zd2.png", 120, 58},
    {"zd3.png", 180, 74},  {"zd4.png", 180, 74},  {"zd5.png", 270, 81},  {"zd6.png", 270, 81},
};

struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, FreeSurface>;

// A packaged picture decoded as RGBA, or null.
SurfacePtr decode(const std::string& name) {
    const std::string path = eng::FileUtils::getInstance().fullPathFor(name);
    SDL_Surface* raw = path.empty() ? nullptr : IMG_Load(path.c_str());
    SDL_Surface* rgba = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    return SurfacePtr(rgba);
}

const std::uint8_t* pixel(const SDL_Surface* s, int x, int y) {
    return static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

struct Box {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    void add(eng::Vec2 p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    float width() const { return maxX - minX; }
    float height() const { return maxY - minY; }
};

class ContentAssets : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setAssetRoot(PURR_TEST_ASSETS);
        files.setSearchPaths(AssetPaths::kSearchPaths);
        eng::SpriteFrameCache::getInstance().clear();
        eng::ArmatureDataCache::getInstance().clear();
        eng::EmitterDataCache::getInstance().clear();
        for (const char* sheet : kSheets) sheetFrames_.push_back(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet));
    }

    void TearDown() override {
        eng::SpriteFrameCache::getInstance().clear();
        eng::ArmatureDataCache::getInstance().clear();
        eng::EmitterDataCache::getInstance().clear();
        EngineTest::TearDown();
    }

    // The box that the drawn pixels of an armature cover, in `to`'s space (the
    // armature's placement: position, scale, mirror), bones in `skip` left out.
    Box coverage(const eng::Armature* armature, const eng::Transform& to,
                 const std::vector<std::string>& skip = {}) {
        Box box;
        std::shared_ptr<const eng::ArmatureData> data =
            eng::ArmatureDataCache::getInstance().get(armature->getArmatureName());
        for (const eng::BoneData& bone : data->bones) {
            if (std::find(skip.begin(), skip.end(), bone.name) != skip.end()) continue;
            if (!armature->isBoneShown(bone.name)) continue;
            const Box drawn = opaquePart(bone.displays[armature->getBoneDisplayIndex(bone.name)].frame);
            const eng::Transform m = to * armature->getBoneTransform(bone.name);
            for (float x : {drawn.minX, drawn.maxX})
                for (float y : {drawn.minY, drawn.maxY}) box.add(m.apply(eng::Vec2(x, y)));
        }
        return box;
    }

    // The opaque part of a frame, around its centre, y up.
    Box opaquePart(const std::string& frameName) {
        eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
        EXPECT_NE(frame, nullptr) << frameName;
        if (!frame) return {};
        SurfacePtr& sheet = sheets_[frame->getTextureFile()];
        if (!sheet) sheet = decode(frame->getTextureFile());
        EXPECT_TRUE(sheet) << frame->getTextureFile();
        if (!sheet) return {};
        const eng::Rect r = frame->getRect();
        Box box;
        for (int y = 0; y < int(r.size.height); ++y)
            for (int x = 0; x < int(r.size.width); ++x)
                if (pixel(sheet.get(), int(r.origin.x) + x, int(r.origin.y) + y)[3] > 128) {
                    box.add(eng::Vec2(x - r.size.width / 2, r.size.height / 2 - y));
                    box.add(eng::Vec2(x + 1 - r.size.width / 2, r.size.height / 2 - y - 1));
                }
        return box;
    }

    std::vector<int> sheetFrames_;
    std::map<std::string, SurfacePtr> sheets_;
};

TEST_F(ContentAssets, SheetsLoadWithoutComplaintAndShareNoFrameName) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < sheetFrames_.size(); ++i) {
        EXPECT_GT(sheetFrames_[i], 0) << kSheets[i] << " gave no frames";
        total += static_cast<std::size_t>(std::max(0, sheetFrames_[i]));
    }
    EXPECT_EQ(eng::SpriteFrameCache::getInstance().size(), total)
        << "a frame name is in two sheets: the later one hides the earlier";
    EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// Each frame exists, is the body size, and its picture fills the frame to within a
// few pixels on every side: what the player sees is what collides.
TEST_F(ContentAssets, ObjectFramesAreDrawnToTheirBodySize) {
    for (const Body& b : kBodies) {
        SCOPED_TRACE(b.frame);
        eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(b.frame);
        ASSERT_NE(frame, nullptr) << "not in any sheet";
        EXPECT_EQ(frame->getOriginalSize(), eng::Size(float(b.width), float(b.height)));
        EXPECT_FALSE(frame->isRotated());
        SurfacePtr sheet = decode(frame->getTextureFile());
        ASSERT_TRUE(sheet) << frame->getTextureFile() << " does not decode";
        const eng::Rect r = frame->getRect();
        int minX = b.width, minY = b.height, maxX = -1, maxY = -1;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (pixel(sheet.get(), int(r.origin.x) + x, int(r.origin.y) + y)[3] > 128) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        EXPECT_LE(minX, 6);
        EXPECT_LE(minY, 6);
        EXPECT_GE(maxX, b.width - 7);
        EXPECT_GE(maxY, b.height - 7);
    }
}

struct ArmatureCase {
    const char* name;
    int animations;                    // the highest index the game plays, plus one
    std::vector<std::string> bones;    // bones the game shows and hides by name
};

TEST_F(ContentAssets, ArmaturesHaveTheAnimationsAndBonesTheGameUses) {
    const ArmatureCase cases[] = {
        {"renzhe", 4, {"head", "Layer5", "Layer6", "Layer7"}},
        {"dj3", 2, {}},
        {"gameAnimation", 4, {}},
    };
    for (const ArmatureCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearLog();
        eng::RefPtr<eng::Armature> armature(eng::Armature::create(c.name));
        EXPECT_TRUE(logLines().empty()) << logLines().front();
        ASSERT_GE(armature->getAnimationCount(), c.animations);
        std::shared_ptr<const eng::ArmatureData> data = eng::ArmatureDataCache::getInstance().get(c.name);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->name, c.name);
        for (const eng::AnimationData& a : data->animations) EXPECT_GT(a.duration, 0) << a.name;
        for (const std::string& bone : c.bones) {
            ASSERT_TRUE(armature->hasBone(bone)) << bone;
            const int i = data->boneIndex(bone);
            EXPECT_FALSE(data->bones[i].displays.empty()) << bone << " has nothing to show";
            // The game's show and hide must decide alone: no animation hides these bones.
            for (const eng::AnimationData& a : data->animations)
                for (const eng::KeyframeData& k : a.tracks[i]) {
                    EXPECT_TRUE(k.visible) << bone << " hidden by " << a.name << " at " << k.t;
                    EXPECT_GE(k.display, 0) << bone << " without display in " << a.name << " at " << k.t;
                }
        }
    }
}

// The cat at the left wall (x 50, y 300, scale 0.9, mirrored) and at the right wall
// (x 490, not mirrored), through its run animation: its feet on the wall's face, its
// body within the collision box that reaches 110 into the track, 120 high from 20
// below its position.
TEST_F(ContentAssets, TheCatClingsToTheWallFaceInsideItsCollisionBox) {
    eng::Scene* scene = runScene();
    eng::Armature* cat = eng::Armature::create("renzhe");
    scene->addChild(cat);
    cat->setBoneVisible("Layer5", false);
    cat->setBoneVisible("Layer6", false);
    cat->setBoneVisible("Layer7", false);
    cat->play(0, true);
    struct Wall {
        float x, mirror, face, inward;  // the wall's face; +1: the track is to the right
    } walls[] = {{50, -1, 48, +1}, {490, +1, 492, -1}};
    for (int frame = 0; frame < 24; ++frame) {
        for (const Wall& w : walls) {
            SCOPED_TRACE("wall at x " + std::to_string(int(w.x)) + ", frame " + std::to_string(frame));
            const eng::Transform place{0.9f * w.mirror, 0, 0, 0.9f, w.x, 300};
            const Box box = coverage(cat, place);
            const float nearWall = w.inward > 0 ? box.minX : box.maxX;
            const float farSide = w.inward > 0 ? box.maxX : box.minX;
            EXPECT_NEAR(nearWall, w.face, 6) << "the feet are off the wall's face";
            EXPECT_LE(std::abs(farSide - w.x), 110 + 6) << "reaches past the collision box";
            EXPECT_GE(std::abs(farSide - w.x), 85) << "much thinner than its collision box";
            EXPECT_GE(box.minY, 300 - 20 - 6);
            EXPECT_LE(box.maxY, 300 + 100 + 6);
            EXPECT_GE(box.height(), 90);
        }
        step(1);
    }
}

// The helmet (Layer5 and Layer7) replaces the bare head at the same place.
TEST_F(ContentAssets, TheHelmetSitsWhereTheBareHeadIs) {
    eng::RefPtr<eng::Armature> cat(eng::Armature::create("renzhe"));
    cat->play(0, true);
    const std::vector<std::string> body = {"body", "tail", "legB", "armB", "legF", "armF", "band", "whirl"};
    auto only = [&](std::vector<std::string> shown) {
        std::vector<std::string> skip = body;
        for (const char* b : {"head", "Layer5", "Layer6", "Layer7"})
            if (std::find(shown.begin(), shown.end(), b) == shown.end()) skip.push_back(b);
        return coverage(cat.get(), eng::Transform::identity(), skip);
    };
    const Box bare = only({"head"});
    const Box helmet = only({"Layer5", "Layer7"});
    ASSERT_GT(bare.width(), 0);
    EXPECT_NEAR((helmet.minX + helmet.maxX) / 2, (bare.minX + bare.maxX) / 2, 12);
    EXPECT_NEAR((helmet.minY + helmet.maxY) / 2, (bare.minY + bare.maxY) / 2, 12);
}

// The windmill pick-up fills its 105 x 105 body while idling.
TEST_F(ContentAssets, TheWindmillPickUpFillsItsBody) {
    eng::RefPtr<eng::Armature> dj3(eng::Armature::create("dj3"));
    dj3->play(0, true);
    const Box box = coverage(dj3.get(), eng::Transform::identity(), {"spark0", "spark1", "spark2", "spark3",
                                                                     "spark4", "spark5"});
    EXPECT_NEAR(box.width(), 105, 8);
    EXPECT_NEAR(box.height(), 105, 8);
    EXPECT_NEAR((box.minX + box.maxX) / 2, 0, 4) << "the picture is centred on the object's position";
    EXPECT_NEAR((box.minY + box.maxY) / 2, 0, 4);
}

struct EmitterCase {
    const char* file;
    float aliveAt;      // seconds: particles are on screen then
    float goneBy;       // seconds: all gone by then (0: runs for ever)
};

// The emitters load with their textures and live as long as the game keeps them:
// the pick-up and breaking effects are over before their sprite leaves at 0.5 s.
TEST_F(ContentAssets, EmittersRunWithTheirTexturesForTheirTime) {
    const EmitterCase cases[] = {
        {"rParticle_2.plist", 0.1f, 0.6f},  {"rParticle_11.plist", 0.1f, 0.6f},
        {"rParticle_12.plist", 0.1f, 0.6f}, {"monkeyParticle_6.plist", 3.0f, 0},
        {"sui.plist", 1.0f, 0},
    };
    eng::Scene* scene = runScene();
    for (const EmitterCase& c : cases) {
        SCOPED_TRACE(c.file);
        clearLog();
        eng::ParticleSystem* system = eng::ParticleSystem::create(c.file);
        EXPECT_TRUE(logLines().empty()) << logLines().front();
        ASSERT_FALSE(system->isEmpty());
        EXPECT_NE(system->getTexture(), nullptr);
        system->setPosition(270, 480);
        scene->addChild(system);
        int frame = 0;
        const float end = c.goneBy > 0 ? c.goneBy : c.aliveAt;
        for (; frame < int(std::lround(c.aliveAt * 60)); ++frame) step(1);
        EXPECT_GT(system->getParticleCount(), 0) << "nothing to see at " << c.aliveAt << " s";
        for (; frame < int(std::lround(end * 60)); ++frame) step(1);
        if (c.goneBy > 0) {
            EXPECT_EQ(system->getParticleCount(), 0) << "still showing at " << c.goneBy << " s";
        }
    }
}

TEST_F(ContentAssets, TheConfettiPictureHoldsThePieceTheGameCuts) {
    SurfacePtr sui = decode("sui.png");
    ASSERT_TRUE(sui);
    ASSERT_GE(sui->w, 120);
    ASSERT_GE(sui->h, 120);
    int opaque = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) opaque += pixel(sui.get(), x, y)[3] > 128;
    EXPECT_GT(opaque, 120 * 120 / 4) << "the cut 120 x 120 at (0, 0) is mostly empty";
}

struct TileCase {
    const char* file;
    int minWidth, maxWidth;
    bool opaque;      // every pixel opaque (the back tile); else the track shows through
};

// The wall and the two background layers are 960 high and repeat without a seam:
// the bottom row runs on into the top row as closely as neighbouring rows do.
TEST_F(ContentAssets, SceneryTilesAreSeamlessScreenHighStrips) {
    const TileCase cases[] = {
        {"m1.png", 40, 50, true}, {"m1_bk.png", 540, 540, true}, {"m1_bk2.png", 540, 540, false}};
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.file);
        SurfacePtr tile = decode(c.file);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->h, 960);
        EXPECT_GE(tile->w, c.minWidth);
        EXPECT_LE(tile->w, c.maxWidth);
        auto rowDistance = [&](int a, int b) {
            double sum = 0;
            for (int x = 0; x < tile->w; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    sum += std::abs(int(pixel(tile.get(), x, a)[ch]) - int(pixel(tile.get(), x, b)[ch]));
            return sum / (tile->w * 4);
        };
        double worstNeighbours = 0;
        for (int y = 0; y + 1 < tile->h; ++y) worstNeighbours = std::max(worstNeighbours, rowDistance(y, y + 1));
        EXPECT_LE(rowDistance(tile->h - 1, 0), worstNeighbours) << "a seam where the tile repeats";
        long clear = 0;
        for (int y = 0; y < tile->h; ++y)
            for (int x = tile->w / 4; x < tile->w * 3 / 4; ++x) clear += pixel(tile.get(), x, y)[3] < 128;
        const double share = double(clear) / ((tile->w * 3 / 4 - tile->w / 4) * tile->h);
        if (c.opaque) {
            EXPECT_EQ(clear, 0);
        } else {
            EXPECT_GT(share, 0.5) << "the front layer hides the back one";
        }
    }
}

}  // namespace
