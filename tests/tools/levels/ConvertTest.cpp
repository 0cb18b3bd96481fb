// The level tools without Tiled: level files to maps and back to the bit and the byte,
// the ids, names and fractions a map must keep, every fault of a map named with its
// line and object (and nothing written), the export that keeps a designer's edits,
// and the checker and the previewer reading a map as they read its level file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "tests/support/TestFiles.h"
#include "tests/tools/levels/LevelsFixture.h"
#include "tools/levelcheck/Level.h"
#include "tools/levels/Convert.h"
#include "tools/levels/TiledMap.h"

namespace {

using namespace levels;
using levelstest::difference;
using levelstest::readFile;
using rules::Placement;
namespace fs = std::filesystem;

void writeTilesets(const TempDir& dir) {
    const TileBook book = TileBook::ofBodies();
    dir.write(kSpriteTileset, spriteTilesetText(book));
    dir.write(kTrackTileset, trackTilesetText(book));
}

TEST(LevelsRoundTrip, ShippedLevelsComeBackToTheBitAndTheByte) {
    TempDir dir("levels");
    writeTilesets(dir);
    for (int n = 1; n <= rules::kLevelCount; ++n) {
        SCOPED_TRACE(rules::levelFileName(n));
        const levelstest::Shipped s = levelstest::shipped(n);
        ASSERT_FALSE(s.level.placements.empty());
        EXPECT_FALSE(s.level.comment.empty());
        const std::string map = "map_" + std::to_string(n) + ".tmx";
        dir.write(map, mapText(s.level, TileBook::ofBodies()));

        const MapRead back = readMap(dir / map);
        EXPECT_TRUE(back.readable);
        EXPECT_TRUE(back.errors.empty()) << back.errors.front();
        EXPECT_TRUE(back.notes.empty()) << "shipped levels are listed from the bottom up: " << back.notes.front();
        EXPECT_EQ(difference(back.level.placements, s.level.placements), "");
        EXPECT_EQ(back.level.comment, s.level.comment);
        for (std::size_t i = 0; i < back.objectIds.size(); ++i) {
            EXPECT_EQ(back.objectIds[i], s.level.placements[i].id) << "a shipped id is its object's id";
        }
        EXPECT_EQ(levelFileText(back.level), s.text) << "an untouched map gives back the file byte for byte";
    }
}

TEST(LevelsRoundTrip, KeepsFractionsIdsAndNamesOfEveryKind) {
    struct Case {
        const char* what;
        Placement p;
        bool ownId;   // the object's id is the placement's; otherwise the property holds it
    };
    const std::vector<Case> cases = {
        {"a half", {1, "coin", 4, 12.5f, 960.5f}, true},
        {"tenths, not exact in binary", {2, "c", 5, 0.1f, 1919.9f}, true},
        {"thirds", {3, "", 6, 1.0f / 3, 2000.0f / 3}, true},
        {"one float step above 270", {4, "b", 7, std::nextafter(270.0f, 600.0f), 0.001f}, true},
        {"the chunk's top-left corner", {5, "corner", 8, 0, 0}, true},
        {"the chunk's bottom-right corner", {6, "corner", 9, 540, 1920}, true},
        {"markup and more in a name", {7, "a&b <c> \"d\" 'e' Münze", 10, 100, 100}, true},
        {"a line break and a tab in a name", {8, "two\nlines\tand", 11, 200, 200}, true},
        {"id 0", {0, "zero", 12, 300, 300}, false},
        {"a negative id", {-3, "minus", 0, 310, 310}, false},
        {"a repeated id", {9, "first", 1, 320, 320}, false},
        {"the same id again", {9, "second", 2, 330, 330}, false},
        {"an id too large to be an object's", {2000000, "big", 3, 340, 340}, false},
    };
    LevelData level;
    level.comment = "Level 99: a test & <more> -- with dashes";
    for (const Case& c : cases) level.placements.push_back(c.p);

    TempDir dir("levels");
    writeTilesets(dir);
    dir.write("map_99.tmx", mapText(level, TileBook::ofBodies()));
    const MapRead back = readMap(dir / "map_99.tmx");
    EXPECT_TRUE(back.errors.empty()) << back.errors.front();
    EXPECT_EQ(difference(back.level.placements, level.placements), "") << "through the map";
    EXPECT_EQ(back.level.comment, level.comment);

    std::set<int> objectIds(back.objectIds.begin(), back.objectIds.end());
    EXPECT_EQ(objectIds.size(), cases.size()) << "every object has an id of its own";
    for (std::size_t i = 0; i < cases.size() && i < back.objectIds.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        if (cases[i].ownId) EXPECT_EQ(back.objectIds[i], cases[i].p.id);
        else EXPECT_GT(back.objectIds[i], 8) << "a free id, after the ids the level keeps";
    }

    // And on into a level file, read by the game's reader.
    const std::string text = levelFileText(back.level);
    const rules::LevelText game = rules::parseLevel(text, false);
    EXPECT_EQ(difference(game.placements, level.placements), "") << "through the level file";
    EXPECT_NE(text.find("<!-- Level 99: a test & <more> - - with dashes -->"), std::string::npos)
        << "a comment can't hold two dashes in a row";
    EXPECT_EQ(levelComment(text), "Level 99: a test & <more> - - with dashes");
}

// A good map of three placements, and a fault put into it at a time.
TEST(LevelsImport, NamesEveryFaultOfAMapAndWritesNothing) {
    LevelData good;
    good.placements = {{1, "coin", 4, 105, 1600}, {2, "block", 7, 108, 1200}, {3, "harm", 0, 400, 800}};
    const std::string base = mapText(good, TileBook::ofBodies());
    const std::string coin = "<object id=\"1\" name=\"coin\" type=\"4\" gid=\"5\" x=\"105\" y=\"1600\" width=\"59\" "
                             "height=\"84\"/>";
    ASSERT_NE(base.find(coin), std::string::npos);

    struct Case {
        const char* what;
        std::string from, to;   // the fault: the first `from` of the good map becomes `to`
        const char* expected;   // a piece of the line that names it
        int kept;               // placements still read (-1: the map is not read at all)
        int lines = 1;          // fault lines
    };
    const std::vector<Case> cases = {
        {"an unknown type", "type=\"4\"", "type=\"13\"", "object 1: has the type \"13\", which is no sprite type (0 to 12)", 2},
        {"a type by name", "type=\"4\"", "type=\"coin\"", "object 1: has the type \"coin\", which is no sprite type", 2},
        {"a type its picture contradicts", "type=\"4\"", "type=\"7\"",
         "object 1: has the type 7 but shows pictures/dj4.png, the picture of type 4", 2},
        {"a rectangle", coin, "<object id=\"1\" name=\"coin\" type=\"4\" x=\"75\" y=\"1558\" width=\"59\" height=\"84\"/>",
         "object 1: is a rectangle, not a picture of the tileset \"sprites\"", 2},
        {"the wall's picture", "type=\"4\" gid=\"5\"", "gid=\"14\"",
         "object 1: shows pictures/m1.png, which is no sprite: its tile has no type", 2},
        {"a centre left of the chunk", "x=\"105\"", "x=\"-10\"",
         "object 1: lies outside the 540 × 1920 chunk (its centre at x -10 y 1600)", 2},
        {"a centre below the chunk", "y=\"1600\"", "y=\"1920.5\"", "(its centre at x 105 y 1920.5)", 2},
        {"a position that is no number", "x=\"105\"", "x=\"abc\"", "object 1: has the x \"abc\", which is not a number", 2},
        {"a level id that is no number", "height=\"84\"/>",
         "height=\"84\">\n   <properties>\n    <property name=\"level id\" value=\"seven\"/>\n   </properties>\n  </object>",
         "object 1: has the property \"level id\" \"seven\", which is no whole number", 2},
        {"a flipped picture", "gid=\"5\"", "gid=\"2147483653\"", "object 1: is flipped", 2},
        {"a turned picture", "height=\"84\"/>", "height=\"84\" rotation=\"90\"/>", "object 1: is turned by 90 degrees", 2},
        {"a hidden object", "height=\"84\"/>", "height=\"84\" visible=\"0\"/>", "object 1: is hidden", 2},
        {"a resized picture", "width=\"59\"", "width=\"100\"",
         "object 1: is drawn 100 × 84, but its picture is 59 × 84", 2},
        {"a template instance", "<object id=\"1\"", "<object id=\"1\" template=\"coin.tx\"",
         "object 1: is an instance of the template coin.tx", 2},
        {"a tile of no tileset", "gid=\"5\"", "gid=\"99\"", "object 1: shows the tile gid 99, which no tileset", 2},
        {"objects in a layer of their own", "</map>",
         "<objectgroup id=\"9\" name=\"extra\">\n  <object id=\"50\" gid=\"5\" x=\"100\" y=\"100\"/>\n </objectgroup>\n</map>",
         "the layer \"extra\" holds 1 object, and only the layer \"objects\" is the level's", 3},
        {"the level's layer renamed", "name=\"objects\"", "name=\"level\"", "no object layer \"objects\"", 0, 2},
        {"a map of another size", "width=\"45\"", "width=\"50\"", "the map is 600 × 1920; a chunk is 540 × 1920", 3},
        {"a tileset that is gone", "source=\"sprites.tsx\"", "source=\"gone.tsx\"",
         "the tileset gone.tsx: cannot read the file", 0},
        {"a file cut short", "</map>", "", "not well-formed XML", -1},
        {"no map", base, "<?xml version=\"1.0\"?>\n<tileset name=\"sprites\"/>\n", "no Tiled map (the root element is <tileset>", -1},
    };

    TempDir levelsDir("levels-out");
    const std::string sentinel = "<map>\n  <object id=\"1\" name=\"kept\" type=\"4\" x=\"105\" y=\"900\"/>\n</map>\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("levels");
        writeTilesets(dir);
        std::string text = base;
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        dir.write("map_3.tmx", text);

        const MapRead read = readMap(dir / "map_3.tmx");
        EXPECT_EQ(read.readable, c.kept >= 0);
        EXPECT_EQ(static_cast<int>(read.level.placements.size()), std::max(c.kept, 0));
        ASSERT_EQ(static_cast<int>(read.errors.size()), c.lines) << (read.errors.empty() ? "" : read.errors.front());
        bool named = false;
        for (const std::string& e : read.errors) named |= e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(named) << read.errors.front();
        if (c.kept >= 0 && c.lines == 1) {
            // The line the fault is on (the object's own line for an object's fault).
            const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
            const std::string where = "map_3.tmx line " + std::to_string(line) + ": ";
            EXPECT_EQ(read.errors.front().rfind(where, 0), 0u) << read.errors.front() << " (expected " << where << ")";
        }

        levelsDir.write("map_3.xml", sentinel);
        const Report report = importMaps({dir / "map_3.tmx", levelsDir.path(), {}, false});
        EXPECT_FALSE(report.ok());
        EXPECT_EQ(report.problems.back(), "no level file was written");
        EXPECT_EQ(readFile(levelsDir / "map_3.xml"), sentinel);
    }
}

