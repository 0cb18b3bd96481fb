// The one launch path of the game, which every edge calls (the desktop's session,
// Android's SDL_main). The edge does what is its own first: the asset root and the
// data folder (FileUtils), the platform (a window or headless), the host. Then:
//
//   GameLaunch launch(*platform, &host);   // store, sound, host, AppDelegate's launch
//   launch.run(0, beforeFrame);            // frames until callExit (or maxFrames)
//   // ~GameLaunch: the teardown, in reverse
//
// The thread that makes it is the game's main loop thread: frames, touches, keys and
// the host's callbacks run on it (a callback from another thread is queued there).
// The platform's life-cycle events (a window losing focus, Android's
// SDL_APP_WILLENTERBACKGROUND / SDL_APP_DIDENTERFOREGROUND) reach the application
// object's background and foreground; enterBackground/enterForeground do the same for
// an edge that hears of them some other way.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/settings/SessionLock.h"

class AppDelegate;
class HostBridge;

namespace eng {
class Audio;
class Platform;
}  // namespace eng

class GameLaunch {
public:
    // Takes the data folder for this session (another copy of the game holding it: the
    // launch is refused with one line, see isRefused), opens the settings store in it
    // (one that can't be opened: played in memory, the store says so), opens the sound device when the platform has a
    // window (none: silent), installs `host` (nullptr: the one installed now stays),
    // hooks the life cycle and launches the application object.
    GameLaunch(eng::Platform& platform, HostBridge* host);
    // The scene leaves the stage as at any scene change (dialogs still tell the host),
    // then the host before the launch is back, the store is closed and the sound goes.
    ~GameLaunch();
    GameLaunch(const GameLaunch&) = delete;
    GameLaunch& operator=(const GameLaunch&) = delete;

    // The frame loop (Platform::runLoop): until the game ends or maxFrames (0: no
    // limit); beforeFrame(n) runs before frame n. Returns the frames run.
    unsigned long run(unsigned long maxFrames = 0, const std::function<void(unsigned long)>& beforeFrame = {});

    void enterBackground();   // the frame loop stops, the store is made durable
    void enterForeground();   // the frame loop restarts; the background's time does not count

    AppDelegate& app() { return *app_; }
    // Another copy of the game holds the data folder: nothing was launched, run() runs
    // no frame, and the edge ends the process (the desktop with status 1).
    bool isRefused() const { return refused_; }

    // The essential assets (AssetPaths::kEssentialAssets) that the asset root set in
    // FileUtils lacks, in one line ("MainLayer.csb (the main menu), fruit.plist (the
    // fruit)"), or "" when it has them all. An edge whose assets may be any folder (the
    // desktop's --assets) asks before it launches and stops when something is missing.
    static std::string missingEssentials();

private:
    eng::Platform& platform_;
    HostBridge* previousHost_ = nullptr;
    std::unique_ptr<eng::Audio> audio_;
    AppDelegate* app_ = nullptr;
    eng::SessionLock lock_;   // held for the session's life
    bool refused_ = false;
};
