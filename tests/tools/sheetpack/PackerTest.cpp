// The sheet packer: frames inside the texture, 2 px apart and from the border, never
// overlapping; the smallest power-of-two texture; the same sheet whatever the order
// of the list; clear refusals; a property list the engine's reader takes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Plist.h"
#include "tools/sheetpack/Packer.h"

namespace {

using sheetpack::Item;
using sheetpack::Placed;
using sheetpack::Sheet;

// A power of two has a single bit set, and v & (v - 1) clears the lowest one: 64 & 63 is 0, but 96
// & 95 leaves 64. The v > 0 test is needed because 0 would pass the bit test too.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Names come from the position in the list, f0.png to f13.png, so the two 270 x 81 entries stay
// distinct; the packer refuses a list that repeats a name.
std::vector<Item> mixedItems() {
    std::vector<Item> items;
    const int sizes[][2] = {{75, 75}, {64, 64}, {91, 78}, {59, 84}, {79, 78}, {73, 97}, {270, 81},
                            {270, 81}, {180, 74}, {120, 58}, {24, 24}, {12, 120}, {3, 3}, {200, 1}};
    int i = 0;
    for (auto& s : sizes) items.push_back({"f" + std::to_string(i++) + ".png", s[0], s[1]});
    return items;
}

struct PackCase {
    const char* what;
    std::vector<Item> items;
};

TEST(SheetPacker, PlacesFramesApartInsideThePowerOfTwoTexture) {
    std::vector<PackCase> cases = {
        {"one frame", {{"a.png", 10, 10}}},
        {"equal squares", {{"a", 30, 30}, {"b", 30, 30}, {"c", 30, 30}, {"d", 30, 30}, {"e", 30, 30}}},
        {"the game's mix", mixedItems()},
        {"a tall strip and a wide one", {{"tall", 16, 960}, {"wide", 540, 16}}},
    };
    // The same value goes to the packer and into the checks below, so the gap asked for is the gap
    // measured.
    const int pad = 2;
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        std::string error;
        ASSERT_TRUE(sheetpack::pack(c.items, pad, 4096, &sheet, &error)) << error;
        EXPECT_TRUE(isPowerOfTwo(sheet.width) && isPowerOfTwo(sheet.height)) << sheet.width << "x" << sheet.height;
        // Must stop the test on a mismatch: the loop below indexes sheet.frames by positions in
        // c.items.
        ASSERT_EQ(sheet.frames.size(), c.items.size());
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            const Placed& f = sheet.frames[i];
            EXPECT_EQ(f.name, c.items[i].name) << "frames keep the order of the list";
            EXPECT_EQ(f.width, c.items[i].width);
            EXPECT_EQ(f.height, c.items[i].height);
            EXPECT_GE(f.x, pad);
            EXPECT_GE(f.y, pad);
            // The right and bottom borders need the gap as well: a frame 60 wide at x 2 ends at 62
            // and needs a sheet at least 64 wide.
            EXPECT_LE(f.x + f.width + pad, sheet.width) << f.name;
            EXPECT_LE(f.y + f.height + pad, sheet.height) << f.name;
            // Looking only at earlier frames meets each pair once and never compares a frame with
            // itself.
            for (std::size_t j = 0; j < i; ++j) {
                const Placed& g = sheet.frames[j];
                // Two frames are clear of each other when the gap separates them on at least one
                // axis, on either side. With g at x 2 and 30 wide, f passes on x alone from x 34
                // on.
                const bool apart = f.x >= g.x + g.width + pad || g.x >= f.x + f.width + pad ||
                                   f.y >= g.y + g.height + pad || g.y >= f.y + f.height + pad;
                EXPECT_TRUE(apart) << f.name << " and " << g.name << " touch or overlap";
            }
        }
    }
}

// Each expected size follows from the frames plus a 2 px gap around and between them. Two 28 px
// squares side by side take 2 + 28 + 2 + 28 + 2 = 62 across and 2 + 28 + 2 = 32 down, so 64 x 32
// is enough; 12 x 120 needs 16 x 124, hence 16 x 128.
TEST(SheetPacker, ChoosesTheSmallestTexture) {
    struct Case {
        std::vector<Item> items;
        int width, height;
    } cases[] = {
        {{{"a", 60, 60}}, 64, 64},                   // 60 + 2 × 2 fits 64 exactly
        {{{"a", 61, 60}}, 128, 64},                  // one pixel more needs the next size, the wider one
        {{{"a", 28, 28}, {"b", 28, 28}}, 64, 32},    // side by side
        {{{"a", 12, 120}}, 16, 128},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        std::string error;
        ASSERT_TRUE(sheetpack::pack(c.items, 2, 4096, &sheet, &error)) << error;
        EXPECT_EQ(sheet.width, c.width) << c.items[0].name << " " << c.items[0].width;
        EXPECT_EQ(sheet.height, c.height);
    }
}

