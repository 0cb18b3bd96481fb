// The run on the packaged assets: one frame's update at the top speed (the chunks'
// scroll, the cat, the registry's collision test, the HUD, the armatures and
// particles; target: p99 under 0.5 ms), and building one chunk of the most crowded
// level, which happens inside a frame (target: under 1 ms).
//
// The frame benchmark plays a whole cycle of the 30 levels at 600 with a cat that
// can't die (it smashes what it touches, as under the invincibility), so every kind of
// frame is in it: plain scrolling, contacts with their effects, and the frames that
// build a new chunk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/files/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"
#include "game/actors/CatSprite.h"
#include "game/actors/MapSprite.h"
#include "game/actors/SpriteManager.h"
#include "game/app/AppInfo.h"
#include "game/app/AssetPaths.h"
#include "game/app/MainScene.h"
#include "game/app/SceneManager.h"
#include "game/rules/RunRules.h"
#include "game/run/GameLayer.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"

namespace {

// The run held at 600: past score 200 the ramp sets nothing more.
class TopSpeedRun : public GameLayer {
public:
    static TopSpeedRun* create() {
        auto* run = new TopSpeedRun();
        run->init();
        run->setName("GameLayer");
        run->autorelease();
        run->speedFactor = 1.0f;
        run->speed = rules::speedOf(1.0f);
        run->distance = 40000;
        return run;
    }
};

bool setUpGame(benchmark::State& state) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(PURR_ASSETS);
    files.setSearchPaths(AssetPaths::kSearchPaths);
    if (!files.exists("map_1.xml")) {
        state.SkipWithError("no packaged assets under " PURR_ASSETS);
        return false;
    }
    static bool once = false;
    if (!once) {
        once = true;
        files.setDataDir(eng::FileUtils::defaultDataDir(AppInfo::kDataFolder));
        eng::Settings::getInstance().open(files.getDataDir() + "/bench-run.db");
        for (const char* sheet : AssetPaths::kSpriteSheets) eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
        DataManager::getInstance()->loadMapData();
        eng::Director::getInstance().setDesignResolution(540, 960);
        eng::Director::getInstance().runWithScene(MainScene::createScene());
        eng::Director::getInstance().step(1.0f / 60);
    }
    GameManager::getInstance()->hostSwitch = 2;   // no pre-run shop, no tian pop-up
    return true;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_RunFrameUpdate(benchmark::State& state) {
    if (!setUpGame(state)) return;
    TopSpeedRun* run = TopSpeedRun::create();
    SceneManager::getInstance()->addLayer(run);
    eng::Director& director = eng::Director::getInstance();
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        run->getCat()->setIsWuDi(true);   // it can't die: every contact is a smash
        const auto t0 = std::chrono::steady_clock::now();
        director.step(1.0f / 60);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["p50_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["max_us"] = percentile(micros, 1.0);
    state.counters["levels"] = static_cast<double>(run->getDistance() - 40000) / rules::kChunkHeight;
}
// A whole cycle of the 30 levels at 10 units a frame.
BENCHMARK(BM_RunFrameUpdate)->Iterations(6000)->Unit(benchmark::kMicrosecond);

void BM_RunBuildCrowdedChunk(benchmark::State& state) {
    if (!setUpGame(state)) return;
    int crowded = 1;
    std::size_t most = 0;
    for (int id = 1; id <= rules::kLevelCount; ++id) {
        const std::size_t n = DataManager::getInstance()->getMapDataByMapId(id).placements.size();
        if (n > most) {
            most = n;
            crowded = id;
        }
    }
    eng::Node* holder = eng::Node::create();
    eng::Director::getInstance().getRunningScene()->addChild(holder);
    for (auto _ : state) {
        MapSprite* chunk = MapSprite::createMapSprite(crowded);
        holder->addChild(chunk, 1);
        state.PauseTiming();
        holder->removeAllChildren();
        SpriteManager::getInstance()->clearAllData();
        state.ResumeTiming();
    }
    holder->removeFromParent();
    state.counters["level"] = crowded;
    state.counters["objects"] = static_cast<double>(most);
}
BENCHMARK(BM_RunBuildCrowdedChunk)->Unit(benchmark::kMicrosecond);

}  // namespace