// A map holds no more objects than a level does (more than a chunk can show side by
// side): the import names the first one beyond and writes nothing.
TEST(LevelsImport, RefusesMoreObjectsThanALevelHolds) {
    LevelData crowded;
    for (int i = 1; i <= 341; ++i) crowded.placements.push_back({i, "coin", 4, 105, 1800.0f - static_cast<float>(i)});
    TempDir dir("levels"), levelsDir("levels-out");
    writeTilesets(dir);
    dir.write("map_3.tmx", mapText(crowded, TileBook::ofBodies()));
    const MapRead read = readMap(dir / "map_3.tmx");
    EXPECT_EQ(read.level.placements.size(), 340u);
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_NE(read.errors[0].find("map_3.tmx line 360: object 341: a level holds at most 340 placements"),
              std::string::npos)
        << read.errors[0];
    const Report report = importMaps({dir / "map_3.tmx", levelsDir.path(), {}, false});
    EXPECT_EQ(report.problems.back(), "no level file was written");
    EXPECT_FALSE(fs::exists(levelsDir / "map_3.xml"));
}

TEST(LevelsExport, KeepsADesignersEditsUnlessForcedAndSaysWhatTiledWouldRound) {
    TempDir levelsDir("levels-in"), maps("maps");
    levelsDir.write("map_3.xml",
                    "<map>\n  <object id=\"1\" name=\"coin\" type=\"4\" x=\"105\" y=\"1600\"/>\n"
                    "  <object id=\"2\" name=\"coin\" type=\"5\" x=\"105\" y=\"1234.567\"/>\n</map>\n");
    ExportOptions options{levelsDir / "map_3.xml", maps.path(), PURR_TEST_ASSETS, {}, false};
    Report report = exportLevels(options);
    ASSERT_TRUE(report.ok()) << report.problems.front();
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_NE(report.notes[0].find("map_3.xml line 3: the y 1234.567 has more than the 6 significant digits that "
                                   "Tiled saves: a save in Tiled rounds it to 1234.57"),
              std::string::npos) << report.notes[0];

    // Exported again as it is: nothing is lost, so it is written again.
    EXPECT_TRUE(exportLevels(options).ok());

    // A designer moved the coin and has not imported the map yet.
    std::string edited = readFile(maps / "map_3.tmx");
    edited.replace(edited.find("x=\"105\""), 7, "x=\"200\"");
    maps.write("map_3.tmx", edited);
    report = exportLevels(options);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("holds other placements than"), std::string::npos) << report.problems[0];
    EXPECT_EQ(readFile(maps / "map_3.tmx"), edited);

    options.force = true;
    EXPECT_TRUE(exportLevels(options).ok());
    EXPECT_EQ(readFile(maps / "map_3.tmx").find("x=\"200\""), std::string::npos);

    // Maps and level files never share a folder: one that holds maps is read from its maps.
    options.outDir = levelsDir.path();
    report = exportLevels(options);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("holds level files"), std::string::npos) << report.problems[0];
    EXPECT_FALSE(importMaps({maps / "map_3.tmx", maps.path(), {}, false}).ok());
    EXPECT_FALSE(fs::exists(levelsDir / "map_3.tmx"));
    EXPECT_FALSE(fs::exists(maps / "map_3.xml"));
}

