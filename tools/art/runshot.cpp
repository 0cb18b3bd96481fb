// runshot: draws a mock of the run screen through the engine's headless renderer,
// with the game's own pictures, sheets, armatures and emitters, to see the in-run
// art the way the game will show it.
//
//   runshot ASSETS OUT.png [CAT_ANIMATION [SECONDS [EFFECT [helmet]]]]
//
// The cat plays CAT_ANIMATION (0 run, 1 flight, 2 death, 3 windmill; default 0) on
// both walls; after SECONDS (default 0.25) the frame is drawn. The decorations of
// the run screen loop at their places, the ambient motes float, a fruit, the
// harmful item and an obstacle burst at the start, and the centre effect plays
// animation EFFECT of "gameAnimation" (-1, the default: none).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/armature/Armature.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/AssetPaths.h"

namespace {

eng::Sprite* tile(eng::Node* parent, const std::string& picture, float x, float y, eng::Vec2 anchor, int z) {
    eng::Sprite* s = eng::Sprite::create(picture);
    s->setAnchorPoint(anchor);
    s->setPosition(x, y);
    parent->addChild(s, z);
    return s;
}

void frame(eng::Node* parent, const std::string& name, float x, float y) {
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(name);
    s->setPosition(x, y);
    parent->addChild(s, 1);
}

void burst(eng::Node* parent, const std::string& file, float x, float y) {
    eng::ParticleSystem* p = eng::ParticleSystem::create(file);
    p->setPosition(x, y);
    parent->addChild(p, 3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: runshot ASSETS OUT.png [CAT_ANIMATION [SECONDS [EFFECT [helmet]]]]\n");
        return 2;
    }
    const int catAnimation = argc > 3 ? std::atoi(argv[3]) : 0;
    const float seconds = argc > 4 ? std::strtof(argv[4], nullptr) : 0.25f;
    const int effect = argc > 5 ? std::atoi(argv[5]) : -1;
    const bool helmet = argc > 6 && std::string(argv[6]) == "helmet";

    auto platform = eng::createPlatform({.headless = true});
    if (!platform) return 1;
    eng::Director& director = eng::Director::getInstance();
    director.setDesignResolution(540, 960);
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(argv[1]);
    files.setSearchPaths(AssetPaths::kSearchPaths);
    for (const char* sheet : AssetPaths::kSpriteSheets)
        eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
    eng::ParticleSystem::seed(7);

    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);
    for (int k = 0; k < 2; ++k) {     // the background: back tiles, then front tiles
        tile(scene, "m1_bk.png", 0, k * 960.0f - 200, {0, 0}, 0);
        tile(scene, "m1_bk2.png", 0, k * 960.0f - 200, {0, 0}, 0);
    }
    for (int r = -1; r <= 0; ++r) {   // the walls, as a chunk lays them
        tile(scene, "m1.png", 0, r * 960.0f + 960, {0, 0}, 1);
        tile(scene, "m1.png", 540, r * 960.0f + 960, {1, 0}, 1);
    }
    for (auto [x, y, z, index] : {std::tuple{135.0f, 355.0f, 1, 0}, {390.0f, 715.0f, 1, 1}}) {
        eng::Armature* decor = eng::Armature::create("gameAnimation");
        decor->setPosition(x, y);
        scene->addChild(decor, z);
        decor->play(index, true);
    }
    burst(scene, "monkeyParticle_6.plist", 270, 480);
    frame(scene, "dj4.png", 150, 690);
    frame(scene, "dj5.png", 260, 700);
    frame(scene, "dj6.png", 380, 690);
    frame(scene, "dj1a.png", 300, 590);
    frame(scene, "dj2a.png", 410, 520);
    frame(scene, "zd3.png", 138, 860);
    frame(scene, "zd6.png", 357, 130);
    eng::Armature* windmill = eng::Armature::create("dj3");
    windmill->setPosition(250, 460);
    scene->addChild(windmill, 1);
    windmill->play(0, true);
    burst(scene, "rParticle_2.plist", 200, 560);
    burst(scene, "rParticle_11.plist", 330, 380);
    burst(scene, "rParticle_12.plist", 420, 860);
    for (auto [x, dir] : {std::pair{50.0f, -1.0f}, {490.0f, 1.0f}}) {
        eng::Node* cat = eng::Node::create();
        cat->setPosition(x, 300);
        cat->setScale(0.9f);
        scene->addChild(cat, 2);
        eng::Armature* a = eng::Armature::create("renzhe");
        cat->addChild(a);
        a->play(catAnimation, catAnimation != 2);
        a->setBoneVisible("Layer7", helmet);
        a->setBoneVisible("head", !helmet);
        a->setBoneVisible("Layer5", helmet);
        a->setBoneVisible("Layer6", false);
        a->setScaleX(dir);
    }
    if (effect >= 0) {
        eng::Armature* centre = eng::Armature::create("gameAnimation");
        centre->setPosition(270, 480);
        scene->addChild(centre, 5);
        centre->play(effect, effect != 3);
    }
    const int frames = std::max(1, int(seconds * 60 + 0.5f));
    for (int i = 0; i < frames; ++i) director.step(1.0f / 60.0f);
    int status = platform->saveScreenshot(argv[2]) ? 0 : 1;
    director.reset();
    eng::SpriteFrameCache::getInstance().clear();
    platform.reset();
    eng::TextureCache::getInstance().clear();
    return status;
}
