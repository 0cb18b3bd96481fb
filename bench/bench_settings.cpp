// The settings store: one set (a committed statement, no disk sync), one trade (two
// values in one transaction), one flush (the store's thread syncs the disk: the call,
// and the wait for it), and the open (the log read as recovery will read it, SQLite's
// full integrity check beside its quick one, every value's check). All on a store in
// a fresh temporary folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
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
    std::string path() const { return dir_ + "/settings.db"; }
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

// The call returns at once: the disk syncs run on the store's thread.
void BM_SettingsFlush(benchmark::State& state) {
    TempStore t;
    int coins = 0;
    for (auto _ : state) {
        t.store.setInt("coinNum", ++coins);  // something for the checkpoint to carry
        t.store.flush();
        state.PauseTiming();
        t.store.waitForFlush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsFlush)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What the store's thread spends making a flush durable (the checkpoint and its syncs).
void BM_SettingsFlushToDisk(benchmark::State& state) {
    TempStore t;
    int coins = 0;
    for (auto _ : state) {
        t.store.setInt("coinNum", ++coins);
        t.store.flush();
        t.store.waitForFlush();
    }
}
BENCHMARK(BM_SettingsFlushToDisk)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A store of a game's keys, and the log a killed session leaves (`sets` coins in it).
struct StoreFiles {
    std::string db, wal;
};

StoreFiles storeFiles(int sets) {
    TempStore t;
    t.store.close();
    StoreFiles files;
    const pid_t child = ::fork();
    if (child == 0) {
        eng::Settings s;
        s.open(t.path());
        for (int n = 0; n < sets; ++n) s.setInt("coinNum", n);
        ::_exit(0);   // killed: the log stays
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    auto read = [](const std::string& p) {
        std::string out;
        if (FILE* f = std::fopen(p.c_str(), "rb")) {
            char buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
            std::fclose(f);
        }
        return out;
    };
    files.db = read(t.path());
    files.wal = read(t.path() + "-wal");
    return files;
}

void put(const std::string& path, const std::string& bytes) {
    std::filesystem::remove(path);
    if (bytes.empty()) return;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Open and close; the files are laid again before each (a close copies the log in).
void settingsOpen(benchmark::State& state, int sets) {
    const StoreFiles files = storeFiles(sets);
    TempStore t;
    t.store.close();
    for (auto _ : state) {
        state.PauseTiming();
        put(t.path(), files.db);
        put(t.path() + "-wal", files.wal);
        std::filesystem::remove(t.path() + "-shm");
        eng::Settings s;
        state.ResumeTiming();
        s.open(t.path());
        benchmark::DoNotOptimize(s.getInt("coinNum"));
        state.PauseTiming();
        s.close();
        state.ResumeTiming();
    }
    state.counters["log_kb"] = static_cast<double>(files.wal.size()) / 1024.0;
}

void BM_SettingsOpen(benchmark::State& state) { settingsOpen(state, 0); }
BENCHMARK(BM_SettingsOpen)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// After a kill that left some 900 sets in the log (the store's thread copies it at 1000).
void BM_SettingsOpenAfterAKill(benchmark::State& state) { settingsOpen(state, 900); }
BENCHMARK(BM_SettingsOpenAfterAKill)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// SQLite's two checks alone on the same store: what the full one costs over the quick.
void settingsCheck(benchmark::State& state, const char* pragma) {
    TempStore t;
    t.store.close();
    sqlite3* db = nullptr;
    sqlite3_open_v2(t.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, pragma, -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW) {
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
}

void BM_SettingsIntegrityCheck(benchmark::State& state) { settingsCheck(state, "PRAGMA integrity_check"); }
BENCHMARK(BM_SettingsIntegrityCheck)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SettingsQuickCheck(benchmark::State& state) { settingsCheck(state, "PRAGMA quick_check"); }
BENCHMARK(BM_SettingsQuickCheck)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
