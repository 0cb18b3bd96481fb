// The maps through Tiled itself (Debian's tiled 1.8.2, headless): Tiled reads every
// shipped level's map as we mean it (its JSON export holds our objects, types, ids,
// positions and order, and the tiles centred on the objects), Tiled's renderer draws
// every object where the game draws it, and what Tiled saves, untouched or after a
// designer's edits, converts back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <rapidjson/document.h>
#include <rapidjson/writer.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "game/rules/SpriteTypes.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/levels/LevelsFixture.h"
#include "tools/levelcheck/Level.h"
#include "tools/levels/Convert.h"
#include "tools/levels/TilePictures.h"
#include "tools/levels/TiledMap.h"

namespace {

using namespace levels;
using levelstest::difference;
using levelstest::quoted;
using levelstest::readFile;
using rules::Placement;
namespace fs = std::filesystem;

const std::string kShippedDir = std::string(PURR_SOURCE_DIR) + "/assets/map";

std::string mapFile(int n) { return "map_" + std::to_string(n) + ".tmx"; }

class LevelsTiled : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(levelstest::haveTiled()) << "Tiled is not installed: scripts/setup installs the Debian package tiled";
        const Report r = exportLevels({kShippedDir, maps_.path(), PURR_TEST_ASSETS, {}, false});
        ASSERT_TRUE(r.ok()) << r.problems.front();
    }
    // Runs one of Tiled's programs; a failure shows what it said.
    void tiled(const std::string& args) {
        ASSERT_EQ(levelstest::run(args, scratch_.path()), 0) << args << "\n" << readFile(scratch_ / "out.txt");
    }
    rapidjson::Document json(const std::string& path) {
        rapidjson::Document doc;
        doc.Parse(readFile(path).c_str());
        EXPECT_FALSE(doc.HasParseError()) << path;
        return doc;
    }

    TempDir maps_{"maps"}, scratch_{"scratch"};
};

const rapidjson::Value* layerNamed(const rapidjson::Value& map, const char* name) {
    for (const rapidjson::Value& layer : map["layers"].GetArray()) {
        if (std::string(layer["name"].GetString()) == name) return &layer;
    }
    return nullptr;
}

TEST_F(LevelsTiled, ReadsEveryMapAsWeMeanIt) {
    // The tileset of the sprites: tile t is type t, centred on its objects, its picture
    // beside the maps at the body's size.
    const std::string tsx = scratch_ / "sprites.json";
    tiled("tiled --export-tileset json " + quoted(maps_ / kSpriteTileset) + " " + quoted(tsx));
    const rapidjson::Document sprites = json(tsx);
    ASSERT_TRUE(sprites.IsObject());
    EXPECT_STREQ(sprites["objectalignment"].GetString(), "center");
    std::map<int, std::string> tileType;
    for (const rapidjson::Value& tile : sprites["tiles"].GetArray()) {
        const int id = tile["id"].GetInt();
        tileType[id] = tile["type"].GetString();
        const rules::Body body = *rules::bodyOf(id);
        EXPECT_EQ(tile["imagewidth"].GetInt(), body.width) << "tile " << id;
        EXPECT_EQ(tile["imageheight"].GetInt(), body.height) << "tile " << id;
        EXPECT_TRUE(fs::is_regular_file(fs::path(tsx).parent_path() / tile["image"].GetString()))
            << tile["image"].GetString();
    }
    ASSERT_EQ(tileType.size(), 13u);
    for (const auto& [id, type] : tileType) EXPECT_EQ(type, std::to_string(id));

    for (int n = 1; n <= rules::kLevelCount; ++n) {
        SCOPED_TRACE(mapFile(n));
        const std::string out = scratch_ / ("map_" + std::to_string(n) + ".json");
        tiled("tiled --export-map json " + quoted(maps_ / mapFile(n)) + " " + quoted(out));
        const rapidjson::Document map = json(out);
        ASSERT_TRUE(map.IsObject());

        EXPECT_EQ(map["width"].GetInt() * map["tilewidth"].GetInt(), 540);
        EXPECT_EQ(map["height"].GetInt() * map["tileheight"].GetInt(), 1920);
        std::vector<std::string> names;
        for (const rapidjson::Value& layer : map["layers"].GetArray()) names.push_back(layer["name"].GetString());
        ASSERT_EQ(names, (std::vector<std::string>{"background", "track", "objects"}));
        EXPECT_TRUE((*layerNamed(map, "background"))["locked"].GetBool());
        EXPECT_TRUE((*layerNamed(map, "track"))["locked"].GetBool());
        ASSERT_EQ(map["tilesets"].Size(), 2u);
        EXPECT_EQ(map["tilesets"][0]["firstgid"].GetInt(), kSpriteFirstGid);
        EXPECT_TRUE(fs::equivalent(fs::path(out).parent_path() / map["tilesets"][0]["source"].GetString(),
                                   maps_ / kSpriteTileset));

        // The objects: the level's placements, in order, as Tiled holds them.
        const levelstest::Shipped s = levelstest::shipped(n);
        const rapidjson::Value& objects = (*layerNamed(map, "objects"))["objects"];
        EXPECT_STREQ((*layerNamed(map, "objects"))["draworder"].GetString(), "index");
        ASSERT_EQ(objects.Size(), s.level.placements.size());
        for (rapidjson::SizeType i = 0; i < objects.Size(); ++i) {
            const rapidjson::Value& o = objects[i];
            const Placement& p = s.level.placements[i];
            SCOPED_TRACE("placement " + std::to_string(i + 1));
            EXPECT_EQ(o["id"].GetInt(), p.id);
            EXPECT_EQ(o["name"].GetString(), p.name);
            EXPECT_EQ(o["type"].GetString(), std::to_string(p.type));
            EXPECT_EQ(o["gid"].GetInt(), kSpriteFirstGid + p.type);
            EXPECT_EQ(tileType[o["gid"].GetInt() - kSpriteFirstGid], std::to_string(p.type));
            EXPECT_EQ(o["x"].GetDouble(), static_cast<double>(p.x));
            EXPECT_EQ(o["y"].GetDouble(), static_cast<double>(p.y));
            EXPECT_EQ(o["width"].GetDouble(), rules::bodyOf(p.type)->width);
            EXPECT_EQ(o["height"].GetDouble(), rules::bodyOf(p.type)->height);
            EXPECT_EQ(o["rotation"].GetDouble(), 0);
        }
    }
}

