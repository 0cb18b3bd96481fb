// The level files: the format as read, broken files and placements, the level table
// and its lookup, and the 30 shipped levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "game/app/UIUtils.h"
#include "game/state/DataManager.h"
#include "tests/support/GameFixture.h"

namespace {

// Feeds level XML to UIUtils::getMapData and checks the placements and log lines that come out.
// read() puts a single file in a new asset root, so most tests are a text and its expected result;
// the table tests go through DataManager, where loadMapData() has to run before
// getMapDataByMapId() finds anything. A bad placement costs only itself, while a bad file gives an
// empty level that keeps its id, and both are logged by file name.
class LevelLoadingTest : public GameTest {
protected:
    // One level file in a fresh asset root.
    MapData read(const std::string& xml, int n = 7) {
        useAssetFiles({{"map/map_" + std::to_string(n) + ".xml", xml}});
        // Cleared between setting up the assets and parsing, so the log counts in a test cover the
        // parse alone.
        clearLog();
        return UIUtils::getMapData(n);
    }
};

TEST_F(LevelLoadingTest, PlacementsAreReadInDocumentOrderWithTheirFiveAttributes) {
    MapData level = read(R"(<?xml version="1.0" encoding="UTF-8"?>
<map>
  <!-- listed from the bottom up, but any order is kept -->
  <object id="1" name="coin" type="4" x="160" y="1700"/>
  <item y="960.5" x="12.5" type="11" name="wide block" id="2" colour="red"/>
  <object id="3" name="pear" type="2" x="490" y="1800"><nested id="9" type="0" x="1" y="1"/></object>
  text between
</map>)");
    // The id is the number passed to getMapData; nothing in the XML holds it.
    EXPECT_EQ(level.id, 7);
    // Direct child elements count whatever their tag, here both object and item. The comment, the
    // loose text and the nested element do not.
    ASSERT_EQ(level.placements.size(), 3u);
    const ObjectPosData& a = level.placements[0];
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(a.name, "coin");
    EXPECT_EQ(a.type, 4);
    EXPECT_EQ(a.x, 160.0f);
    EXPECT_EQ(a.y, 1700.0f);
    const ObjectPosData& b = level.placements[1];   // attributes in another order, one unknown
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(b.name, "wide block");
    EXPECT_EQ(b.type, 11);
    EXPECT_EQ(b.x, 12.5f);
    EXPECT_EQ(b.y, 960.5f);
    // The half has to survive: a y cut to the integer 960 would give 960 here.
    EXPECT_EQ(1920 - b.y, 959.5f);
    EXPECT_EQ(level.placements[2].type, 2);          // its nested element is no placement
    // The unknown attribute, the text and the nested element are passed over without a warning.
    EXPECT_TRUE(logLines().empty());
}

TEST_F(LevelLoadingTest, BrokenFilesGiveAnEmptyLevelAndOneLineNamingTheFile) {
    // Nested far deeper than any level: a recursive XML reader would run out of stack.
    std::string deep;
    for (int n = 0; n < 100000; ++n) deep += "<a>";
    struct Case {
        const char* what;
        const char* xml;        // nullptr: no file
        const char* line;       // expected in the one log line, with the file name
    } cases[] = {
        {"missing", nullptr, "no asset \"map_7.xml\""},
        {"a folder in its place", nullptr, "asset \"map_7.xml\" is a folder ("},
        {"empty", "", "\"map_7.xml\" is not well-formed"},
        {"no root element", "<!-- nothing -->", "\"map_7.xml\" is not well-formed"},
        {"mismatched end tag", "<map><o type=\"4\" x=\"1\" y=\"2\"></p></map>", "\"map_7.xml\" is not well-formed"},
        {"unclosed root", "<map><object type=\"4\" x=\"1\" y=\"2\"/>", "\"map_7.xml\" is not well-formed"},
        {"not XML", "\x89PNG\r\n\x1a\n", "\"map_7.xml\" is not well-formed"},
        {"nested 100000 deep", deep.c_str(), "\"map_7.xml\" is nested deeper than 64 elements"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> files;
        if (c.xml) files["map/map_7.xml"] = c.xml;
        const std::string root = useAssetFiles(files);
        if (std::string(c.what) == "a folder in its place") std::filesystem::create_directories(root + "/map/map_7.xml");
        clearLog();
        MapData level = UIUtils::getMapData(7);
        EXPECT_EQ(level.id, 7) << c.what;
        EXPECT_TRUE(level.placements.empty()) << c.what;
        EXPECT_EQ(logLines().size(), 1u) << c.what;
        EXPECT_EQ(logCount(c.line), 1) << c.what;
    }
}

TEST_F(LevelLoadingTest, AnEmptyRootIsALevelWithNoPlacementsAndNoFault) {
    EXPECT_TRUE(read("<map/>").placements.empty());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(LevelLoadingTest, APlacementWithoutTypeOrPositionOrOutsideTheChunkIsLeftOutAndNamed) {
    MapData level = read(R"(<map>
<o type="4" x="100" y="1800"/>
<o x="100" y="1700"/>
<o type="7" y="1600"/>
<o type="5" x="100"/>
<o type="abc" x="100" y="1500"/>
<o type="6" x="1e300" y="1400"/>
<o type="8" x="nan" y="1300"/>
<o type="9" x="60" y="1200"/>
<o type="13" x="60" y="1100"/>
<o type="-1" x="60" y="1000"/>
<o type="4" x="-0.5" y="900"/>
<o type="4" x="100" y="-3e38"/>
<o type="5" x="540" y="0"/>
</map>)");
    ASSERT_EQ(level.placements.size(), 3u);
    EXPECT_EQ(level.placements[0].type, 4);
    EXPECT_EQ(level.placements[1].type, 9);
    EXPECT_EQ(level.placements[2].x, 540.0f);   // the chunk's edges are inside it
    // Without "id" and "name": the defaults.
    EXPECT_EQ(level.placements[1].id, 0);
    EXPECT_EQ(level.placements[1].name, "");
    EXPECT_EQ(logLines().size(), 10u);
    EXPECT_EQ(logCount("\"map_7.xml\": placement 2 (line 3) has no readable \"type\""), 1);
    EXPECT_EQ(logCount("placement 3 (line 4) has no readable \"x\""), 1);
    EXPECT_EQ(logCount("placement 4 (line 5) has no readable \"y\""), 1);
    EXPECT_EQ(logCount("placement 5 (line 6) has no readable \"type\""), 1);
    EXPECT_EQ(logCount("placement 6 (line 7) has no readable \"x\""), 1);
    EXPECT_EQ(logCount("placement 7 (line 8) has no readable \"x\""), 1);
    // A type without a body or a picture would be an invisible object that kills.
    EXPECT_EQ(logCount("placement 9 (line 10) has type 13, which is no sprite type (0 to 12); left out"), 1);
    EXPECT_EQ(logCount("placement 10 (line 11) has type -1, which is no sprite type"), 1);
    // Far above the chunk an object would never reach the collision band, and the
    // registry, which admits in list order, would hold back every object after it.
    EXPECT_EQ(logCount("placement 11 (line 12) has its centre at x -0.5 y 900, outside the 540 × 1920 chunk"), 1);
    EXPECT_EQ(logCount("placement 12 (line 13) has its centre at x 100 y -3e+38, outside"), 1);
}

// A level holds no more placements than a chunk can show side by side: a file of a
// hundred thousand gives the first 340 and one line, and its bad placements are told
// one by one for the first few only.
TEST_F(LevelLoadingTest, AFloodOfPlacementsIsCutToWhatAChunkCanShowInTwoLines) {
    std::string xml = "<?xml version=\"1.0\"?>\n<map>\n";
    for (int i = 0; i < 100000; ++i) {
        const bool bad = i < 25;   // the first 25 have no sprite type
        xml += "<o id=\"" + std::to_string(i + 1) + "\" type=\"" + (bad ? "99" : "4") + "\" x=\"100\" y=\"" +
               std::to_string(1900 - i % 1900) + "\"/>\n";
    }
    xml += "</map>\n";
    MapData level = read(xml);
    ASSERT_EQ(level.placements.size(), 340u - 25u);
    EXPECT_EQ(level.placements.front().id, 26);
    EXPECT_EQ(level.placements.back().id, 340);
    ASSERT_EQ(logLines().size(), 12u) << logLines().back();
    EXPECT_EQ(logCount("placement 10 (line 12) has type 99, which is no sprite type"), 1);
    EXPECT_EQ(logCount("\"map_7.xml\": 15 more placements left out, the first at line 13"), 1);
    EXPECT_EQ(logCount("\"map_7.xml\": placements 341 to 100000 (from line 343) left out: a level holds at most "
                       "340 placements, more than a chunk can show side by side"),
              1);
}

TEST_F(LevelLoadingTest, AFileCutShortNamesARealLine) {
    // TinyXML keeps no position for a document that ends before its root element.
    const struct {
        const char* xml;
        const char* where;
    } cases[] = {
        {"", "(Error document empty at the end of the file, line 1)"},
        {"\n\n", "(Error document empty at the end of the file, line 3)"},
        {"<map>\n<o type=\"4\" x=\"1\" y=\"2\"/>\n<o ty", "(Error reading Attributes, line 3, column 4)"},
    };
    for (const auto& c : cases) {
        read(c.xml);
        ASSERT_EQ(logLines().size(), 1u);
        EXPECT_EQ(logCount(c.where), 1) << logLines().front();
    }
}

TEST_F(LevelLoadingTest, TheTableHoldsThirtyLevelsAndLooksUpOnlyValidIds) {
    std::map<std::string, std::string> files;
    for (int n = 1; n <= 30; ++n) {
        if (n == 12) continue;   // one level missing
        // Id and y both depend on n, so a level stored in the wrong slot would show up in the
        // lookups.
        files["map/map_" + std::to_string(n) + ".xml"] =
            "<map><o id=\"" + std::to_string(n) + "\" type=\"4\" x=\"50\" y=\"" + std::to_string(n * 10) + "\"/></map>";
    }
    files["map/map_31.xml"] = "<map><o type=\"4\" x=\"50\" y=\"5\"/></map>";   // never read
    useAssetFiles(files);
    DataManager* data = DataManager::getInstance();
    EXPECT_TRUE(data->getMapDataByMapId(1).placements.empty());   // before loading

    clearLog();
    data->loadMapData();
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logCount("no asset \"map_12.xml\""), 1);
    // Both ends of the table and both neighbours of the missing level 12, whose gap must not shift
    // the later ones.
    for (int n : {1, 2, 11, 13, 30}) {
        MapData level = data->getMapDataByMapId(n);
        EXPECT_EQ(level.id, n);
        ASSERT_EQ(level.placements.size(), 1u) << "level " << n;
        EXPECT_EQ(level.placements[0].id, n);
        EXPECT_EQ(level.placements[0].y, n * 10.0f);
    }
    EXPECT_TRUE(data->getMapDataByMapId(12).placements.empty());
    for (int n : {0, 31, -1, 1000}) EXPECT_TRUE(data->getMapDataByMapId(n).placements.empty()) << n;

    std::vector<MapData> all = UIUtils::getAllMapData();
    ASSERT_EQ(all.size(), 30u);
    // The missing level still takes its place as an empty entry, all[11] with id 12, so the index
    // stays id - 1.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(all[i].id, i + 1);
}

TEST_F(LevelLoadingTest, TheShippedLevelsAllReadCleanly) {
    // Only the first level is looked for. If it is there and another is missing, the test fails on
    // the log line instead of being skipped.
    if (!std::filesystem::exists(std::string(PURR_TEST_ASSETS) + "/map/map_1.xml")) {
        GTEST_SKIP() << "no packaged level files under " << PURR_TEST_ASSETS;
    }
    clearLog();
    DataManager* data = DataManager::getInstance();
    data->loadMapData();
    // front() is evaluated only when the check fails, and then the log has a line to show.
    EXPECT_TRUE(logLines().empty()) << logLines().front();
    for (int n = 1; n <= 30; ++n) {
        MapData level = data->getMapDataByMapId(n);
        EXPECT_EQ(level.id, n);
        EXPECT_FALSE(level.placements.empty()) << "level " << n;
        for (const ObjectPosData& p : level.placements) {
            EXPECT_TRUE(p.type >= 0 && p.type <= 12) << "level " << n << " placement " << p.id;
        }
    }
}

}  // namespace
