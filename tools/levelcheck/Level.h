// Level files "map_%d.xml" as the level tools see them: the placements with the line
// they came from (read by the game's own level reader) and the rules every shipped
// file keeps. The run's numbers and the sprite types come from game/rules, as the
// game's actors take them.
#pragma once

#include <string>
#include <vector>

#include "game/rules/CatModel.h"
#include "game/rules/LevelFile.h"
#include "game/rules/RunRules.h"
#include "game/rules/SpriteTypes.h"

namespace levelcheck {

using namespace rules;   // the run's rules: the checker simulates exactly what the game does

struct Level {
    int number = 0;
    std::string file;  // the path it was read from
    std::vector<Placement> placements;
};

// Reads one level file. A missing or broken file, a placement the game leaves out and
// a placement without "id" or "name" add one line each to problems (file and line
// named); the placements the game places are kept. Returns false if the file itself
// failed.
bool readLevel(const std::string& path, int number, Level* level, std::vector<std::string>* problems);

// Reads "map_1.xml" … "map_<count>.xml" from dir into levels (index i = level i + 1).
// Returns false if any file failed or any rule below is broken; problems says where.
bool readLevels(const std::string& dir, int count, std::vector<Level>* levels, std::vector<std::string>* problems);

// The rules of a shipped level: placements listed from the bottom of the chunk upward
// (y never increasing) and every body inside the 540 × 1920 chunk. One line per
// broken rule.
std::vector<std::string> checkRules(const Level& level);

}  // namespace levelcheck
