// Widgets and layouts: reading the run's HUD layout into a widget tree, and a tap
// delivered to that HUD.
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/files/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/AssetPaths.h"

namespace {

void useAssets() {
    eng::setLogMinLevel(eng::LogLevel::Error);
    eng::FileUtils::getInstance().setAssetRoot(PURR_ASSETS);
    eng::FileUtils::getInstance().setSearchPaths(AssetPaths::kSearchPaths);
}

// Parsing and building; the pictures' sizes are cached after the first round, as
// in the game, where the HUD is loaded once per run.
void BM_LayoutLoadGameLayer(benchmark::State& state) {
    useAssets();
    for (auto _ : state) {
        eng::Node* hud = eng::LayoutReader::load("GameLayer.csb");
        benchmark::DoNotOptimize(hud);
        eng::AutoreleasePool::current().drain();
    }
    eng::setLogMinLevel(eng::LogLevel::Debug);
}
BENCHMARK(BM_LayoutLoadGameLayer)->Unit(benchmark::kMicrosecond);

// A tap in the middle of the screen: the touch-enabled widgets of the HUD, topmost
// first, hit-test it until one claims it.
void BM_LayoutTapOnTheHud(benchmark::State& state) {
    useAssets();
    eng::Director& director = eng::Director::getInstance();
    director.reset();
    director.setDesignResolution(540, 960);
    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);
    scene->addChild(eng::LayoutReader::load("GameLayer.csb"));
    eng::AutoreleasePool::current().drain();
    eng::EventDispatcher& input = director.getEventDispatcher();
    for (auto _ : state) {
        input.dispatchTouch(eng::TouchPhase::Began, 1, {270, 400});
        input.dispatchTouch(eng::TouchPhase::Ended, 1, {270, 400});
    }
    director.reset();
    eng::setLogMinLevel(eng::LogLevel::Debug);
}
BENCHMARK(BM_LayoutTapOnTheHud)->Unit(benchmark::kMicrosecond);

}  // namespace
