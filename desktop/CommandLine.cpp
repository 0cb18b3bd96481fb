#include "desktop/CommandLine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

#include "desktop/Messages.h"
#include "desktop/Numbers.h"
#include "engine/base/Clock.h"

namespace {

// Longer waits than this are typing slips: a million seconds is more than eleven days.
constexpr double kMaxSeconds = 1e6;

// Seconds from 0 to kMaxSeconds: "" and the value in out, or what is wrong with it
// (`wanted` when it is no number of seconds at all).
std::string readSeconds(const std::string& s, double* out, const std::string& wanted) {
    char* end = nullptr;
    const double v = s.empty() ? 0 : std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || std::isnan(v) || v < 0) return wanted;
    if (v > kMaxSeconds) return "too large: at most 1000000 seconds";
    *out = v;
    return "";
}

}  // namespace

std::string usageText() {
    return R"(usage: purrdash [options]

Plays Purrdash in a 540x960 window, or runs it headless for automation.

  --assets DIR          the packaged assets (default: the assets folder beside the executable)
  --data-dir DIR        where the player's data (settings.db) lives (default: the user's data folder)
  --headless            no window and no audio device; frames run as fast as the machine allows
  --renderer auto|accelerated|software
                        how a window draws: the GPU through SDL's accelerated renderer, or our
                        own software drawing copied to the window (the pixels headless frames
                        have); auto (default) draws in software where the display's GL is
                        itself software (Xvfb, an X server without DRI), else accelerated
  --frames N            quit after N frames (without it the game runs until it exits)
  --screenshot FILE     write the last frame as PNG when the game ends
  --clock "YYYY-MM-DD HH:MM:SS"
                        the game's wall clock starts there (local time); seeds and daily resets follow it
  --script FILE         timed input and host events, one "FRAME VERB ARGS" a line:
                          tap X Y, down|move|up|cancel X Y [ID], click NAME, back [down|up],
                          host CALLBACK [N], screenshot FILE, dump FILE
  --record FILE         write this session's input as a script that replays it exactly
  --report-startup      print the time from process start to the first drawn frame
  --autoplay            the game plays itself: it taps through the menus and plays every run
                        (in a window the A key turns it on and off); a summary at exit
  --autoplay-die SECONDS
                        ... and lets the cat die once it has played that long since the run
                        started or the last revive (for soak runs; implies --autoplay)
  --frame-stats FILE    write each frame's update and draw time (microseconds) to FILE and
                        print a summary at exit; headless runs then draw every frame
  --capture-frames FILE with --frame-stats: write what the median frame and the slowest 1 %
                        of frames drew (pictures, rectangles, angles, colours) to FILE, for
                        the drawing benchmark's floor (headless)
  --store-log FILE      write each transaction of the settings store to FILE as it happens:
                        "FRAME begin KEY=TYPE:VALUE ..." before it, "FRAME stored" once committed
                        (keys and values percent-encoded), for checks that kill the game

The desktop host (it stands in for the Android activity):
  --host-switch N       answer "startGetSwitch" with getSwitch(N)           (default 1)
  --self-switch N       ... and with getSelfSwitch(N)                       (default 1)
  --switch-delay SECONDS  answer that long after the call (frames of 1/60 s) instead of at once
                        (at most 1000000)
  --host-silent         never answer "startGetSwitch" (the game keeps 1 and 0)
  --host-answer tap|auto|none
                        how video, ad panels and interstitials end: a tap on their placeholder
                        (default in a window), 30 frames after they show (default headless or
                        with --script), or never (a script sends the host's callbacks itself)
  --host-ad2 revive|close
                        what ad panel 2 answers: revive (default) or callCloseAd2
  --host-reward N       coins of the reward after a video or ad panel 1 (default 50)

  -h, --help            this text

Exit status: 0 the game ended; 2 a refused command line or script; 3 a script line failed
(a click found no widget) or a file the run writes was not written in full (a screenshot,
a dump, the recording, the frame stats, the store log); 1 the game could not start (no
display, or assets without what the game can't be played without).
)";
}

bool optionIsFlag(const std::string& name) {
    static const char* const kFlags[] = {"--headless", "--host-silent", "--report-startup", "--autoplay", "--help", "-h"};
    return std::find(std::begin(kFlags), std::end(kFlags), name) != std::end(kFlags);
}

bool optionTakesValue(const std::string& name) {
    static const char* const kValued[] = {"--assets",       "--data-dir",     "--frames",      "--screenshot",
                                          "--clock",        "--host-switch",  "--self-switch", "--switch-delay",
                                          "--script",       "--record",       "--frame-stats", "--capture-frames",
                                          "--host-answer",  "--host-ad2",     "--host-reward", "--store-log",
                                          "--autoplay-die", "--renderer"};
    return std::find(std::begin(kValued), std::end(kValued), name) != std::end(kValued);
}

