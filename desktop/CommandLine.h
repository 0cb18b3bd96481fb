// The desktop executable's command line: every option of `purrdash --help`, read
// into one Options value. Nothing here touches the engine: a refused command line
// is reported before the game starts.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "desktop/DesktopHost.h"
#include "engine/platform/Platform.h"

struct Options {
    std::string assetsDir;              // "" until defaulted: <executable's folder>/assets
    std::string dataDir;                // "": the user's data folder
    bool headless = false;
    eng::WindowRenderer renderer = eng::WindowRenderer::Auto;   // --renderer: how a window draws
    unsigned long frames = 0;           // 0: run until the game exits
    std::string screenshot;             // written from the last frame
    std::optional<std::time_t> clock;   // --clock, local time
    HostConfig host;                    // switches, delay, answers
    bool hostAnswerGiven = false;       // --host-answer on the command line
    std::string script;
    std::string record;
    std::string frameStats;             // --frame-stats: one line per frame, a summary at exit
    std::string captureFrames;          // --capture-frames: the median and slowest 1 % frames' draws
    bool reportStartup = false;
    bool autoplay = false;              // the game plays itself (Autoplay.h)
    double autoplayDieSeconds = 0;      // > 0: the autoplay lets the cat die after that long
    std::string storeLog;               // --store-log: each settings transaction, as it happens
    bool help = false;
};

// Reads argv[1..]; false and `error` (one line naming the option) if it is refused:
// an unknown option, a missing or malformed value, a positional argument, or options
// that contradict each other. Both "--opt value" and "--opt=value" are taken.
bool parseCommandLine(const std::vector<std::string>& args, Options* out, std::string* error);

// Whether `name` (as "--name", without "=value") is an option without a value, or one
// that takes one.
bool optionIsFlag(const std::string& name);
bool optionTakesValue(const std::string& name);

// The text of --help.
std::string usageText();
