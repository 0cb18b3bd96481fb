// Game: reading all 30 shipped level files into the level table, as launch does
// before the loading scene draws its first frame (target: under 5 ms); and one level
// file of 100,000 placements, of which the reader keeps the 340 a level holds and
// never parses the rest (what it costs is one scan of its 6 MB).
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "game/app/AssetPaths.h"
#include "game/app/UIUtils.h"
#include "game/rules/LevelFile.h"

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

void BM_GameReadAFloodedLevel(benchmark::State& state) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map>\n";
    for (int i = 0; i < 100000; ++i) {
        text += "  <object id=\"" + std::to_string(i + 1) + "\" name=\"coin\" type=\"4\" x=\"" +
                std::to_string(60 + i * 37 % 420) + "\" y=\"" + std::to_string(1900.0 - i * 0.019) + "\"/>\n";
    }
    text += "</map>\n";
    std::size_t kept = 0;
    for (auto _ : state) {
        const rules::LevelText level = rules::parseLevel(text, false);
        kept = level.placements.size();
        benchmark::DoNotOptimize(level.placements.data());
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_GameReadAFloodedLevel)->Unit(benchmark::kMillisecond);

}  // namespace
