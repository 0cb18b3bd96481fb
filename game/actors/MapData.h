// A level record read from "map_%d.xml", and one object placement in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ObjectPosData {
    std::int32_t id = 0;
    std::string name;
    std::int32_t type = 0;
    float x = 0;      // centre, from the left edge of the 540-wide playfield
    float y = 0;      // centre, downward from the top edge of the 1920-high chunk
};

struct MapData {
    std::int32_t id = 0;
    std::vector<ObjectPosData> placements;
};