// Tiled's renderer draws the layer "objects" alone; the same pictures drawn centred on
// each placement, as the game's chunk draws its sprites, must give the same picture.
TEST_F(LevelsTiled, DrawsEveryObjectWhereTheGameDrawsIt) {
    // Each type's picture, read once.
    std::map<int, SDL_Surface*> pictures;
    auto pictureOf = [&](int type) {
        SDL_Surface*& pic = pictures[type];
        if (!pic) pic = IMG_Load((maps_ / TileBook::ofBodies().sprites[type].file).c_str());
        return pic;
    };
    for (int n = 1; n <= rules::kLevelCount; ++n) {
        SCOPED_TRACE(mapFile(n));
        const std::string out = scratch_ / ("map_" + std::to_string(n) + ".png");
        tiled("tmxrasterizer --no-smoothing --show-layer objects " + quoted(maps_ / mapFile(n)) + " " + quoted(out));
        SDL_Surface* raw = IMG_Load(out.c_str());
        ASSERT_NE(raw, nullptr) << IMG_GetError();
        SDL_Surface* drawn = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        ASSERT_EQ(drawn->w, 540);
        ASSERT_EQ(drawn->h, 1920);

        SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, 540, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(expected, nullptr, 0);
        for (const Placement& p : levelstest::shipped(n).level.placements) {
            SDL_Surface* pic = pictureOf(p.type);
            ASSERT_NE(pic, nullptr);
            drawOver(expected, pic, static_cast<int>(std::lround(p.x - pic->w / 2.0)),
                     static_cast<int>(std::lround(p.y - pic->h / 2.0)));
        }
        // Compared as premultiplied colour: two ways of blending differ in the last bits.
        int worst = 0;
        long differing = 0;
        bool drawnAny = false;
        for (int y = 0; y < 1920; ++y) {
            const auto* a = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(drawn->pixels) + y * drawn->pitch);
            const auto* b = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(expected->pixels) + y * expected->pitch);
            for (int x = 0; x < 540; ++x) {
                // Most of a chunk is empty in both: the same pixel differs by nothing.
                if (a[x] == b[x]) {
                    drawnAny |= (a[x] >> 24) != 0;
                    continue;
                }
                int d = std::abs(static_cast<int>(a[x] >> 24) - static_cast<int>(b[x] >> 24));
                for (int shift = 0; shift < 24; shift += 8) {
                    const int ca = static_cast<int>((a[x] >> shift & 0xFF) * (a[x] >> 24) / 255);
                    const int cb = static_cast<int>((b[x] >> shift & 0xFF) * (b[x] >> 24) / 255);
                    d = std::max(d, std::abs(ca - cb));
                }
                worst = std::max(worst, d);
                differing += d > 2;
                drawnAny |= (a[x] >> 24) != 0;
            }
        }
        EXPECT_TRUE(drawnAny);
        EXPECT_LE(worst, 2) << differing << " pixels differ by more than 2";
        SDL_FreeSurface(expected);
        SDL_FreeSurface(drawn);
    }
    for (auto& [type, pic] : pictures) SDL_FreeSurface(pic);
}

