// Effects made in the middle of a run, from the packaged assets: a collected fruit's
// sparkle system ("rParticle_2.plist"), the first time (the emitter file read and
// parsed; its picture already decoded) and then again, and an obstacle's armature
// ("dj3") made again. Each made object goes with its autorelease pool at the end of
// the iteration, as a short-lived effect does.
#include <benchmark/benchmark.h>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataCache.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/EmitterDataCache.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "game/app/AssetPaths.h"

namespace {

constexpr const char* kFruitEffect = "rParticle_2.plist";
constexpr const char* kObstacle = "dj3";

// The game's asset root, search paths and the obstacle's sheet; false if not packaged.
bool useGameAssets(benchmark::State& state) {
    eng::setLogMinLevel(eng::LogLevel::Warn);
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(PURR_ASSETS);
    files.setSearchPaths(AssetPaths::kSearchPaths);
    if (!files.exists(kFruitEffect) || !files.exists(std::string(kObstacle) + ".ExportJson")) {
        state.SkipWithError("no packaged effects (animation/rParticle_2.plist, dj3.ExportJson) under " PURR_ASSETS);
        return false;
    }
    eng::TextureCache::getInstance().setRenderer(nullptr);   // pictures sized from their headers
    eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("dj30.plist");
    return true;
}

void BM_EffectsParticleFirst(benchmark::State& state) {
    if (!useGameAssets(state)) return;
    for (auto _ : state) {
        eng::EmitterDataCache::getInstance().clear();
        eng::ParticleSystem* system = eng::ParticleSystem::create(kFruitEffect);
        benchmark::DoNotOptimize(system);
        eng::AutoreleasePool::current().drain();
    }
}
BENCHMARK(BM_EffectsParticleFirst)->Unit(benchmark::kMicrosecond);

void BM_EffectsParticleRepeated(benchmark::State& state) {
    if (!useGameAssets(state)) return;
    eng::ParticleSystem::create(kFruitEffect);   // the first one of the run
    eng::AutoreleasePool::current().drain();
    for (auto _ : state) {
        eng::ParticleSystem* system = eng::ParticleSystem::create(kFruitEffect);
        benchmark::DoNotOptimize(system);
        eng::AutoreleasePool::current().drain();
    }
}
BENCHMARK(BM_EffectsParticleRepeated)->Unit(benchmark::kMicrosecond);

void BM_EffectsArmatureRepeated(benchmark::State& state) {
    if (!useGameAssets(state)) return;
    eng::ArmatureDataCache::getInstance().load(kObstacle);
    for (auto _ : state) {
        eng::Armature* armature = eng::Armature::create(kObstacle);
        benchmark::DoNotOptimize(armature);
        eng::AutoreleasePool::current().drain();
    }
}
BENCHMARK(BM_EffectsArmatureRepeated)->Unit(benchmark::kMicrosecond);

}  // namespace