bool parseCommandLine(const std::vector<std::string>& args, Options* out, std::string* error) {
    Options o;
    bool delayGiven = false;
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        if (name.rfind("--", 0) == 0) {
            const std::size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name.resize(eq);
                inlineValue = true;
            }
        } else if (name != "-h") {
            *error = name.size() > 1 && name[0] == '-' ? "unknown option '" + shown(name) + "' (see --help)"
                                                       : "unexpected argument '" + shown(name) + "' (options start with --)";
            return false;
        }
        const bool isFlag = optionIsFlag(name);
        if (!isFlag && !optionTakesValue(name)) {
            *error = "unknown option '" + shown(name) + "' (see --help)";
            return false;
        }
        // The second of two would win silently (a script's options pasted after others').
        if (!given.insert(name == "-h" ? "--help" : name).second) {
            *error = name + " is given twice";
            return false;
        }
        if (isFlag) {
            if (inlineValue) {
                *error = name + " takes no value";
                return false;
            }
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) {
                *error = name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        auto bad = [&](const std::string& what) {
            *error = name + " '" + shown(value) + "': " + what;
            return false;
        };
        auto needText = [&]() {
            if (value.empty()) return bad("needs a non-empty value");
            return true;
        };
        // A whole number beyond an int says so; anything else gets `what`.
        auto badInt = [&](const std::string& what) {
            const std::string range = intRangeProblem(value);
            return bad(range.empty() ? what : range);
        };

        if (name == "--headless") {
            o.headless = true;
        } else if (name == "--host-silent") {
            o.host.silent = true;
        } else if (name == "--report-startup") {
            o.reportStartup = true;
        } else if (name == "--autoplay") {
            o.autoplay = true;
        } else if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--assets") {
            if (!needText()) return false;
            o.assetsDir = value;
        } else if (name == "--data-dir") {
            if (!needText()) return false;
            o.dataDir = value;
        } else if (name == "--screenshot") {
            if (!needText()) return false;
            o.screenshot = value;
        } else if (name == "--script") {
            if (!needText()) return false;
            o.script = value;
        } else if (name == "--record") {
            if (!needText()) return false;
            o.record = value;
        } else if (name == "--frame-stats") {
            if (!needText()) return false;
            o.frameStats = value;
        } else if (name == "--capture-frames") {
            if (!needText()) return false;
            o.captureFrames = value;
        } else if (name == "--store-log") {
            if (!needText()) return false;
            o.storeLog = value;
        } else if (name == "--autoplay-die") {
            const std::string wrong = readSeconds(value, &o.autoplayDieSeconds, "needs seconds, more than 0");
            if (!wrong.empty()) return bad(wrong);
            if (o.autoplayDieSeconds <= 0) return bad("needs seconds, more than 0");
            o.autoplay = true;
        } else if (name == "--frames") {
            if (!readCount(value, &o.frames)) {
                const std::string range = rangeProblem(value, 1, ULONG_MAX);
                return bad(range.empty() ? "needs a whole number of frames, 1 or more" : range);
            }
            if (o.frames == 0) return bad("needs a whole number of frames, 1 or more");
        } else if (name == "--clock") {
            std::time_t t = 0;
            if (!eng::clock::parse(value.c_str(), &t)) return bad("needs a local date and time \"YYYY-MM-DD HH:MM:SS\"");
            o.clock = t;
        } else if (name == "--host-switch") {
            if (!readInt(value, &o.host.hostSwitch)) return badInt("needs a whole number");
        } else if (name == "--self-switch") {
            if (!readInt(value, &o.host.selfSwitch)) return badInt("needs a whole number");
        } else if (name == "--switch-delay") {
            const std::string wrong = readSeconds(value, &o.host.switchDelaySeconds, "needs seconds, 0 or more");
            if (!wrong.empty()) return bad(wrong);
            delayGiven = true;
        } else if (name == "--host-answer") {
            if (value == "tap") {
                o.host.answer = HostAnswer::Tap;
            } else if (value == "auto") {
                o.host.answer = HostAnswer::Auto;
            } else if (value == "none") {
                o.host.answer = HostAnswer::None;
            } else {
                return bad("needs tap, auto or none");
            }
            o.hostAnswerGiven = true;
        } else if (name == "--renderer") {
            if (value == "auto") {
                o.renderer = eng::WindowRenderer::Auto;
            } else if (value == "accelerated") {
                o.renderer = eng::WindowRenderer::Accelerated;
            } else if (value == "software") {
                o.renderer = eng::WindowRenderer::Software;
            } else {
                return bad("needs auto, accelerated or software");
            }
        } else if (name == "--host-ad2") {
            if (value == "revive") {
                o.host.ad2 = Ad2Answer::Revive;
            } else if (value == "close") {
                o.host.ad2 = Ad2Answer::Close;
            } else {
                return bad("needs revive or close");
            }
        } else if (name == "--host-reward") {
            if (!readInt(value, &o.host.reward)) return badInt("needs a whole number of coins");
        } else {
            *error = "unknown option '" + shown(name) + "' (see --help)";
            return false;
        }
    }
    if (o.host.silent && delayGiven) {
        *error = "--host-silent and --switch-delay contradict each other: a silent host never answers";
        return false;
    }
    if (o.headless && o.renderer == eng::WindowRenderer::Accelerated) {
        *error = "--renderer accelerated needs a window: --headless always draws in software";
        return false;
    }
    if (!o.captureFrames.empty() && (o.frameStats.empty() || !o.headless)) {
        *error = "--capture-frames needs --frame-stats and --headless (frames are chosen by their drawing time, "
                 "which only the headless renderer writes down)";
        return false;
    }
    if (!o.script.empty() && o.script == o.record) {
        *error = "--record '" + shown(o.record, 200) + "' would overwrite the --script it replays";
        return false;
    }
    *out = std::move(o);
    return true;
}
