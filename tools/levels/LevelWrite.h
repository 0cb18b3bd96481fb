// The level file side of the level tools: a level as they carry it between its two
// forms (a level file "map_<n>.xml" and a Tiled map "map_<n>.tmx"), and the text of a
// level file, written the way the shipped files are written.
//
// The game reads level files with the one reader in game/rules/LevelFile.h; the text
// written here reads back through it to the same placements, to the bit: positions
// are written as the shortest decimal that reads back to the same 32-bit float.
#pragma once

#include <string>
#include <vector>

#include "game/rules/LevelFile.h"

namespace levels {

struct LevelData {
    std::string comment;                       // what the level is about ("Level 7: 180-wide blocks on the walls"), or ""
    std::vector<rules::Placement> placements;  // in list order: the order the game admits them in
};

// The note every level file carries after its own comment.
extern const char* const kFormatNote;

// The text of a level file: the XML declaration, the level's comment (when it has one),
// the format note, then <map> with one <object id name type x y/> per placement.
std::string levelFileText(const LevelData& level);

// The level's own comment: the text of the first comment before the root element that is
// not the format note, trimmed; "" when there is none (or the text is no XML).
std::string levelComment(const std::string& text);

// The shortest decimal text that reads back (as a double, narrowed) to exactly v:
// "85.5", "1700", "0.1".
std::string shortest(float v);
// The same for a double ("12.5"), for the map's own numbers.
std::string shortest(double v);
// How many significant digits shortest(v) has ("85.5": 3, "1234.5678": 8).
int significantDigits(float v);

// Text as an XML attribute value: & < > " ' and control characters as references.
std::string attributeText(const std::string& text);

}  // namespace levels
