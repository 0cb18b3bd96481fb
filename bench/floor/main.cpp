// purr_floor CAPTURE [--assets DIR] [--rounds N] [--shot FRAME FILE]
//
// Draws the frames of a capture (purrdash --headless --frame-stats F --capture-frames
// CAPTURE) straight on SDL's software renderer, each N times (5), and prints what a
// frame costs: the median frame's, and the mean over the slowest 1 % of the run, each
// frame timed by the median of its rounds; beside each, what the engine took for the
// same frames in the run. --shot writes a frame as PNG, to look at.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/floor/Floor.h"

int main(int argc, char** argv) {
    std::string capturePath, assets = "build/assets", shotFile;
    unsigned long shotFrame = 0;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--assets" && i + 1 < argc) assets = argv[++i];
        else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--shot" && i + 2 < argc) shotFrame = std::strtoul(argv[++i], nullptr, 10), shotFile = argv[++i];
        else if (capturePath.empty() && a[0] != '-') capturePath = a;
        else {
            std::fprintf(stderr, "usage: purr_floor CAPTURE [--assets DIR] [--rounds N] [--shot FRAME FILE]\n");
            return 2;
        }
    }
    if (capturePath.empty()) {
        std::fprintf(stderr, "usage: purr_floor CAPTURE [--assets DIR] [--rounds N] [--shot FRAME FILE]\n");
        return 2;
    }
    floorbench::Capture capture;
    std::string error;
    if (!floorbench::load(capturePath, assets, &capture, &error)) {
        std::fprintf(stderr, "purr_floor: %s\n", error.c_str());
        return 1;
    }
    floorbench::Floor floor(capture);
    if (!floor.ok() || !floor.error().empty()) {
        std::fprintf(stderr, "purr_floor: %s\n", floor.error().c_str());
        if (!floor.ok()) return 1;
    }
    using Clock = std::chrono::steady_clock;
    double medianMs = 0, medianEngineMs = 0, topMs = 0, topEngineMs = 0;
    int topFrames = 0;
    for (const floorbench::Frame& f : capture.frames) {
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) {
            const auto t0 = Clock::now();
            floor.draw(f);
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        const double ms = times[times.size() / 2];
        if (f.set == "median") {
            medianMs = ms;
            medianEngineMs = f.drawUs / 1000;
        } else {
            topMs += ms;
            topEngineMs += f.drawUs / 1000;
            ++topFrames;
        }
        if (!shotFile.empty() && f.number == shotFrame && IMG_SavePNG(floor.surface(), shotFile.c_str()) != 0)
            std::fprintf(stderr, "purr_floor: %s: %s\n", shotFile.c_str(), IMG_GetError());
    }
    std::printf("floor: median frame %.3f ms (the engine in the run: %.3f ms)", medianMs, medianEngineMs);
    if (topFrames)
        std::printf("; slowest 1 %% (%d frames) %.3f ms a frame (the engine in the run: %.3f ms)", topFrames,
                    topMs / topFrames, topEngineMs / topFrames);
    std::printf("\n");
    return 0;
}
