// levels: converts the level files "map_<n>.xml" into Tiled maps "map_<n>.tmx" and
// back, so that levels are edited in Tiled and shipped as level files. See usage().
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/levels/Convert.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
        "usage: levels export [--assets DIR] [--force] LEVELS MAPDIR [LEVEL ...]\n"
        "       levels import [--sort] MAPS LEVELDIR [LEVEL ...]\n"
        "\n"
        "export: the level files map_N.xml of the folder LEVELS (levels 1 to 30 unless some are\n"
        "named), or the one file LEVELS, become Tiled maps MAPDIR/map_N.tmx, beside the tilesets\n"
        "sprites.tsx and track.tsx and their pictures in MAPDIR/pictures (cut from the packaged\n"
        "assets). A map is the 540 x 1920 chunk: the layer \"objects\" holds one tile object per\n"
        "placement, in list order, centred on its x and y; \"track\" and \"background\" show the\n"
        "walls, the chunk's frame, the cat's columns and the grove, and are locked.\n"
        "  --assets DIR  the packaged asset tree (default build/assets)\n"
        "  --force       replace maps that hold other placements than their level files\n"
        "\n"
        "import: the Tiled maps map_N.tmx of the folder MAPS (every one there unless some are\n"
        "named), or the one file MAPS, become level files LEVELDIR/map_N.xml. Nothing is written\n"
        "unless every map converts; each fault is one line naming the file, line and object. A\n"
        "map whose objects are out of the game's order (each lower in the chunk than the one\n"
        "after it) is such a fault, unless --sort is given.\n"
        "  --sort        list the placements from the bottom of the chunk upward (by y, the\n"
        "                layer's order kept among equal y), as the game admits them\n"
        "\n"
        "Exit status: 0 converted, 1 a level or map could not be converted, 2 bad usage.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        usage(stdout);
        return 0;
    }
    if (argc < 2 || (std::string(argv[1]) != "export" && std::string(argv[1]) != "import")) {
        usage(stderr);
        return 2;
    }
    const bool toMaps = std::string(argv[1]) == "export";
    levels::ExportOptions ex;
    levels::ImportOptions im;
    std::string paths[2];
    int pathCount = 0;
    std::vector<int> numbers;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (toMaps && arg == "--assets" && i + 1 < argc) {
            ex.assetDir = argv[++i];
        } else if (toMaps && arg == "--force") {
            ex.force = true;
        } else if (!toMaps && arg == "--sort") {
            im.sort = true;
        } else if (!arg.empty() && arg[0] != '-' && pathCount < 2) {
            paths[pathCount++] = arg;
        } else if (!arg.empty() && arg[0] != '-' && std::atoi(arg.c_str()) > 0 &&
                   std::to_string(std::atoi(arg.c_str())) == arg) {
            numbers.push_back(std::atoi(arg.c_str()));
        } else {
            std::fprintf(stderr, "levels: unknown or incomplete option \"%s\" (see --help)\n", arg.c_str());
            return 2;
        }
    }
    if (pathCount < 2) {
        usage(stderr);
        return 2;
    }

    levels::Report report;
    if (toMaps) {
        ex.input = paths[0];
        ex.outDir = paths[1];
        ex.numbers = numbers;
        report = levels::exportLevels(ex);
    } else {
        im.input = paths[0];
        im.outDir = paths[1];
        im.numbers = numbers;
        report = levels::importMaps(im);
    }
    for (const std::string& line : report.done) std::printf("%s\n", line.c_str());
    for (const std::string& line : report.notes) std::fprintf(stderr, "levels: note: %s\n", line.c_str());
    for (const std::string& line : report.problems) std::fprintf(stderr, "levels: %s\n", line.c_str());
    return report.ok() ? 0 : 1;
}
