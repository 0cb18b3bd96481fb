#include "desktop/Session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>

#include "desktop/Autoplay.h"
#include "desktop/DesktopHost.h"
#include "desktop/FrameCapture.h"
#include "desktop/FrameStats.h"
#include "desktop/Messages.h"
#include "desktop/Recorder.h"
#include "desktop/Script.h"
#include "desktop/StoreLog.h"
#include "desktop/ScriptRunner.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/platform/Platform.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "game/app/AppInfo.h"
#include "game/app/GameLaunch.h"

namespace {

// Taken while the program's statics start, before main: the start-up report counts from here
// (and, coarser, from the process start the kernel noted).
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

// A display to open a window on is named in the environment (X, Wayland), or a video
// driver is asked for by name (SDL_VIDEODRIVER: a console's kmsdrm, a test's dummy).
bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string executablePath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "purrdash";
    return std::string(buf, static_cast<std::size_t>(n));
}

// "YYYY-MM-DD HH:MM:SS", as --clock reads it: the year always with four digits
// (strftime's %Y writes the year 999 as "999").
std::string formatLocal(std::time_t t) {
    std::tm local{};
    char buf[64] = "";
    if (localtime_r(&t, &local)) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    }
    return buf;
}

// A path that means the same from any folder, as the replay command is run from anywhere.
std::string absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// What keeps a file the command line names from being written, in a few words ("" if
// nothing does). The file is tried for real (as root, permissions say little), and one
// that this made is removed again.
std::string cantWrite(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "is a folder";
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return "can't be written (" + errnoText(errno) + ")";
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return "";
}

std::string quoted(const std::string& s) {
    if (!s.empty() && s.find_first_of(" \t\"'$\\`*?") == std::string::npos) return s;
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The options that shape the run, as a command line that replays a recorded script.
std::string replayCommand(const Options& o, std::time_t clockStart, const std::string& script) {
    std::string cmd = quoted(executablePath()) + " --headless";
    if (!o.assetsDir.empty()) cmd += " --assets " + quoted(absolute(o.assetsDir));
    cmd += " --clock " + quoted(formatLocal(clockStart));
    cmd += " --host-switch " + std::to_string(o.host.hostSwitch);
    cmd += " --self-switch " + std::to_string(o.host.selfSwitch);
    if (o.host.silent) {
        cmd += " --host-silent";
    } else if (o.host.switchDelaySeconds > 0) {
        char delay[32];
        std::snprintf(delay, sizeof delay, "%.17g", o.host.switchDelaySeconds);
        cmd += std::string(" --switch-delay ") + delay;
    }
    const char* answers[] = {"tap", "auto", "none"};
    cmd += std::string(" --host-answer ") + answers[static_cast<int>(o.host.answer)];
    cmd += std::string(" --host-ad2 ") + (o.host.ad2 == Ad2Answer::Revive ? "revive" : "close");
    cmd += " --host-reward " + std::to_string(o.host.reward);
    cmd += " --script " + quoted(absolute(script));
    return cmd;
}

// Milliseconds since the kernel started this process (its clock ticks: 10 ms steps).
double msSinceProcessStart() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buf[1024];
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // Field 22 (starttime) counts after the command name, which ends at the last ')'.
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    unsigned long long start = 0;
    int field = 2;
    for (++p; *p && field < 22; ++p) {
        if (*p == ' ') ++field;
    }
    if (std::sscanf(p, "%llu", &start) != 1) return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double bootMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return bootMs - static_cast<double>(start) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void reportStartup() {
    using namespace std::chrono;
    const double sinceMain = duration<double, std::milli>(steady_clock::now() - kProgramStart).count();
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    std::printf("startup: first frame drawn %.1f ms after the program started (%.0f ms after the process "
                "started, in 10 ms steps); epoch %lld.%06ld\n",
                sinceMain, msSinceProcessStart(), static_cast<long long>(wall.tv_sec), wall.tv_nsec / 1000);
    std::fflush(stdout);
}

}  // namespace

