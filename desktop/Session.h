// One run of the desktop executable: checks the command line's files, sets up the
// clock, files, settings store, platform, audio and the desktop host, launches the
// game (AppDelegate) and runs frames until the game exits or --frames is reached,
// with the script, the recorder and the desktop host ticking before every frame.
//
// Determinism: a headless, scripted or recorded run steps every frame by the frame
// interval (the window too, paced by real time) and its wall clock follows the
// frames (--clock, else the time at start, plus frames x 1/60 s), so the same
// options, script and player data give the same run every time.
#pragma once

#include <string>

#include "desktop/CommandLine.h"

// The exit status (see usageText): 0, 1, 2 or 3.
int runSession(Options options);

// <folder of the running executable>/assets; for a build without assets of its own
// (build-asan), the packaged assets it was configured with (build/assets).
std::string defaultAssetsDir();
