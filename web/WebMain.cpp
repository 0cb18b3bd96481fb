// The page's entry: the web edge of the game. The page (web/page.js) has mounted the
// browser's storage at the data folder, fetched a script if the query string names one,
// and turned the query string into the desktop's command-line options
// ("?host-switch=0&clock=2025-03-10+12:00:00" is "--host-switch 0 --clock ..."), which
// the desktop's own reader checks. Then, as on every edge: the asset root and the data
// folder, the platform (the canvas), the host (the page's, in JavaScript), and the one
// launch path (GameLaunch). A browser can't be kept waiting in a loop, so main starts
// the web loop and returns; the page keeps running, and the teardown runs when the
// game ends.
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "desktop/Autoplay.h"
#include "desktop/CommandLine.h"
#include "desktop/DesktopHost.h"
#include "desktop/FrameStats.h"
#include "desktop/Script.h"
#include "desktop/ScriptRunner.h"
#include "engine/base/Clock.h"
#include "engine/base/FrameNotes.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/platform/Platform.h"
#include "engine/platform/web/WebLoop.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"
#include "game/app/AppInfo.h"
#include "game/app/GameLaunch.h"
#include "web/WebHost.h"

// The page's side (web/page.js).
EM_JS(void, purr_js_store_changed, (const char* values), { Module.purrPage.storeChanged(UTF8ToString(values)); });
EM_JS(void, purr_js_first_frame, (), { Module.purrPage.firstFrame(); });
EM_JS(void, purr_js_ended, (int status, const char* summary),
      { Module.purrPage.ended(status, UTF8ToString(summary)); });

namespace {

constexpr const char* kTag = "web";
// The packaged assets and the data folder in the page's file system (web/page.js
// mounts the browser's storage there); what a session writes (dumps, screenshots,
// frame statistics) goes to the working folder, where the page picks it up.
constexpr const char* kAssets = "/assets";
constexpr const char* kData = "/data";
constexpr const char* kOut = "/out";

struct Session {
    Options options;
    bool unpaced = false;
    std::unique_ptr<eng::Platform> platform;
    std::unique_ptr<WebHost> host;
    std::unique_ptr<GameLaunch> launch;
    std::unique_ptr<ScriptRunner> runner;
    std::unique_ptr<Autoplay> autoplay;
    FrameStats stats;
    std::unique_ptr<eng::WebLoop> loop;
    bool frameClock = false;
    unsigned long clockFrame = 0;
    bool firstFrameTold = false;
};

Session* g_session = nullptr;

void end(int status, const std::string& summary) {
    purr_js_ended(status, summary.c_str());
}

// The game has ended (callExit, or the frames asked for ran): what a session prints at
// its end, then the teardown in reverse, then the page hears the status.
void finish() {
    Session& s = *g_session;
    eng::Director& director = eng::Director::getInstance();
    const unsigned long framesRun = director.getFrameCount();
    std::string summary;
    if (s.autoplay && (s.options.autoplay || s.autoplay->getStats().runs > 0)) {
        summary += s.autoplay->summary() + "\n";
        std::printf("%s\n", s.autoplay->summary().c_str());
    }
    int status = 0;
    if (!s.options.screenshot.empty() && !s.platform->saveScreenshot(s.options.screenshot)) status = 3;
    if (s.runner->getFailures() > 0) status = 3;
    if (s.runner->getRemaining() > 0) {
        ENG_LOGI("script", "%zu events after the last frame (%lu) were not run", s.runner->getRemaining(), framesRun);
    }
    if (s.stats.isOpen()) {
        s.stats.close();
        summary += s.stats.summary() + "\n";
        std::printf("%s (%s)\n", s.stats.summary().c_str(), s.options.frameStats.c_str());
    }
    std::fflush(stdout);
    s.launch.reset();   // the scene, the host, the store (closed: the page keeps it), the sound
    eng::Settings::getInstance().setWriteObserver(nullptr);
    s.host.reset();
    s.platform.reset();
    end(status, summary);
}

// The options a page can't take: it has one canvas, and the browser keeps its files.
std::string refused(const Options& o) {
    if (o.headless) return "--headless: a page always draws in its canvas";
    if (!o.assetsDir.empty()) return "--assets: the page's assets are the ones packaged with it";
    if (!o.dataDir.empty()) return "--data-dir: the page keeps its data in the browser's storage";
    if (!o.record.empty()) return "--record: a page can't record yet";
    return "";
}

}  // namespace

// A host callback from the page's host (web/host.js), on the page's one thread, at
// once: between two frames, or inside a host method that answers at once.
extern "C" EMSCRIPTEN_KEEPALIVE void purr_web_host_callback(const char* name, int value) {
    if (!g_session || !g_session->launch) {
        ENG_LOGW(kTag, "host callback '%s' after the game ended: ignored", name ? name : "");
        return;
    }
    HostCallbackNames::invoke(name ? name : "", value);
}

