// The Tiled side of the level tools: a level as a Tiled map ("map_<n>.tmx", TMX as
// Tiled 1.8 reads and writes it), the two tilesets the maps use, and the reading of a
// map back into placements, also after a designer has edited and saved it in Tiled.
//
// A map is the 540 × 1920 chunk: 45 × 160 cells of 12 (the walls' face at 48 lies on
// the grid), y downward from the chunk's top edge, as in a level file. Its layers, from
// the back:
//   "background"  an image layer: the run's grove behind the whole chunk (locked);
//   "track"       the four wall strips, the chunk's frame and the two columns the cat's
//                 collision rectangle covers on its walls (locked; never read back);
//   "objects"     the level: one tile object per placement, in list order (the layer
//                 draws in that order, as the chunk does).
//
// A placement is a tile object of the tileset "sprites", whose tile t is the picture of
// sprite type t, carries the type t and has the body as its collision shape. The tiles
// are centred on the object (the tileset's object alignment is "center"), so an
// object's x and y are the placement's x and y exactly, and what a designer sees is
// what the game draws: the pictures are drawn at their bodies' size. The object's own
// type is written too; an object a designer drops from the tileset takes its tile's.
// The placement's id is the object's id when it is a unique whole number from 1 to
// kMaxObjectId; any other id (0, negative, repeated) is kept in the property
// "level id", and the object gets a free id. The level's comment is the map's
// property "comment".
//
// Reading a map back never guesses: what can't be converted (an object that is no
// picture of a sprite type, an unknown type, a type its picture contradicts, a centre
// outside the chunk, a turned, flipped, hidden or resized object, a template instance,
// objects in another layer, a map of another size) is one line naming the file, the
// line and the object, and the object is left out.
#pragma once

#include <string>
#include <vector>

#include "tools/levels/LevelWrite.h"

namespace levels {

constexpr const char* kObjectLayer = "objects";
constexpr const char* kTrackLayer = "track";
constexpr const char* kBackgroundLayer = "background";
constexpr const char* kSpriteTileset = "sprites.tsx";
constexpr const char* kTrackTileset = "track.tsx";
constexpr const char* kPictureFolder = "pictures";
constexpr const char* kIdProperty = "level id";
constexpr const char* kCommentProperty = "comment";
constexpr int kGridSize = 12;
constexpr int kSpriteFirstGid = 1;    // the tile of sprite type t is gid 1 + t
constexpr int kTrackFirstGid = 14;    // the wall strip
constexpr int kMaxObjectId = 1000000;

// A picture a map shows: its file, relative to the map's folder, and its size.
struct Picture {
    std::string file;
    int width = 0, height = 0;
};

// The pictures of the tilesets and the background.
struct TileBook {
    Picture sprites[13];    // by sprite type
    Picture wall;           // the wall strip, 48 × 960
    Picture background;     // the grove behind the chunk, 540 × 1920
    // The names the export gives the pictures, each at its body's size (the art is drawn
    // to the bodies), the wall at 48 × 960 and the background at 540 × 1920.
    static TileBook ofBodies();
};

// The text of "sprites.tsx", "track.tsx" and of one level's map.
std::string spriteTilesetText(const TileBook& book);
std::string trackTilesetText(const TileBook& book);
std::string mapText(const LevelData& level, const TileBook& book);

struct MapRead {
    bool readable = false;             // false: no map to read (the file, its XML, not a map)
    LevelData level;                   // the placements that could be converted, in layer order
    std::vector<int> objectIds;        // each placement's object id in the map
    std::vector<std::string> errors;   // one line each: what could not be converted
    std::vector<std::string> notes;    // converted, but out of the game's order: the import refuses them unless sorting
};

// Reads a map file and the tilesets it names (relative to its folder). Lines name the
// file by its base name: "map_7.tmx line 40: object 12: type 13 is no sprite type (0 to 12)".
MapRead readMap(const std::string& path);

}  // namespace levels