TEST_F(LevelsTiled, ConvertsBackWhatTiledSaves) {
    // Every map as Tiled saves it untouched gives back its level file, byte for byte.
    TempDir saved("saved"), back("back");
    for (int n = 1; n <= rules::kLevelCount; ++n) {
        tiled("tiled --export-map tmx " + quoted(maps_ / mapFile(n)) + " " + quoted(saved / mapFile(n)));
    }
    const Report untouched = importMaps({saved.path(), back.path(), {}, false});
    ASSERT_TRUE(untouched.ok()) << untouched.problems.front();
    EXPECT_TRUE(untouched.notes.empty()) << untouched.notes.front();
    for (int n = 1; n <= rules::kLevelCount; ++n) {
        EXPECT_EQ(readFile(back / rules::levelFileName(n)), levelstest::shipped(n).text) << rules::levelFileName(n);
    }

    // A designer's session on map 7, made in Tiled's own JSON and saved by Tiled as TMX:
    // the first two objects swapped, the third moved, the fifth deleted, and a narrow
    // block dropped from the tileset (no name, no type of its own) at the end.
    const std::string json7 = maps_ / "map_7.json";
    tiled("tiled --export-map json " + quoted(maps_ / "map_7.tmx") + " " + quoted(json7));
    rapidjson::Document map = json(json7);
    rapidjson::Value* layer = nullptr;
    for (rapidjson::Value& l : map["layers"].GetArray()) {
        if (std::string(l["name"].GetString()) == "objects") layer = &l;
    }
    ASSERT_NE(layer, nullptr);
    rapidjson::Value& objects = (*layer)["objects"];
    std::vector<Placement> expected = levelstest::shipped(7).level.placements;
    ASSERT_GE(expected.size(), 6u);

    objects[2]["x"].SetDouble(300.25);
    objects[2]["y"].SetDouble(1000.5);
    expected[2].x = 300.25f;
    expected[2].y = 1000.5f;
    objects.Erase(objects.Begin() + 4);
    expected.erase(expected.begin() + 4);
    std::swap(objects[0], objects[1]);
    std::swap(expected[0], expected[1]);
    const int newId = map["nextobjectid"].GetInt();
    map["nextobjectid"].SetInt(newId + 1);
    rapidjson::Value block(rapidjson::kObjectType);
    auto& alloc = map.GetAllocator();
    block.AddMember("gid", kSpriteFirstGid + 7, alloc).AddMember("id", newId, alloc);
    block.AddMember("name", "", alloc).AddMember("type", "", alloc).AddMember("rotation", 0, alloc);
    block.AddMember("visible", true, alloc).AddMember("width", 120, alloc).AddMember("height", 58, alloc);
    block.AddMember("x", 200, alloc).AddMember("y", 1500, alloc);
    objects.PushBack(block, alloc);
    expected.push_back({newId, "", 7, 200, 1500});

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    map.Accept(writer);
    maps_.write("edited.json", buffer.GetString());
    tiled("tiled --export-map tmx " + quoted(maps_ / "edited.json") + " " + quoted(saved / "map_7.tmx"));

    // As the layer lists them, the game would meet some objects too late (the checker
    // fails such a level): refused, a line for each, and the level file left as it was …
    const std::string before = readFile(back / "map_7.xml");
    const Report refused = importMaps({saved / "map_7.tmx", back.path(), {}, false});
    ASSERT_EQ(refused.problems.size(), 4u);
    EXPECT_NE(refused.problems[0].find("object 1 (y 1570) lies below object 2 before it (y 1470)"), std::string::npos)
        << refused.problems[0];
    EXPECT_NE(refused.problems[2].find("object " + std::to_string(newId) + " (y 1500)"), std::string::npos)
        << refused.problems[2];
    EXPECT_NE(refused.problems[2].find("import with --sort"), std::string::npos) << refused.problems[2];
    EXPECT_EQ(refused.problems[3], "no level file was written");
    EXPECT_EQ(readFile(back / "map_7.xml"), before);

    // … or sorted from the bottom of the chunk upward, equal heights in the layer's order.
    const Report sorted = importMaps({saved / "map_7.tmx", back.path(), {}, true});
    ASSERT_TRUE(sorted.ok()) << sorted.problems.front();
    EXPECT_TRUE(sorted.notes.empty());
    std::stable_sort(expected.begin(), expected.end(), [](const Placement& a, const Placement& b) { return a.y > b.y; });
    levelcheck::Level level;
    std::vector<std::string> problems;
    ASSERT_TRUE(levelcheck::readLevel(back / "map_7.xml", 7, &level, &problems));
    EXPECT_EQ(difference(level.placements, expected), "");
    EXPECT_TRUE(levelcheck::checkRules(level).empty()) << levelcheck::checkRules(level).front();
}

}  // namespace
