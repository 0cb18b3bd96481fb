// The one reader of the level files "map_%d.xml", for the game, the level checker and
// the level tools.
//
// A level file is an XML document: a root element (any name) holding one element (any
// name) per object placement, in document order, with the attributes "id", "name",
// "type", "x" and "y" (x: the object's centre from the track's left edge; y: its
// centre downward from the chunk's top edge). Deeper elements, text, comments and
// other attributes are ignored. "id" and "type" are read as integers, "x" and "y" as
// doubles narrowed to 32-bit floats.
//
// Broken input never stops the reader:
// - a document that is not well-formed XML (no root element), or one nested deeper
//   than 64 elements (which would run TinyXML's recursive reader out of stack), is no
//   level: no placements;
// - a placement without "id" gets id 0, one without "name" the name "";
// - a placement without a readable "type", "x" or "y" (absent, not a number, a position
//   that is not a finite 32-bit float), whose type is no sprite type (0 to 12), or
//   whose centre lies outside the 540 × 1920 chunk, is left out: it can't be placed
//   fairly, a made-up type would be an invisible object that kills, and an object far
//   above the chunk would never be admitted to the collision test, nor would anything
//   listed after it;
// - only the first maxPlacements() elements of the root are read (see there): the text
//   after them is never parsed, so a file of a million placements costs no more than
//   one scan of its bytes.
// What went wrong is told with the line it is on.
#pragma once

#include <string>
#include <vector>

namespace rules {

struct Placement {
    int id = 0;
    std::string name;
    int type = 0;
    float x = 0;
    float y = 0;
    int line = 0;          // the element's line in its file (0 when read without lines)
    int index = 0;         // the element's place among the root's elements, from 1
    bool hasId = true;     // false: "id" was missing or unreadable (id 0)
    bool hasName = true;   // false: "name" was missing ("")
};

struct LeftOut {
    int index = 0;         // the element's place among the root's elements, from 1
    int line = 0;
    std::string why;       // 'no readable "type"', 'type 13, which is no sprite type (0 to 12)'
};

// The elements beyond maxPlacements(): all left out, told in one line.
struct Clipped {
    int first = 0;         // the first one's place among the root's elements (maxPlacements() + 1); 0: none
    int line = 0;          // its line
    int count = 0;         // how many were left out
};

struct LevelText {
    enum class Status { Level, NotXml, TooDeep };
    Status status = Status::Level;
    std::string error;     // NotXml: what TinyXML says, with the line ("Error reading end tag, line 5, column 3")
    int errorLine = 0;     // NotXml, TooDeep: the line
    std::vector<Placement> placements;  // in document order
    std::vector<LeftOut> leftOut;
    Clipped clipped;
};

constexpr int kMaxLevelDepth = 64;   // elements; a level uses 2

// The most placements a level holds: more than a chunk can show side by side. Every
// centre lies inside the 540 × 1920 chunk and every body is at least 59 wide (the
// fruit of type 4) and 58 high (the narrow blocks), so each object covers a 59 × 58
// box centred on it, inside the 599 × 1978 area the centres' boxes can reach. At most
// 10 × 34 = 340 such boxes fit without overlapping; a level with more has objects
// lying on others, hidden from the player. (The shipped levels hold up to 20.)
int maxPlacements();
// "placement 341 (line 343)", "placements 341 to 100000 (from line 343)"
std::string describeClipped(const Clipped& clipped);

// Reads the text of one level file. With `withLines` every placement carries its line;
// without, only what went wrong does (TinyXML's line count takes a good share of the
// parse, so the game reads without and a file with a fault is read again for its lines).
LevelText parseLevel(const std::string& text, bool withLines);

// "map_<n>.xml"
std::string levelFileName(int number);

}  // namespace rules