// The page was hidden (another tab, the phone's home screen) or shown again.
extern "C" EMSCRIPTEN_KEEPALIVE void purr_web_visibility(int hidden) {
    if (!g_session || !g_session->launch) return;
    if (hidden) {
        g_session->launch->enterBackground();   // the frames stop; the store is flushed
    } else {
        g_session->launch->enterForeground();
    }
}

int main(int argc, char** argv) {
    g_session = new Session;   // lives as long as the page
    Session& s = *g_session;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--unpaced") {
            s.unpaced = true;   // a test's scripted session: frames as fast as they come
        } else {
            args.push_back(a);
        }
    }
    std::string error;
    if (!parseCommandLine(args, &s.options, &error) || !(error = refused(s.options)).empty()) {
        std::fprintf(stderr, "purrdash: %s\n", error.c_str());
        end(2, error);
        return 0;
    }
    Options& o = s.options;
    if (o.help) {
        std::printf("%s", usageText().c_str());
        end(0, "");
        return 0;
    }
    if (::chdir(kOut) != 0) ENG_LOGW(kTag, "no folder %s: what the session writes goes to /", kOut);
    std::vector<ScriptEvent> events;
    if (!o.script.empty()) {
        std::vector<std::string> errors;
        if (!loadScript(o.script, &events, &errors)) {
            for (const std::string& e : errors) std::fprintf(stderr, "purrdash: %s\n", e.c_str());
            end(2, errors.empty() ? "the script is refused" : errors.front());
            return 0;
        }
    }

    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setAssetRoot(kAssets);
    files.setDataDir(kData);

    std::string whyNot;
    // The page asks for software drawing where WebGL is only emulated (no graphics
    // processor): then our own software drawing on a surface of its own, copied to the
    // canvas, as a window on a software GL draws.
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    const bool software = driver && std::strcmp(driver, "software") == 0;
    s.platform = eng::createPlatform(
        {.title = AppInfo::kTitle,
         .renderer = software ? eng::WindowRenderer::Software : eng::WindowRenderer::Auto},
        &whyNot);
    if (!s.platform) {
        std::fprintf(stderr, "purrdash: the canvas could not be drawn on (%s)\n", whyNot.c_str());
        end(1, whyNot);
        return 0;
    }
    // As on the desktop: a scripted session's host answers by itself and its wall clock
    // follows the frames, so that it plays as the desktop's headless run of the script.
    const bool scripted = !o.script.empty();
    // A page left to the autoplay (a demo) has nobody to tap the placeholders either.
    if (!o.hostAnswerGiven) o.host.answer = scripted || o.autoplay ? HostAnswer::Auto : HostAnswer::Tap;
    o.host.askBeforeExit = !scripted;
    s.frameClock = scripted;
    const std::time_t clockStart = o.clock ? *o.clock : std::time(nullptr);
    if (s.frameClock) {
        eng::clock::setFixed(clockStart);
    } else if (o.clock) {
        eng::clock::setStart(*o.clock);
    }
    if (!o.frameStats.empty()) {
        if (!s.stats.open(o.frameStats, &error)) {
            std::fprintf(stderr, "purrdash: %s\n", error.c_str());
            end(2, error);
            return 0;
        }
        eng::FrameNotes::setEnabled(true);   // each frame's one-off work, in the statistics
    }

    // Every commit of the store is copied into the browser's storage; the page hears its
    // values ("key=type:text" lines), so that a test can tell what a copy held.
    eng::Settings::getInstance().setWriteObserver([](bool committed, const std::vector<eng::Settings::Written>& values) {
        if (!committed) return;
        std::string lines;
        for (const auto& [key, value] : values) lines += key + "=" + value + "\n";
        purr_js_store_changed(lines.c_str());
    });
    s.host = std::make_unique<WebHost>(o.host);
    s.launch = std::make_unique<GameLaunch>(*s.platform, s.host.get());
    s.runner = std::make_unique<ScriptRunner>(std::move(events), s.platform.get());
    if (o.autoplay) {
        s.autoplay = std::make_unique<Autoplay>();
        s.autoplay->setEnabled(true);
        s.autoplay->setDieAfter(o.autoplayDieSeconds);
    }

    eng::WebLoop::Hooks hooks;
    hooks.beforeFrame = [](unsigned long) {
        Session& t = *g_session;
        eng::Director& director = eng::Director::getInstance();
        const unsigned long frame = director.getFrameCount();
        if (t.frameClock) {
            eng::clock::advance(static_cast<double>(frame - t.clockFrame) * director.getAnimationInterval());
            t.clockFrame = frame;
        }
        t.host->tick(frame);
        if (t.autoplay) t.autoplay->beforeFrame(frame);
        t.runner->runFrame(frame);
    };
    hooks.onFrame = [](const eng::FrameTimes& times) {
        Session& t = *g_session;
        if (t.stats.isOpen()) t.stats.add(times);
        if (!t.firstFrameTold) {
            t.firstFrameTold = true;
            purr_js_first_frame();
        }
    };
    hooks.onEnd = finish;
    s.loop = std::make_unique<eng::WebLoop>(*s.platform, o.frames, std::move(hooks));
    s.loop->setUnpaced(s.unpaced);
    s.loop->start();
    return 0;
}
