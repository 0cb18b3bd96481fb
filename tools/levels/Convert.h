// The two conversions of the tool `levels`, level files to Tiled maps and back, as
// functions that the tool's main and the tests share.
//
// Export writes, into the map folder: "map_<n>.tmx" per level, the tilesets
// "sprites.tsx" and "track.tsx", and their pictures (tools/levels/TilePictures.h). A
// map already there that holds other placements than its level file (a designer's
// edits not imported yet) is not replaced unless forced.
//
// Import reads every map first and writes level files only when all of them convert:
// a map that can't be converted leaves every level file as it was. A level file is
// replaced whole (written beside and renamed), and only when its text changes.
#pragma once

#include <string>
#include <vector>

namespace levels {

struct Report {
    std::vector<std::string> done;      // one line per file written or left as it was
    std::vector<std::string> notes;     // converted, but worth a look
    std::vector<std::string> problems;  // what could not be converted or written
    bool ok() const { return problems.empty(); }
};

struct ExportOptions {
    std::string input;                   // a folder of level files, or one level file "map_<n>.xml"
    std::string outDir;                  // the map folder
    std::string assetDir = "build/assets";
    std::vector<int> numbers;            // levels of a folder; none: 1 … 30
    bool force = false;                  // replace maps that hold other placements
};
Report exportLevels(const ExportOptions& options);

struct ImportOptions {
    std::string input;                   // a folder of maps, or one map "map_<n>.tmx"
    std::string outDir;                  // the level folder
    std::vector<int> numbers;            // maps of a folder; none: every "map_<n>.tmx" in it
    bool sort = false;                   // list the placements from the bottom of the chunk upward
};
Report importMaps(const ImportOptions& options);

}  // namespace levels