std::string defaultAssetsDir() {
    const std::string exe = executablePath();
    const std::size_t slash = exe.rfind('/');
    const std::string beside = (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/assets";
#ifdef PURR_OTHER_ASSETS
    // build-asan/ packages no assets: it plays those of build/, as its tests use them.
    if (!isFolder(beside) && isFolder(PURR_OTHER_ASSETS)) return PURR_OTHER_ASSETS;
#endif
    return beside;
}

int runSession(Options o) {
    // Everything the command line names is checked before the game starts.
    const std::string assetsGiven = o.assetsDir;
    if (o.assetsDir.empty()) o.assetsDir = defaultAssetsDir();
    if (!isFolder(o.assetsDir)) {
        std::fprintf(stderr, "purrdash: --assets '%s' is not a folder%s\n", shown(o.assetsDir, 200).c_str(),
                     assetsGiven.empty() ? " (the default beside the executable: build the assets first)" : "");
        return 2;
    }
    // Files the run writes: a folder or a file that can't be made is refused now, not
    // after the run.
    for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--screenshot", o.screenshot},
                                       {"--record", o.record},
                                       {"--frame-stats", o.frameStats},
                                       {"--capture-frames", o.captureFrames},
                                       {"--store-log", o.storeLog}}) {
        if (path.empty()) continue;
        const std::string why = cantWrite(path);
        if (!why.empty()) {
            std::fprintf(stderr, "purrdash: %s '%s' %s\n", option, shown(path, 200).c_str(), why.c_str());
            return 2;
        }
    }
    std::vector<ScriptEvent> events;
    if (!o.script.empty()) {
        std::vector<std::string> errors;
        if (!loadScript(o.script, &events, &errors)) {
            for (const std::string& e : errors) std::fprintf(stderr, "purrdash: %s\n", e.c_str());
            std::fprintf(stderr, "purrdash: the script is refused; nothing was run\n");
            return 2;
        }
    }

    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(o.assetsDir);
    // A folder that is not the game's packaged assets would show a black screen for ever.
    if (const std::string missing = GameLaunch::missingEssentials(); !missing.empty()) {
        std::fprintf(stderr,
                     "purrdash: the assets in '%s' lack what the game can't be played without: %s; is it the "
                     "packaged assets folder (build/assets, made by make build)?\n",
                     shown(o.assetsDir, 200).c_str(), missing.c_str());
        return 1;
    }
    files.setDataDir(o.dataDir.empty() ? eng::FileUtils::defaultDataDir(AppInfo::kDataFolder) : o.dataDir);

    std::string noWindow;
    std::unique_ptr<eng::Platform> platform;
    if (!o.headless && !displayNamed()) {
        // SDL would try its drivers in turn, and Wayland's library prints its own error
        // line first ("XDG_RUNTIME_DIR is invalid or not set") when it finds no session.
        noWindow = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    } else {
        platform = eng::createPlatform({.headless = o.headless, .title = AppInfo::kTitle, .renderer = o.renderer},
                                       &noWindow);
    }
    if (!platform) {
        if (o.headless) {
            std::fprintf(stderr, "purrdash: not even an offscreen surface could be made\n");
        } else {
            // Without a window nobody would see the game: say so rather than run it unseen.
            std::fprintf(stderr,
                         "purrdash: no display to open a window on (%s); to run without one, add --headless "
                         "(with --frames, --script or --screenshot to see what it did)\n",
                         noWindow.c_str());
        }
        return 1;
    }
    const bool headless = platform->isHeadless();
    const bool scripted = !o.script.empty() || !o.record.empty();
    if (!o.hostAnswerGiven) o.host.answer = headless || !o.script.empty() ? HostAnswer::Auto : HostAnswer::Tap;
    // A player at a window is asked before the game quits; a script gets its answer at once.
    o.host.askBeforeExit = !headless && !scripted;
    // The clock that the replay of this run will see follows the frames.
    const bool frameClock = headless || scripted;
    const std::time_t clockStart = o.clock ? *o.clock : std::time(nullptr);
    if (frameClock) {
        eng::clock::setFixed(clockStart);
    } else if (o.clock) {
        eng::clock::setStart(*o.clock);
    }

    Recorder recorder;
    if (!o.record.empty()) {
        std::string error;
        const std::vector<std::string> header = {
            "Purrdash session recorded " + formatLocal(std::time(nullptr)) + " with --clock \"" +
                formatLocal(clockStart) + "\".",
            "FRAME VERB ARGS, frames since start, design units (purrdash --help).",
            "The player's data at the start is part of the run (data dir '" + files.getDataDir() + "'):",
            "replay from a data dir in the same state (record and replay each with a fresh --data-dir).",
            "replay: " + replayCommand(o, clockStart, o.record),
        };
        if (!recorder.open(o.record, header, &error)) {
            std::fprintf(stderr, "purrdash: %s\n", error.c_str());
            return 2;
        }
    }

    FrameStats stats;
    if (!o.frameStats.empty()) {
        std::string error;
        if (!stats.open(o.frameStats, &error)) {
            std::fprintf(stderr, "purrdash: %s\n", error.c_str());
            return 2;
        }
        // The drawing is half of what is measured: a headless run draws every frame then.
        platform->setDrawEveryFrame(true);
        platform->setFrameObserver([&stats](const eng::FrameTimes& t) { stats.add(t); });
    }
    FrameCapture capture;
    if (!o.captureFrames.empty()) {
        std::string error;
        auto* sdl = dynamic_cast<eng::SdlRenderer*>(&platform->getRenderer());
        if (!sdl || !capture.open(o.captureFrames, o.frames, &error)) {
            std::fprintf(stderr, "purrdash: %s\n", sdl ? error.c_str() : "--capture-frames: no SDL renderer");
            return 2;
        }
        platform->setFrameObserver([&stats, &capture, sdl](const eng::FrameTimes& t) {
            stats.add(t);
            capture.add(t, *sdl);
        });
    }

    // Watching from before the open: what the open itself writes is logged too.
    StoreLog storeLog;
    if (!o.storeLog.empty()) {
        std::string error;
        if (!storeLog.open(o.storeLog, &error)) {
            std::fprintf(stderr, "purrdash: %s\n", error.c_str());
            return 2;
        }
    }

    DesktopHost host(o.host);
    eng::Director& director = eng::Director::getInstance();
    if (recorder.isOpen()) {
        director.setInputObservers(
            [&](eng::TouchPhase phase, int id, eng::Vec2 at) { recorder.touch(director.getFrameCount(), phase, id, at); },
            [&](eng::KeyCode code, bool pressed) { recorder.key(director.getFrameCount(), code, pressed); });
    }

    // The store, the sound, the host and the game's launch: the same on every edge.
    auto launch = std::make_unique<GameLaunch>(*platform, &host);
    if (launch->isRefused()) return 1;   // another copy plays on this data folder (said in one line)

    ScriptRunner runner(std::move(events), platform.get());
    if (recorder.isOpen()) {
        runner.setHostObserver(
            [&](unsigned long frame, const std::string& callback, int value) { recorder.host(frame, callback, value); });
    }

    // In a window that no script drives, the A key hands the game to the autoplay and
    // takes it back (it starts on with --autoplay).
    std::unique_ptr<Autoplay> autoplay;
    const bool autoplayKey = !headless && !scripted;
    if (o.autoplay || autoplayKey) {
        autoplay = std::make_unique<Autoplay>();
        autoplay->setEnabled(o.autoplay);
        autoplay->setDieAfter(o.autoplayDieSeconds);
    }
    if (autoplayKey) {
        director.setInputObservers(nullptr, [&autoplay](eng::KeyCode code, bool pressed) {
            if (code != eng::KeyCode::A || !pressed) return;
            autoplay->setEnabled(!autoplay->isEnabled());
            ENG_LOGI("autoplay", "%s", autoplay->isEnabled() ? "on (A hands the game back)" : "off");
        });
    }

    bool reported = false;
    // The first frame, drawn: a headless run draws on demand, and this is a demand.
    auto reportFirstFrame = [&] {
        if (!director.isDrawn()) director.draw();
        reportStartup();
        reported = true;
    };
    bool hooked = false;
    unsigned long hookedFrame = 0, clockFrame = 0;
    launch->run(o.frames, [&](unsigned long) {
        const unsigned long frame = director.getFrameCount();
        if (hooked && frame == hookedFrame) return;   // a frame that was not stepped
        hooked = true;
        hookedFrame = frame;
        if (frame >= 1 && o.reportStartup && !reported) reportFirstFrame();
        if (frameClock) {
            eng::clock::advance(static_cast<double>(frame - clockFrame) * director.getAnimationInterval());
            clockFrame = frame;
        }
        host.tick();
        if (autoplay) autoplay->beforeFrame(frame);
        runner.runFrame(frame);
    });
    const unsigned long framesRun = director.getFrameCount();
    if (o.reportStartup && !reported && framesRun >= 1) reportFirstFrame();

    if (autoplay && (o.autoplay || autoplay->getStats().runs > 0)) std::printf("%s\n", autoplay->summary().c_str());

    int status = 0;
    if (!o.screenshot.empty() && !platform->saveScreenshot(o.screenshot)) status = 3;
    if (runner.getFailures() > 0) status = 3;
    if (runner.getRemaining() > 0) {
        const std::size_t left = runner.getRemaining();
        ENG_LOGI("script", "%zu %s after the last frame (%lu) %s not run", left, left == 1 ? "event" : "events",
                 framesRun, left == 1 ? "was" : "were");
    }
    if (capture.isOpen()) {
        platform->setFrameObserver(nullptr);
        std::string error;
        if (!capture.close(static_cast<const eng::SdlRenderer&>(platform->getRenderer()), &error)) {
            ENG_LOGE("capture", "%s", error.c_str());
            status = 3;
        }
    }
    if (stats.isOpen()) {
        platform->setFrameObserver(nullptr);
        stats.close();
        std::printf("%s (%s)\n", stats.summary().c_str(), o.frameStats.c_str());
        std::fflush(stdout);
    }
    if (recorder.isOpen()) {
        recorder.close({"ended after " + std::to_string(framesRun) + " frames; to stop the replay there too:",
                        "replay: " + replayCommand(o, clockStart, o.record) + " --frames " + std::to_string(framesRun)});
    }

    // The game's teardown (scene, host, store, sound), then the window goes.
    launch.reset();
    storeLog.close();
    platform.reset();
    // An output that ended early was told as it failed; the command fails with it.
    if (recorder.failed() || stats.failed() || storeLog.failed()) status = 3;
    if (runner.getFailures() > kScriptFailuresSaid) {
        std::fprintf(stderr, "purrdash: %zu script lines failed in all\n", runner.getFailures());
    }
    return status;
}
