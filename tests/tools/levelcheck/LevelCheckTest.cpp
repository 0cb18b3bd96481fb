// The level checker: the cat's leap and jump lock in frames, the registry's admission
// in list order and the chunk replacement, the search finding (or not) a line of taps
// with the player's reaction time, failures named where they happen, margins that
// follow the gap, and the file rules.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tools/levelcheck/Level.h"
#include "tools/levelcheck/Search.h"
#include "tools/levelcheck/Track.h"

namespace {

using namespace levelcheck;

constexpr float kDt = 1.0f / 60;

// An object fixed to the left or right wall, or in the middle, at file y.
Placement left(int type, float y) { return {0, "o", type, kWallFace + bodyOf(type)->width / 2, y, 0}; }
Placement right(int type, float y) { return {0, "o", type, kTrackWidth - kWallFace - bodyOf(type)->width / 2, y, 0}; }
Placement middle(int type, float y) { return {0, "o", type, kTrackWidth / 2, y, 0}; }

Level levelOf(int number, std::vector<Placement> placements) {
    Level l;
    l.number = number;
    l.file = levelFileName(number);
    l.placements = std::move(placements);
    return l;
}

// Runs a test level as the first chunk of a run (at 1500, the cat on the left wall)
// with an empty one above it, until the test level has passed.
SpeedResult runOne(const std::vector<Placement>& test, float speed, float reaction = 0.25f) {
    const std::vector<Level> levels = {levelOf(1, test), levelOf(2, {})};
    CheckOptions options;
    options.reactionSeconds = reaction;
    return checkSpeed(levels, {0, 1}, 0, speed, options);
}

TEST(LevelCheckCat, LeapsInThirtyThreeFramesAndWaitsOutTheLock) {
    const CatRules rules = CatRules::make(kDt, 0);
    CatState cat = CatState::start(rules);
    EXPECT_EQ(cat.rect().x, 50);
    EXPECT_EQ(cat.rect().maxX(), 160);
    EXPECT_EQ(cat.rect().y, 280);
    EXPECT_EQ(cat.rect().maxY(), 400);

    cat = cat.next(true, rules);  // frame 1: the tap, then the first step right
    EXPECT_TRUE(cat.jumping);
    EXPECT_FLOAT_EQ(cat.rect().x, cat.x);  // in flight: the 80-wide leading part
    EXPECT_FLOAT_EQ(cat.rect().maxX(), cat.x + 80);
    int frames = 1, firstFreeTap = 0;
    while (cat.jumping && frames < 100) {
        if (!firstFreeTap && cat.mayTap(rules)) firstFreeTap = frames + 1;
        cat = cat.next(false, rules);
        ++frames;
    }
    EXPECT_EQ(frames, 33) << "440 units at 800 units/s";
    EXPECT_EQ(cat.x, 490);
    EXPECT_EQ(cat.rect().x, 380);
    EXPECT_EQ(cat.rect().maxX(), 490);
    // A tap in frame 1, the next 0.2 s later: in frame 13.
    EXPECT_EQ(firstFreeTap, 13);

    // With the player's 0.25 s the next tap waits 15 frames; a tap in mid-air turns back.
    const CatRules player = CatRules::make(kDt, 0.25f);
    EXPECT_EQ(player.tapGap, 15);
    CatState mid = CatState::start(player).next(true, player);
    for (int i = 1; i < 15; ++i) {
        EXPECT_FALSE(mid.mayTap(player)) << "frame " << i + 1;
        mid = mid.next(false, player);
    }
    ASSERT_TRUE(mid.mayTap(player));
    const float before = mid.x;
    mid = mid.next(true, player);
    EXPECT_EQ(mid.direction, -1);
    EXPECT_LT(mid.x, before);
    EXPECT_FLOAT_EQ(mid.rect().maxX(), mid.x);  // leading part on the left now
}

TEST(LevelCheckTrack, AdmitsInListOrderAndStacksNewChunksOnTop) {
    auto firstTested = [](const Track& t, int chunk) {
        for (int f = 1; f <= t.frames(); ++f) {
            for (const Hazard& h : t.band(f)) {
                if (h.chunk == chunk) return f;
            }
        }
        return -1;
    };
    // A low block is tested when its bottom edge reaches 500 …
    const Placement low = left(7, 1700);
    const std::vector<Level> inOrder = {levelOf(1, {low})};
    const Track plain(inOrder, {0}, 0, 600, kDt);
    const int f = firstTested(plain, 0);
    float y = 0;
    ASSERT_TRUE(plain.chunkY(0, f, &y));
    EXPECT_LE(1920 - 1700 + y - 29, 500);
    ASSERT_TRUE(plain.chunkY(0, f - 1, &y));
    EXPECT_GT(1920 - 1700 + y - 29, 500);
    // … unless a higher object is listed before it: the registry waits for that one
    // (its bottom edge is 87 higher: 8 or 9 frames at 10 a frame), and when that one is
    // far higher, the low block has passed the cat before it is ever tested.
    const std::vector<Level> outOfOrder = {levelOf(1, {left(4, 1600), low})};
    const int delayed = firstTested(Track(outOfOrder, {0}, 0, 600, kDt), 0);
    EXPECT_GE(delayed, f + 8);
    EXPECT_LE(delayed, f + 9);
    const std::vector<Level> farOutOfOrder = {levelOf(1, {left(4, 900), low})};
    EXPECT_EQ(firstTested(Track(farOutOfOrder, {0}, 0, 600, kDt), 0), -1);

    // Each new chunk lands on top of the other: one chunk height of scrolling apart
    // (640 frames of 3 units at 180).
    const std::vector<Level> one = {levelOf(1, {low})};
    const Track stack(one, {0, 0, 0, 0}, 3, 180, kDt);
    for (int c = 1; c <= 3; ++c) {
        EXPECT_NEAR(firstTested(stack, c) - firstTested(stack, c - 1), 640, 1) << "chunk " << c;
    }
}

TEST(LevelCheckSearch, FindsALineOfTapsOrNone) {
    struct Case {
        const char* what;
        std::vector<Placement> level;
        float reaction;
        bool survives;
    };
    std::vector<Placement> alternating;  // narrow blocks every 150: taps 0.3 to 0.4 s apart at 600
    for (int i = 0; i < 5; ++i) {
        const float y = 1400 - 150.0f * static_cast<float>(i);
        alternating.push_back(i % 2 ? right(7, y) : left(7, y));
    }
    const std::vector<Case> cases = {
        {"coins and pick-ups only", {left(4, 1500), middle(3, 1200), right(2, 900), left(6, 600)}, 0.25f, true},
        {"narrow blocks alternating every 400", {left(7, 1500), right(8, 1100), left(7, 700), right(8, 300)}, 0.25f,
         true},
        {"wide blocks on both walls at once", {left(11, 1000), right(12, 1000)}, 0.25f, false},
        {"a block on each wall and one in the middle", {left(7, 1000), middle(8, 1000), right(7, 1000)}, 0.25f, false},
        // The left-wall cat spans x 50 to 160; a block from 160 on only touches it, and that is a hit.
        {"a block touching the clinging cat's edge", {{0, "o", 7, 220, 1000, 0}, right(7, 1000)}, 0.25f, false},
        {"the same block a unit further in", {{0, "o", 7, 221, 1000, 0}, right(7, 1000)}, 0.25f, true},
        {"quick alternation, a player who taps every 0.25 s", alternating, 0.25f, true},
        {"quick alternation, a player who needs 0.4 s", alternating, 0.4f, false},
    };
    for (const Case& c : cases) {
        for (float speed : {180.0f, 360.0f, 600.0f}) {
            if (c.reaction != 0.25f && speed != 600) continue;
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(static_cast<int>(speed)));
            const SpeedResult r = runOne(c.level, speed, c.reaction);
            EXPECT_EQ(r.survived, c.survives);
            EXPECT_EQ(r.failures.empty(), c.survives);
        }
    }
}

