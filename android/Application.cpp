#include "android/Application.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "android/JniHostBridge.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "game/app/AppDelegate.h"
#include "game/app/AppInfo.h"
#include "game/app/GameLaunch.h"

// PURR_PHONE: the phone's branch below (on Android, and in the JVM test's second build
// of this library, against a stand-in for SDL's Android functions); else the desktop JVM's.
#ifndef PURR_PHONE
#error "PURR_PHONE must be 1 (the phone's branch) or 0 (the desktop JVM's): android/CMakeLists.txt sets it"
#endif
#if PURR_PHONE && !defined(__ANDROID__)
#include "android/host/SdlAndroidStandIn.h"
#endif

namespace android_host {

namespace {

constexpr const char* kTag = "main";

// Lives as long as the process, like the JVM it talks to.
JniHostBridge* bridge = nullptr;

std::atomic<bool> launched{false};

// Where the game's files are, and whether it has a window.
struct Paths {
    bool headless = false;
};

#if PURR_PHONE
Paths phonePaths(int, char**) {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // The APK's assets folder, which SDL_RWFromFile reads through the AssetManager.
    files.usePackagedAssets();
    // The app's private folder (Context.getFilesDir()): kept across launches and updates.
    if (const char* internal = SDL_AndroidGetInternalStoragePath()) {
        files.setDataDir(internal);
    } else {
        ENG_LOGE(kTag, "no internal storage (%s): the player's data is kept in memory this time", SDL_GetError());
        files.setDataDir("/proc/purrdash-no-storage");   // a folder no store opens in: the store plays in memory
    }
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    // The back key comes to the game as a key (the main menu asks the host to exit);
    // left to the activity it would close it at once.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    return {false};
}
#else
Paths desktopJvmPaths(int argc, char** argv) {
    std::string assets = PURR_PACKAGED_ASSETS, dataDir;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (hasValue && !std::strcmp(argv[i], "--assets")) {
            assets = argv[++i];
        } else if (hasValue && !std::strcmp(argv[i], "--data-dir")) {
            dataDir = argv[++i];
        } else {
            ENG_LOGW(kTag, "argument \"%s\" not known; ignored", argv[i]);
        }
    }
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(assets);
    files.setDataDir(dataDir.empty() ? eng::FileUtils::defaultDataDir(AppInfo::kDataFolder) : dataDir);
    return {true};
}
#endif

}  // namespace

void createApplication() { AppDelegate::create(); }

void installHostBridge(JavaVM* vm, JNIEnv* env) {
    if (bridge) return;
    bridge = new JniHostBridge(vm, PURR_HOST_CLASS);
    bridge->bindClass(env);
    HostBridge::set(bridge);
    // The loading thread is the activity's UI thread, not the game's: a callback that
    // comes before SDL_main has launched the game (the store not open yet) waits for
    // the game's first frame instead of running here.
    eng::Director::getInstance().releaseMainThread();
}

int runGame(int argc, char** argv) {
    if (launched.exchange(true)) {
        ENG_LOGE(kTag, "SDL_main called again in this process; the game launches once per process, so this call "
                       "does nothing");
        return 1;
    }
#if PURR_PHONE
    const Paths paths = phonePaths(argc, argv);
#else
    const Paths paths = desktopJvmPaths(argc, argv);
#endif
    std::string whyNot;
    std::unique_ptr<eng::Platform> platform =
        eng::createPlatform({.headless = paths.headless, .title = AppInfo::kTitle}, &whyNot);
    if (!platform) {
        ENG_LOGE(kTag, "no window to play in (%s); the game does not start", whyNot.c_str());
        return 1;
    }
    {
        GameLaunch launch(*platform, bridge);
        launch.run();
    }
    platform.reset();
    return 0;
}

}  // namespace android_host
