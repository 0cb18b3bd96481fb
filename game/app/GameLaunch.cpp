#include "game/app/GameLaunch.h"

#include <signal.h>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"
#include "game/app/AppDelegate.h"
#include "game/app/AssetPaths.h"
#include "game/state/HostBridge.h"

GameLaunch::GameLaunch(eng::Platform& platform, HostBridge* host) : platform_(platform) {
    eng::Director& director = eng::Director::getInstance();
    // On Android this is SDL's own thread, not the one that loaded the library.
    director.markMainThread();
    // The loading scene's pictures decode while the store opens and the sheets are read.
    AppDelegate::prefetchFirstScene();
    // A write past the process's file size limit (ulimit -f) fails as a write, which
    // the store handles, instead of ending the game with SIGXFSZ.
    ::signal(SIGXFSZ, SIG_IGN);
    // One game at a time on a data folder: a second copy would start from the same
    // coins, and one copy's gains would be lost when the other saved.
    const std::string dataDir = eng::FileUtils::getInstance().getDataDir();
    if (lock_.acquire(dataDir) == eng::SessionLock::Result::Busy) {
        ENG_LOGE("settings", "another copy of the game is already playing on the data folder \"%s\"; only one may "
                 "use it at a time (close the other one, or give this one another data folder)",
                 dataDir.c_str());
        refused_ = true;
        return;
    }
    eng::Settings::getInstance().open(dataDir + "/settings.db");
    if (!platform.isHeadless()) {
        audio_ = eng::createAudioDevice();
        if (audio_) eng::Audio::setBackend(audio_.get());
    }
    previousHost_ = &HostBridge::get();
    if (host) HostBridge::set(host);

    app_ = AppDelegate::create();
    AppDelegate* app = app_;
    platform.setBackgroundCallback([app] { app->applicationDidEnterBackground(); });
    platform.setForegroundCallback([app] { app->applicationWillEnterForeground(); });
    app_->applicationDidFinishLaunching();
}

GameLaunch::~GameLaunch() {
    if (refused_) return;
    platform_.setBackgroundCallback(nullptr);
    platform_.setForegroundCallback(nullptr);
    eng::Director& director = eng::Director::getInstance();
    director.setInputObservers(nullptr, nullptr);
    director.reset();
    HostBridge::set(previousHost_);
    eng::Settings::getInstance().close();
    eng::Audio::setBackend(nullptr);
    audio_.reset();
}

unsigned long GameLaunch::run(unsigned long maxFrames, const std::function<void(unsigned long)>& beforeFrame) {
    if (refused_) return 0;
    return platform_.runLoop(maxFrames, beforeFrame);
}

void GameLaunch::enterBackground() {
    if (!refused_) platform_.enterBackground();
}

void GameLaunch::enterForeground() {
    if (!refused_) platform_.enterForeground();
}

std::string GameLaunch::missingEssentials() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setSearchPaths(AssetPaths::kSearchPaths);
    std::string missing;
    for (const AssetPaths::Essential& e : AssetPaths::kEssentialAssets) {
        if (files.exists(e.name)) continue;
        missing += (missing.empty() ? "" : ", ") + std::string(e.name) + " (" + e.what + ")";
    }
    return missing;
}