TEST(LevelCheckSearch, NamesEveryFailingLevelAndWhere) {
    const Level wall = levelOf(2, {left(4, 1600), left(9, 1000), right(10, 1000)});
    const std::vector<Level> levels = {levelOf(1, {}), wall, levelOf(3, {right(7, 800)}), wall};
    const SpeedResult r = checkSpeed(levels, {0, 1, 2, 3, 0}, 4, 480);
    EXPECT_FALSE(r.survived);
    ASSERT_EQ(r.failures.size(), 2u) << "the search goes on past the first wall";
    for (std::size_t i = 0; i < 2; ++i) {
        const Failure& f = r.failures[i];
        EXPECT_EQ(f.chunk, i == 0 ? 1 : 3);
        EXPECT_TRUE(f.placement == 1 || f.placement == 2) << "one of the two blocks, not the coin";
        EXPECT_NEAR(f.catFileY, 1000, 150) << "the cat meets the wall around its height";
    }
    // The level between the walls is still measured.
    ASSERT_EQ(r.margins.size(), 5u);
    EXPECT_TRUE(r.margins[2].known);
}

TEST(LevelCheckSearch, MarginFollowsTheGapOfASwitch) {
    // The cat has to go from the right wall to the left one between a block on the left
    // and a block on the right above it; every unit of extra gap is half a unit of
    // clearance on each side of the best line.
    auto margin = [](float gap, float speed) {
        const float low = 1300, high = low - 58 - gap;
        const SpeedResult r = runOne({left(7, low), right(8, high)}, speed);
        EXPECT_TRUE(r.survived);
        const Margin& m = r.margins[0];
        EXPECT_TRUE(m.tested);
        return m.units;
    };
    for (float speed : {360.0f, 600.0f}) {
        SCOPED_TRACE(speed);
        const float scroll = speed * kDt;
        const float narrow = margin(160, speed), wide = margin(260, speed);
        EXPECT_GT(narrow, 0);
        EXPECT_NEAR(wide - narrow, 50, scroll + 0.01f);
    }
    // A block on the wall the cat never needs to leave is never in its column.
    const SpeedResult aside = runOne({left(7, 1000), left(9, 500)}, 600);
    ASSERT_TRUE(aside.survived);
    EXPECT_FALSE(aside.margins[0].tested);
}

