// The settings store: one set (a committed statement, no disk sync), one trade (two
// values in one transaction) and one flush (a full checkpoint with a disk sync). All
// on a store in a fresh temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "engine/settings/Settings.h"

namespace {

class TempStore {
public:
    TempStore() {
        char tmpl[] = "/tmp/purr-bench-settings-XXXXXX";
        if (::mkdtemp(tmpl)) dir_ = tmpl;
        store.open(dir_ + "/settings.db");
        for (int i = 0; i < 20; ++i) store.setInt("key_" + std::to_string(i), i);  // a game's worth of keys
    }
    ~TempStore() {
        store.close();
        std::filesystem::remove_all(dir_);
    }
    eng::Settings store;

private:
    std::string dir_;
};

void BM_SettingsSet(benchmark::State& state) {
    TempStore t;
    int coins = 0;
    double worstSec = 0;  // the slowest single set: SQLite's own checkpoint lands on one now and then
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        t.store.setInt("coinNum", ++coins);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        worstSec = std::max(worstSec, took.count());
    }
    state.counters["worst_us"] = worstSec * 1e6;
}
BENCHMARK(BM_SettingsSet)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The shop's trade: coins and a prop count in one transaction (Settings::setMany).
void BM_SettingsTrade(benchmark::State& state) {
    TempStore t;
    int coins = 200 * 1000000, props = 1;
    double worstSec = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        coins -= 200;
        ++props;
        t.store.setMany(eng::Settings::Batch().setInt("coinNum", coins).setInt("daoju_num_1", props));
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        worstSec = std::max(worstSec, took.count());
    }
    state.counters["worst_us"] = worstSec * 1e6;
}
BENCHMARK(BM_SettingsTrade)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SettingsFlush(benchmark::State& state) {
    TempStore t;
    int coins = 0;
    for (auto _ : state) {
        t.store.setInt("coinNum", ++coins);  // something for the checkpoint to carry
        t.store.flush();
    }
}
BENCHMARK(BM_SettingsFlush)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
