// Level files "map_%d.xml" as the level tools see them: the placements with the
// line they came from, the sprite types' bodies, and the rules every shipped file
// keeps. Reads with TinyXML the way the game does (a root element holding one
// element per placement, attributes "id", "name", "type", "x", "y").
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace levelcheck {

constexpr float kFieldWidth = 540;    // the track from the left edge to the right edge
constexpr float kChunkHeight = 1920;  // one level chunk
constexpr float kWallFace = 48;       // the wall picture's width: objects fixed to a wall start here
constexpr int kLevelCount = 30;

struct Body {
    float width = 0, height = 0;
};

// The body of a sprite type 0 to 12; nothing for any other type.
std::optional<Body> bodyOf(int type);
// True when a contact kills an unprotected cat (0, 7 to 12, and any type that is not
// a pick-up or a fruit, as the collision registry decides).
bool isHarmful(int type);
// A short name for a type: "harm", "banana", "pear", "windmill", "coin", "block".
const char* typeName(int type);

struct Placement {
    int id = 0;
    std::string name;
    int type = 0;
    float x = 0;   // centre, from the left edge of the field
    float y = 0;   // centre, downward from the chunk's top edge
    int line = 0;  // line of the element in its file
};

struct Level {
    int number = 0;
    std::string file;  // the path it was read from
    std::vector<Placement> placements;
};

// Reads one level file. A missing or broken file, or a placement without a readable
// "type", "x" or "y", adds one line each to problems (file and line named); the
// placements that could be read are kept. Returns false if the file itself failed.
bool readLevel(const std::string& path, int number, Level* level, std::vector<std::string>* problems);

// Reads "map_1.xml" … "map_<count>.xml" from dir into levels (index i = level i + 1).
// Returns false if any file failed or any rule below is broken; problems says where.
bool readLevels(const std::string& dir, int count, std::vector<Level>* levels, std::vector<std::string>* problems);

// The rules of a shipped level: placements listed from the bottom of the chunk
// upward (y never increasing), every type 0 to 12, every body inside the 540 × 1920
// chunk. One line per broken rule.
std::vector<std::string> checkRules(const Level& level);

// "map_<n>.xml"
std::string levelFileName(int number);

}  // namespace levelcheck