// The two equal 270 x 81 frames make this strict: each must keep its own place, so a tie in size
// may not be settled by position in the list.
TEST(SheetPacker, TheOrderOfTheListDoesNotChangeTheSheet) {
    std::vector<Item> items = mixedItems();
    Sheet forward, backward;
    std::string error;
    ASSERT_TRUE(sheetpack::pack(items, 2, 4096, &forward, &error));
    std::reverse(items.begin(), items.end());
    ASSERT_TRUE(sheetpack::pack(items, 2, 4096, &backward, &error));
    EXPECT_EQ(forward.width, backward.width);
    EXPECT_EQ(forward.height, backward.height);
    // Matched by name, because frames follow the order of their list and the same index means
    // different frames in the two sheets.
    std::map<std::string, std::pair<int, int>> at;
    for (const Placed& f : forward.frames) at[f.name] = {f.x, f.y};
    for (const Placed& f : backward.frames) EXPECT_EQ(at[f.name], std::make_pair(f.x, f.y)) << f.name;
}

// Each message is a fragment looked for inside the error, so the wording around it may change. The
// repeated name has two different sizes, so the name alone decides, and one zero side is enough
// for "no pixels".
TEST(SheetPacker, RefusesWhatCannotBePacked) {
    struct Case {
        const char* what;
        std::vector<Item> items;
        const char* message;
    } cases[] = {
        {"nothing", {}, "no frames"},
        {"a name twice", {{"a.png", 4, 4}, {"a.png", 8, 8}}, "a.png is listed twice"},
        {"no name", {{"", 4, 4}}, "without a name"},
        {"no pixels", {{"a.png", 0, 9}}, "a.png has no pixels"},
        {"too big", {{"big.png", 5000, 10}}, "do not fit in 4096x4096"},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        std::string error;
        EXPECT_FALSE(sheetpack::pack(c.items, 2, 4096, &sheet, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(SheetPacker, WritesAPropertyListTheEngineReadsBack) {
    // The second name holds characters that XML reserves, so it is found again only if writing
    // escapes them and reading restores them.
    std::vector<Item> items = {{"dj4.png", 59, 84}, {"a&b<c>.png", 10, 12}};
    Sheet sheet;
    std::string error;
    ASSERT_TRUE(sheetpack::pack(items, 2, 4096, &sheet, &error));
    eng::plist::Value root;
    ASSERT_TRUE(eng::plist::parse(sheetpack::plistText(sheet, "fruit.png"), &root, &error)) << error;
    const eng::plist::Value* frames = root.find("frames");
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->dict.size(), 2u);
    for (const Placed& f : sheet.frames) {
        SCOPED_TRACE(f.name);
        const eng::plist::Value* entry = frames->find(f.name);
        ASSERT_NE(entry, nullptr);
        eng::Rect rect;
        ASSERT_TRUE(eng::plist::parseRect(entry->stringOr("frame", ""), &rect));
        EXPECT_EQ(rect, eng::Rect(float(f.x), float(f.y), float(f.width), float(f.height)));
        // The fallback is the opposite of the expected value, so a missing key fails here instead
        // of passing as false.
        EXPECT_FALSE(entry->boolOr("rotated", true));
        eng::Vec2 offset, source;
        ASSERT_TRUE(eng::plist::parsePoint(entry->stringOr("offset", ""), &offset));
        // A zero offset, with a source size equal to the frame's own, describes a picture packed
        // whole, with no edges trimmed.
        EXPECT_EQ(offset, eng::Vec2(0, 0));
        ASSERT_TRUE(eng::plist::parsePoint(entry->stringOr("sourceSize", ""), &source));
        EXPECT_EQ(source, eng::Vec2(float(f.width), float(f.height)));
    }
    const eng::plist::Value* meta = root.find("metadata");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->stringOr("textureFileName", ""), "fruit.png");
    EXPECT_EQ(meta->numberOr("format", 0), 2);
    eng::Vec2 size;
    ASSERT_TRUE(eng::plist::parsePoint(meta->stringOr("size", ""), &size));
    EXPECT_EQ(size, eng::Vec2(float(sheet.width), float(sheet.height)));
}

}  // namespace
