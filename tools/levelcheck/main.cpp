// levelcheck: proves that the run's cycle of levels can be survived at every speed
// and prints how tight each level is. See usage() for the rules and the margin.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tools/levelcheck/Level.h"
#include "tools/levelcheck/Search.h"

using namespace levelcheck;

namespace {

void usage(FILE* out) {
    std::fprintf(out,
        "usage: levelcheck [options] DIR\n"
        "       levelcheck [options] FILE\n"
        "\n"
        "Reads map_1.xml … map_30.xml from DIR, checks the rules of every file and proves that the\n"
        "run's cycle 1, 2, … 30, 1 can be survived by some sequence of taps at each speed. A DIR\n"
        "that holds Tiled maps (any map_N.tmx, as tools/levels writes them) is read from its maps\n"
        "map_1.tmx … map_30.tmx instead. One FILE (a level file or a Tiled map) is checked alone,\n"
        "as a cycle of that one level: it, then itself again.\n"
        "\n"
        "Rules: well-formed files whose placements all carry id, name, type, x and y; placements\n"
        "listed from the bottom of the chunk upward (y never increasing); types 0 to 12; every\n"
        "body inside the 540 × 1920 chunk; at most 340 placements, more than a chunk can show\n"
        "side by side (the game leaves out the rest).\n"
        "\n"
        "Simulation, at dt = 1/60 s and one constant speed at a time: chunk A at 1500, chunk B at\n"
        "3420, moved and replaced as the run does; the registry's admission (bottom edge at most\n"
        "500, in list order) and drop (top edge at most 250); the cat at height 300 between the\n"
        "walls at x 50 and 490, 800 units/s, the jump lock (%d frames from one leap to the next),\n"
        "turns in mid-air, its collision rectangles; touching edges count as a hit. Harmful: types\n"
        "0 and 7 to 12. Pick-ups count as harmless and their effects are left out (the speeds cover\n"
        "the pear's half of each); fruit need not be collected. Fair play: no two taps of a line\n"
        "closer than a player's reaction time (0.25 s unless --reaction says otherwise); the jump\n"
        "lock alone would allow %.2f s.\n"
        "\n"
        "Margin (the table, in frames): along the best surviving line through a level, the least\n"
        "vertical clearance between the cat's rectangle and a harmful object of that level, taken\n"
        "in every frame in which the two overlap horizontally, divided by the scroll per frame:\n"
        "about how many frames the taps there could come earlier or later and the cat still pass.\n"
        "\"-\": the best line never passes under or over a harmful object in its column; \"fail\": no\n"
        "line survives it; \"?\": a failure nearby leaves no whole line to measure.\n"
        "\n"
        "Options:\n"
        "  --speeds LIST       speeds to prove, comma-separated (default 180,210,240,270,300,360,420,480,540,600)\n"
        "  --reaction SECONDS  least time between two taps (default 0.25)\n"
        "  --min-margin FRAMES fail when a level's margin at some speed is below this (default 0)\n"
        "  --levels N          how many level files (default 30)\n"
        "  --keep-speed        lines never take the pear or the windmill (which change the speed)\n"
        "  --help              this text\n"
        "\n"
        "Exit status: 0 all proved, 1 a rule broken, a speed not survivable or a margin too small,\n"
        "2 bad usage.\n",
        kJumpLockFrames, kJumpLockFrames / 60.0);
}

bool parseFloat(const char* text, float* out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v)) return false;
    *out = static_cast<float>(v);
    return true;
}

