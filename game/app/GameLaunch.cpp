#include "game/app/GameLaunch.h"

#include "engine/audio/Audio.h"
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
    eng::Settings::getInstance().open(eng::FileUtils::getInstance().getDataDir() + "/settings.db");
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
    return platform_.runLoop(maxFrames, beforeFrame);
}

void GameLaunch::enterBackground() { platform_.enterBackground(); }

void GameLaunch::enterForeground() { platform_.enterForeground(); }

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
