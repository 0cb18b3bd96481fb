// Game: reading all 30 shipped level files into the level table, as launch does
// before the loading scene draws its first frame (target: under 5 ms).
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "game/app/AssetPaths.h"
#include "game/app/UIUtils.h"

namespace {

void BM_GameReadAllLevels(benchmark::State& state) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(PURR_ASSETS);
    files.setSearchPaths(AssetPaths::kSearchPaths);
    if (!files.exists("map_1.xml")) {
        state.SkipWithError("no packaged level files (map/map_1.xml) under " PURR_ASSETS);
        return;
    }
    std::size_t placements = 0;
    for (auto _ : state) {
        std::vector<MapData> levels = UIUtils::getAllMapData();
        placements = 0;
        for (const MapData& level : levels) placements += level.placements.size();
        benchmark::DoNotOptimize(levels.data());
    }
    state.counters["placements"] = static_cast<double>(placements);
}
BENCHMARK(BM_GameReadAllLevels)->Unit(benchmark::kMillisecond);

}  // namespace