std::string describe(const Level& level, int placement) {
    const Placement& p = level.placements[static_cast<std::size_t>(placement)];
    char buf[240];
    std::snprintf(buf, sizeof buf, "the %s (type %d) at x %g y %g, %s", typeName(p.type), p.type,
                  static_cast<double>(p.x), static_cast<double>(p.y),
                  level.where(static_cast<std::size_t>(placement)).c_str());
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    // The run's speeds: the start and each step of the ramp, and the pear's half of each
    // (a pear picked up at 600 runs at 300), slowest first.
    std::vector<float> speeds = {slowSpeedOf(kStartSpeedFactor)};
    for (const RampStep& step : kRamp) speeds.push_back(slowSpeedOf(step.factor));
    speeds.push_back(speedOf(kStartSpeedFactor));
    for (const RampStep& step : kRamp) speeds.push_back(speedOf(step.factor));
    CheckOptions options;
    float minMargin = 0;
    int count = kLevelCount;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--speeds" && hasValue) {
            speeds.clear();
            std::string list = argv[++i];
            std::size_t at = 0;
            while (at <= list.size()) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                float v = 0;
                if (!parseFloat(list.substr(at, comma - at).c_str(), &v) || v <= 0) {
                    std::fprintf(stderr, "levelcheck: --speeds wants positive numbers, got \"%s\"\n", list.c_str());
                    return 2;
                }
                speeds.push_back(v);
                at = comma + 1;
            }
        } else if (arg == "--reaction" && hasValue) {
            if (!parseFloat(argv[++i], &options.reactionSeconds) || options.reactionSeconds < 0 ||
                options.reactionSeconds > 2) {
                std::fprintf(stderr, "levelcheck: --reaction wants seconds from 0 to 2, got \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--min-margin" && hasValue) {
            if (!parseFloat(argv[++i], &minMargin)) {
                std::fprintf(stderr, "levelcheck: --min-margin wants frames, got \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--keep-speed") {
            options.avoidSpeedPickups = true;
        } else if (arg == "--levels" && hasValue) {
            count = std::atoi(argv[++i]);
            if (count < 1) {
                std::fprintf(stderr, "levelcheck: --levels wants a count, got \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (!arg.empty() && arg[0] != '-' && dir.empty()) {
            dir = arg;
        } else {
            std::fprintf(stderr, "levelcheck: unknown or incomplete option \"%s\" (see --help)\n", arg.c_str());
            return 2;
        }
    }
    if (dir.empty()) {
        usage(stderr);
        return 2;
    }

    std::vector<Level> levels;
    std::vector<std::string> problems;
    bool rulesKept = true;
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) {
        std::printf("levelcheck: %d %s from %s, the cycle 1 … %d, 1; taps at least %g s apart\n", count,
                    holdsTiledMaps(dir) ? "Tiled maps" : "levels", dir.c_str(), count,
                    static_cast<double>(options.reactionSeconds));
        rulesKept = readLevels(dir, count, &levels, &problems);
    } else {
        // One level: the cycle of it alone.
        count = 1;
        levels.resize(1);
        const int number = levelNumberOf(dir);
        std::printf("levelcheck: level %d alone from %s, the cycle %d, %d; taps at least %g s apart\n",
                    number, dir.c_str(), number, number, static_cast<double>(options.reactionSeconds));
        const std::size_t before = problems.size();
        readLevel(dir, number, &levels[0], &problems);
        for (const std::string& p : checkRules(levels[0])) problems.push_back(p);
        rulesKept = problems.size() == before;
    }
    for (const std::string& p : problems) std::printf("FAIL: rule: %s\n", p.c_str());
    const std::vector<int> order = runCycle(count);
    const int last = count;  // the second pass of level 1
    std::vector<std::future<SpeedResult>> runs;
    for (float v : speeds) {
        runs.push_back(std::async(std::launch::async, [&, v] { return checkSpeed(levels, order, last, v, options); }));
    }
    std::vector<SpeedResult> results;
    for (auto& r : runs) results.push_back(r.get());

    bool ok = rulesKept;
    for (const SpeedResult& r : results) {
        for (const Failure& f : r.failures) {
            ok = false;
            const Level& level = levels[static_cast<std::size_t>(order[static_cast<std::size_t>(f.chunk)])];
            std::printf("FAIL: level %d at speed %g: no line of taps survives; the last ones end with the cat at "
                        "y %g of %s, most on %s\n",
                        level.number, static_cast<double>(r.speed), std::round(f.catFileY),
                        levelFileName(level.number).c_str(), describe(level, f.placement).c_str());
        }
    }

    // The table: one row per level, the margin at each speed (both passes of level 1).
    std::printf("\nmargin in frames (least vertical clearance on the best line ÷ scroll per frame; - none)\n");
    std::printf("level");
    for (float v : speeds) std::printf(" %7g", static_cast<double>(v));
    std::printf("  tightest  where\n");
    struct Worst {
        bool any = false;
        float frames = 0;
        const SpeedResult* run = nullptr;
        int chunk = 0;
    } overall;
    std::vector<std::string> tooTight;
    for (int n = 1; n <= count; ++n) {
        std::printf("%5d", levels[static_cast<std::size_t>(n - 1)].number);
        Worst row;
        for (const SpeedResult& r : results) {
            Worst cell;
            bool failed = false, unknown = false;
            for (const Failure& f : r.failures) failed |= order[static_cast<std::size_t>(f.chunk)] == n - 1;
            for (std::size_t c = 0; c < r.margins.size(); ++c) {
                const Margin& m = r.margins[c];
                if (order[c] != n - 1) continue;
                unknown |= !m.known;
                if (!m.tested) continue;
                if (!cell.any || m.frames < cell.frames) cell = {true, m.frames, &r, static_cast<int>(c)};
            }
            if (failed) std::printf(" %7s", "fail");
            else if (unknown) std::printf(" %7s", "?");
            else if (!cell.any) std::printf(" %7s", "-");
            else std::printf(" %7.1f", static_cast<double>(cell.frames));
            if (cell.any && (!row.any || cell.frames < row.frames)) row = cell;
            if (cell.any && cell.frames < minMargin) {
                ok = false;
                const Margin& m = r.margins[static_cast<std::size_t>(cell.chunk)];
                char line[400];
                std::snprintf(line, sizeof line, "FAIL: level %d at speed %g: margin %.1f frames is below %g, at %s",
                              levels[static_cast<std::size_t>(n - 1)].number,
                              static_cast<double>(r.speed), static_cast<double>(m.frames),
                              static_cast<double>(minMargin),
                              describe(levels[static_cast<std::size_t>(n - 1)], m.placement).c_str());
                tooTight.push_back(line);
            }
        }
        if (row.any) {
            const Level& level = levels[static_cast<std::size_t>(n - 1)];
            const auto at = static_cast<std::size_t>(row.run->margins[static_cast<std::size_t>(row.chunk)].placement);
            const Placement& p = level.placements[at];
            std::printf("  %8.1f  at %g, the %s at y %g (%s)\n", static_cast<double>(row.frames),
                        static_cast<double>(row.run->speed), typeName(p.type), static_cast<double>(p.y),
                        level.where(at).c_str());
        } else {
            std::printf("  %8s\n", "-");
        }
        if (row.any && (!overall.any || row.frames < overall.frames)) overall = row;
    }
    if (overall.any) {
        const Margin& m = overall.run->margins[static_cast<std::size_t>(overall.chunk)];
        const Level& level = levels[static_cast<std::size_t>(order[static_cast<std::size_t>(overall.chunk)])];
        std::printf("\ntightest: level %d at speed %g: %.1f frames (%.1f units) to %s\n", level.number,
                    static_cast<double>(overall.run->speed), static_cast<double>(m.frames),
                    static_cast<double>(m.units), describe(level, m.placement).c_str());
    }
    for (const std::string& line : tooTight) std::printf("%s\n", line.c_str());
    for (const SpeedResult& r : results) {
        std::printf("speed %g: %s, %d frames, at most %zu cat states a frame\n", static_cast<double>(r.speed),
                    r.survived ? "survived" : "NOT survivable", r.frames, r.peakStates);
    }
    std::printf("%s\n", ok ? "levelcheck: all levels pass" : "levelcheck: FAILED");
    return ok ? 0 : 1;
}
