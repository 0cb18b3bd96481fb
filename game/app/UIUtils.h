// Static helpers every layer uses: widget lookup in loaded layouts, button wiring,
// dialog pop-in/out, shakes, armatures, particles, JSON lookups, level files.
#pragma once

#include <vector>

#include "game/actors/MapData.h"

class UIUtils {
public:
    // Level files "map_%d.xml" (implemented in game/actors/MapLoader.cpp).
    static MapData getMapData(int n);
    static std::vector<MapData> getAllMapData();   // levels 1..30
};