TEST(LevelCheckRules, ReportsEachBrokenRuleWithItsLine) {
    struct Case {
        const char* what;
        std::string xml;
        const char* expected;  // a piece of the one problem line; empty: no problem
    };
    std::string crowded = "<map>\n";
    for (int i = 0; i < 341; ++i) crowded += "<o id='" + std::to_string(i) + "' name='c' type='4' x='105' y='1500'/>\n";
    crowded += "</map>";
    const std::vector<Case> cases = {
        {"a good file", "<map>\n<o id='1' name='c' type='4' x='105' y='1500'/>\n<o id='2' name='b' type='7' x='108' y='900'/>\n</map>", ""},
        {"listed top-down", "<map>\n<o id='1' name='b' type='7' x='108' y='900'/>\n<o id='2' name='c' type='4' x='105' y='1500'/>\n</map>", "line 3: placement 2 (y 1500) lies below"},
        {"a type beyond 12", "<map>\n<o id='1' name='x' type='13' x='105' y='900'/>\n</map>", "line 2: placement 1 has type 13, which is no sprite type (0 to 12)"},
        {"a block through the wall", "<map>\n<o id='1' name='b' type='11' x='100' y='900'/>\n</map>", "line 2: the block (type 11) at x 100 y 900 reaches outside"},
        {"over the chunk's top", "<map>\n<o id='1' name='c' type='4' x='105' y='20'/>\n</map>", "reaches outside"},
        {"a missing attribute", "<map>\n<o id='1' name='c' type='4' y='900'/>\n</map>", "line 2: placement 1 has no readable \"x\""},
        {"not XML", "<map><o id='1'", "not well-formed XML"},
        {"a centre far above the chunk", "<map>\n<o id='1' name='c' type='4' x='105' y='-3e38'/>\n</map>",
         "line 2: placement 1 has its centre at x 105 y -3e+38, outside the 540 × 1920 chunk; the game leaves it out"},
        {"more placements than a chunk can show", crowded,
         "map_7.xml: placement 341 (line 342): a level holds at most 340 placements"},
    };
    const std::string path = ::testing::TempDir() + "/map_7.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path) << c.xml;
        Level level;
        std::vector<std::string> problems;
        readLevel(path, 7, &level, &problems);
        for (const std::string& p : checkRules(level)) problems.push_back(p);
        if (!*c.expected) {
            EXPECT_TRUE(problems.empty()) << problems.front();
            EXPECT_EQ(level.placements.size(), 2u);
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems.front());
        EXPECT_NE(problems[0].find("map_7.xml"), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
    std::vector<Level> levels;
    std::vector<std::string> problems;
    EXPECT_FALSE(readLevels(::testing::TempDir() + "/no-such-folder", 2, &levels, &problems));
    EXPECT_EQ(problems.size(), 2u) << "one line per missing file";
}

}  // namespace