TEST(LevelsTools, CheckerAndPreviewReadAMapAsItsLevelFile) {
    TempDir maps("maps"), scratch("scratch");
    const std::string shippedDir = std::string(PURR_SOURCE_DIR) + "/assets/map";
    const Report report = exportLevels({shippedDir, maps.path(), PURR_TEST_ASSETS, {}, false});
    ASSERT_TRUE(report.ok()) << report.problems.front();
    EXPECT_EQ(report.done.size(), 30u);

    std::vector<levelcheck::Level> fromFiles, fromMaps;
    std::vector<std::string> problems;
    ASSERT_TRUE(levelcheck::readLevels(shippedDir, 30, &fromFiles, &problems));
    ASSERT_TRUE(levelcheck::readLevels(maps.path(), 30, &fromMaps, &problems)) << problems.front();
    for (int n = 0; n < 30; ++n) {
        EXPECT_EQ(fromMaps[n].file, maps / ("map_" + std::to_string(n + 1) + ".tmx"));
        EXPECT_EQ(difference(fromMaps[n].placements, fromFiles[n].placements), "") << "level " << n + 1;
    }

    // The checker's rules name a map's object: two objects of map 7 swapped in the layer.
    std::string text = readFile(maps / "map_7.tmx");
    const std::size_t first = text.find("  <object id=\"1\" ");
    const std::size_t second = text.find("  <object id=\"2\" ");
    const std::size_t end = text.find('\n', second) + 1;
    const std::string line1 = text.substr(first, second - first), line2 = text.substr(second, end - second);
    text.replace(first, end - first, line2 + line1);
    TempDir swapped("swapped");
    writeTilesets(swapped);
    swapped.write("map_7.tmx", text);
    levelcheck::Level level;
    problems.clear();
    ASSERT_TRUE(levelcheck::readLevel(swapped / "map_7.tmx", 7, &level, &problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
    const std::vector<std::string> broken = levelcheck::checkRules(level);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_NE(broken[0].find("map_7.tmx line 24, object 1: placement 2 (y 1570) lies below the one before it"),
              std::string::npos) << broken[0];

    // The previewer draws the map as it draws the level file; the checker takes one map alone.
    using levelstest::quoted;
    ASSERT_EQ(levelstest::run(std::string(PURR_LEVELPREVIEW) + " --assets " + quoted(PURR_TEST_ASSETS) + " --out " +
                                  quoted(scratch / "files") + " " + quoted(shippedDir) + " 7",
                              scratch.path()), 0);
    ASSERT_EQ(levelstest::run(std::string(PURR_LEVELPREVIEW) + " --assets " + quoted(PURR_TEST_ASSETS) + " --out " +
                                  quoted(scratch / "maps") + " " + quoted(maps / "map_7.tmx"),
                              scratch.path()), 0);
    const std::string png = readFile(scratch / "files/map_7.png");
    EXPECT_GT(png.size(), 1000u);
    EXPECT_TRUE(png == readFile(scratch / "maps/map_7.png")) << "the same picture, byte for byte";
    EXPECT_EQ(levelstest::run(std::string(PURR_LEVELCHECK) + " --min-margin 4 " + quoted(maps / "map_7.tmx"),
                              scratch.path()), 0) << readFile(scratch / "out.txt");
}

}  // namespace
