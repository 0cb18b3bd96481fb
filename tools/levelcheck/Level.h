// Levels as the level tools see them: the placements with the line they came from,
// read from a level file "map_%d.xml" (by the game's own level reader) or from a Tiled
// map "map_%d.tmx" (tools/levels), and the rules every shipped file keeps. The run's
// numbers and the sprite types come from game/rules, as the game's actors take them.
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
    std::vector<int> objectIds;  // from a Tiled map: each placement's object id; empty for a level file
    // Where placement i is, for messages: "map_7.xml line 12", "map_7.tmx line 40, object 12".
    std::string where(std::size_t i) const;
};

// A Tiled map, by its name (".tmx"); anything else is read as a level file.
bool isTiledMap(const std::string& path);
// A folder holds Tiled maps when it holds any "map_<n>.tmx"; its levels are then read
// from those, else from its level files.
bool holdsTiledMaps(const std::string& dir);
// Level n of a folder: "dir/map_<n>.tmx" when the folder holds Tiled maps, else "dir/map_<n>.xml".
std::string levelPathIn(const std::string& dir, int number);
// The n of "map_<n>.xml" or "map_<n>.tmx" (any folder), or 0.
int levelNumberOf(const std::string& path);

// Reads one level file or Tiled map. A missing or broken file, a placement the game
// leaves out (or an object of a map that can't be converted) and a placement without
// "id" or "name" add one line each to problems (file and line named); the placements
// the game places are kept. Returns false if the file itself failed.
bool readLevel(const std::string& path, int number, Level* level, std::vector<std::string>* problems);

// Reads levels 1 … count of dir into levels (index i = level i + 1), from its Tiled maps
// or its level files (levelPathIn). Returns false if any file failed or any rule below
// is broken; problems says where.
bool readLevels(const std::string& dir, int count, std::vector<Level>* levels, std::vector<std::string>* problems);

// The rules of a shipped level: placements listed from the bottom of the chunk upward
// (y never increasing) and every body inside the 540 × 1920 chunk. One line per
// broken rule.
std::vector<std::string> checkRules(const Level& level);

}  // namespace levelcheck
