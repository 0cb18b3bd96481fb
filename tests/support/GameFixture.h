// GameTest: EngineTest plus what the game needs around it. Before and after every
// test case: fresh game singletons, a settings store in a temp data dir, the packaged
// assets with the game's search paths, the clock fixed at noon on 10 March 2025
// (day 68), the recording audio backend and a recording host bridge.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "game/state/HostBridge.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RecordingAudio.h"
#include "tests/support/TestFiles.h"

// A host that has every method and records each call: "showBanner", "showInstl 1".
class RecordingHostBridge : public HostBridge {
public:
    std::vector<std::string> calls;
    void call(const std::string& method) override { calls.push_back(method); }
    void callInt(const std::string& method, int value) override {
        calls.push_back(method + " " + std::to_string(value));
    }
    int count(const std::string& call) const;   // how many recorded calls equal `call`
};

class GameTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new launch of the game: the game singletons are dropped and the store is
    // closed and opened again, as after the process ended.
    void restart();
    // Local time `hour`:00 on that date (month 1..12), for eng::clock::setFixed.
    static std::time_t localTime(int year, int month, int day, int hour = 12);
    // Makes a fresh asset root under the temp dir holding these files (path -> content),
    // with the game's search paths; returns the root.
    std::string useAssetFiles(const std::map<std::string, std::string>& files);

    const std::string& tempDir() const { return temp_.path(); }
    std::string storePath() const { return temp_ / "data/settings.db"; }

    RecordingAudio audio;           // installed as the audio backend
    RecordingHostBridge host;       // installed as the host bridge

private:
    static void resetGameSingletons();
    static void forgetAssetsRead();
    TempDir temp_{"game"};
    int assetRoots_ = 0;
};
