#include "tests/support/GameFixture.h"

#include <algorithm>
#include <filesystem>

#include "engine/armature/ArmatureDataCache.h"
#include "engine/base/Clock.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/EmitterDataCache.h"
#include "engine/render/SpriteFrame.h"
#include "engine/settings/Settings.h"
#include "game/app/AssetPaths.h"
#include "game/app/SceneManager.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/SoundManager.h"

namespace fs = std::filesystem;

int RecordingHostBridge::count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void GameTest::resetGameSingletons() {
    DataManager::resetInstanceForTests();
    GameManager::resetInstanceForTests();
    SoundManager::resetInstanceForTests();
    SceneManager::resetInstanceForTests();
}

void GameTest::SetUp() {
    EngineTest::SetUp();

    eng::clock::setFixed(localTime(2025, 3, 10));
    eng::Audio::setBackend(&audio);
    HostBridge::set(&host);
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(PURR_TEST_ASSETS);
    files.setSearchPaths(AssetPaths::kSearchPaths);
    files.setDataDir(temp_ / "data");
    eng::Settings::getInstance().open(files.getDataDir() + "/settings.db");
    resetGameSingletons();
    // The launch's five sheets, as the game has them: the actors and armatures find
    // their frames. They stay cached for the process, as in the game.
    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
    if (!frames.getSpriteFrameByName("dj4.png")) {
        for (const char* sheet : AssetPaths::kSpriteSheets) frames.addSpriteFramesWithFile(sheet);
    }
}

void GameTest::TearDown() {
    // The engine first: queued callbacks and observers may still reach the game.
    EngineTest::TearDown();
    resetGameSingletons();
    eng::Settings::getInstance().close();
    HostBridge::set(nullptr);
    eng::Audio::setBackend(nullptr);
    eng::clock::useSystem();
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(".");
    files.setSearchPaths({});
    if (assetRoots_ > 0) forgetAssetsRead();
}

// Armatures and emitters are cached by name for the process, a file that failed too:
// read from an asset root of a test's own, they must not stand for the real ones in
// the tests after it.
void GameTest::forgetAssetsRead() {
    eng::ArmatureDataCache::getInstance().clear();
    eng::EmitterDataCache::getInstance().clear();
}

void GameTest::restart() {
    resetGameSingletons();
    eng::Settings& store = eng::Settings::getInstance();
    store.close();
    store.open(storePath());
}

std::time_t GameTest::localTime(int year, int month, int day, int hour) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string GameTest::useAssetFiles(const std::map<std::string, std::string>& files) {
    const std::string folder = "assets" + std::to_string(++assetRoots_);
    for (const auto& [path, content] : files) temp_.write(folder + "/" + path, content);
    const std::string root = temp_ / folder;
    fs::create_directories(root);
    forgetAssetsRead();
    eng::FileUtils& fu = eng::FileUtils::getInstance();
    fu.setAssetRoot(root);
    fu.setSearchPaths(AssetPaths::kSearchPaths);
    return root;
}
