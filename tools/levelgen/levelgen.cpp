// levelgen: writes the 30 level files "map_%d.xml" of the run.
//
//   levelgen OUTDIR        (the shipped files: levelgen assets/map)
//
// Run by hand, never by the build: the XML files it writes are committed and are the
// editable sources from then on (a designer may move an object in the XML and check
// it with levelcheck). Rerunning it overwrites every file with the design below.
//
// The design is written bottom-up in chunk heights h (0 at the chunk's bottom, 1920 at
// its top); the file stores y = 1920 − h, placements sorted from the bottom upward.
// Positions: L and R are objects fixed to a wall (flush with the wall's face at 48
// and 492), M the middle of the track; coins on a wall sit where the clinging cat
// picks them up (x 105 and 435).
//
// The curve: 1–3 teach (coins along a wall, one switch at a time), 4–10 bring narrow
// blocks and the harmful item, 11–20 mix the three widths and the pick-ups, 21–30 ask
// for rhythm (quick alternations, gates in the middle) and always leave breathing
// room. Every chunk keeps its first hazard at h ≥ 330 and its last at h ≤ 1650, so the
// seam between two levels is a calm stretch whatever wall the cat arrives on. Coins
// reward the risky line: along a wall right up to the block that ends it, and in the
// middle at the moment of a switch. A pick-up comes every few levels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/rules/CatModel.h"
#include "game/rules/RunRules.h"
#include "game/rules/SpriteTypes.h"

namespace {

enum Side { L, R, M };

float centreX(const rules::Rect& r) { return r.x + r.width / 2; }

struct Item {
    int type;
    float x;
    float h;  // centre height in the chunk
};

// The bodies and the names of the sprite types are the game's (game/rules).
float widthOf(int type) { return rules::bodyOf(type).value_or(rules::Body{}).width; }
float heightOf(int type) { return rules::bodyOf(type).value_or(rules::Body{}).height; }
const char* nameOf(int type) { return rules::typeName(type); }

// Wall-fixed objects sit flush with a wall's face; a coin on a wall sits in the middle of
// the cat's collision rectangle there, where the clinging cat picks it up.
constexpr float kLeftFace = rules::kWallFace, kRightFace = rules::kTrackWidth - rules::kWallFace;
constexpr float kMiddle = rules::kTrackWidth / 2;
const float kLeftCoinX = centreX(rules::catRectOf(rules::kLeftWallX, rules::kCatY, -1, false));
const float kRightCoinX = centreX(rules::catRectOf(rules::kRightWallX, rules::kCatY, 1, false));

class Chunk {
public:
    explicit Chunk(int n, std::string about) : number_(n), about_(std::move(about)) {}

    // An obstacle or the harmful item, fixed to a wall or in the middle.
    void block(int type, Side side, float h) { items_.push_back({type, fixedX(type, side), h}); }
    void harm(Side side, float h) { block(0, side, h); }
    // A pick-up (1 banana, 2 pear, 3 windmill) where the cat passes.
    void pickup(int type, Side side, float h) { items_.push_back({type, coinX(side), h}); }
    // One coin; a trail of coins from h0 up to h1 every step, cycling the three fruits.
    void coin(Side side, float h, int type = 4) { items_.push_back({type, coinX(side), h}); }
    void coinAt(float x, float h, int type = 4) { items_.push_back({type, x, h}); }
    void coins(Side side, float h0, float h1, float step) {
        int k = 0;
        for (float h = h0; h <= h1 + 0.01f; h += step) coin(side, h, 4 + (k++ % 3));
    }

    int number() const { return number_; }

    // Objects drawn over each other are a slip of the design: one line each.
    int overlaps() const {
        int found = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            for (std::size_t j = i + 1; j < items_.size(); ++j) {
                const Item& a = items_[i];
                const Item& b = items_[j];
                if (std::abs(a.x - b.x) * 2 < widthOf(a.type) + widthOf(b.type) &&
                    std::abs(a.h - b.h) * 2 < heightOf(a.type) + heightOf(b.type)) {
                    std::fprintf(stderr, "levelgen: level %d: %s at h %g overlaps %s at h %g\n", number_,
                                 nameOf(a.type), static_cast<double>(a.h), nameOf(b.type), static_cast<double>(b.h));
                    ++found;
                }
            }
        }
        return found;
    }

    bool write(const std::string& dir) const {
        std::vector<Item> sorted = items_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) { return a.h < b.h; });
        const std::string path = dir + "/map_" + std::to_string(number_) + ".xml";
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f) {
            std::fprintf(stderr, "levelgen: cannot write %s\n", path.c_str());
            return false;
        }
        std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        std::fprintf(f, "<!-- Level %d: %s -->\n", number_, about_.c_str());
        std::fprintf(f, "<!-- One element per object, from the bottom of the chunk upward: x is the centre from the\n"
                        "     left edge of the 540-wide track, y the centre downward from the chunk's top edge. -->\n");
        std::fprintf(f, "<map>\n");
        int id = 1;
        for (const Item& it : sorted) {
            std::fprintf(f, "  <object id=\"%d\" name=\"%s\" type=\"%d\" x=\"%g\" y=\"%g\"/>\n", id++, nameOf(it.type),
                         it.type, static_cast<double>(it.x), static_cast<double>(rules::kChunkHeight - it.h));
        }
        std::fprintf(f, "</map>\n");
        return std::fclose(f) == 0;
    }

private:
    static float fixedX(int type, Side side) {
        const float half = widthOf(type) / 2;
        return side == L ? kLeftFace + half : side == R ? kRightFace - half : kMiddle;
    }
    static float coinX(Side side) { return side == L ? kLeftCoinX : side == R ? kRightCoinX : kMiddle; }

    int number_;
    std::string about_;
    std::vector<Item> items_;
};

Side other(Side s) { return s == L ? R : L; }

// Narrow (7, 8), middle-wide (9, 10) and wide (11, 12) blocks alternate their two looks.
int narrow(int i) { return 7 + (i & 1); }
int medium(int i) { return 9 + (i & 1); }
int wide(int i) { return 11 + (i & 1); }

std::vector<Chunk> design() {
    std::vector<Chunk> out;

    {   // 1: the cat starts on the left wall; coins show the way up it.
        Chunk c(1, "coins along the left wall");
        c.coins(L, 300, 1650, 150);
        out.push_back(c);
    }
    {   // 2: one switch: coins lead across, a block on the left wall closes the way.
        Chunk c(2, "a first switch to the right wall");
        c.coins(L, 300, 700, 130);
        c.coin(M, 880);
        c.coins(R, 1050, 1650, 150);
        c.block(narrow(0), L, 1350);
        out.push_back(c);
    }
    {   // 3: and back again.
        Chunk c(3, "a switch back to the left wall");
        c.coins(R, 300, 650, 120);
        c.block(narrow(1), R, 1050);
        c.coin(M, 830);
        c.coins(L, 980, 1650, 140);
        out.push_back(c);
    }
    {   // 4: the harmful item on the walls, one switch each.
        Chunk c(4, "the harmful item, left, right, left");
        c.harm(L, 450);
        c.coins(R, 350, 650, 120);
        c.harm(R, 950);
        c.coin(M, 760);
        c.coins(L, 850, 1150, 120);
        c.harm(L, 1450);
        c.coin(M, 1250);
        c.coins(R, 1350, 1650, 130);
        out.push_back(c);
    }
    {   // 5: a banana doubles the coins of a run of narrow blocks.
        Chunk c(5, "banana, then narrow blocks left, right, left");
        c.pickup(1, R, 350);
        c.block(narrow(0), L, 650);
        c.coins(R, 520, 800, 120);
        c.block(narrow(1), R, 1050);
        c.coin(M, 860);
        c.coins(L, 940, 1200, 110);
        c.block(narrow(0), L, 1450);
        c.coin(M, 1260);
        c.coins(R, 1340, 1650, 110);
        out.push_back(c);
    }
    {   // 6: a block in the middle: stay on a wall while it passes.
        Chunk c(6, "a block in the middle: wait on a wall");
        c.block(narrow(1), L, 450);
        c.coins(R, 350, 700, 110);
        c.block(narrow(0), M, 850);
        c.coins(R, 800, 950, 100);
        c.block(narrow(1), R, 1300);
        c.coin(M, 1090);
        c.coins(L, 1150, 1650, 125);
        out.push_back(c);
    }
    {   // 7: wider blocks leave less room for the switch.
        Chunk c(7, "180-wide blocks on the walls");
        c.block(medium(0), L, 450);
        c.coins(R, 350, 650, 100);
        c.block(medium(1), R, 1000);
        c.coin(M, 760);
        c.coins(L, 850, 1200, 115);
        c.block(medium(0), L, 1550);
        c.coin(M, 1310);
        c.coins(R, 1400, 1650, 125);
        out.push_back(c);
    }
    {   // 8: the pear, then a quicker alternation.
        Chunk c(8, "pear, then narrow blocks every 320");
        c.pickup(2, M, 360);
        c.block(narrow(0), L, 620);
        c.coin(R, 620);
        c.block(narrow(1), R, 940);
        c.coin(L, 940);
        c.block(narrow(0), L, 1260);
        c.coin(R, 1260);
        c.block(narrow(1), R, 1580);
        c.coin(L, 1580);
        out.push_back(c);
    }
    {   // 9: harmful items in pairs, a wall and the middle: one safe wall, no crossing.
        Chunk c(9, "harmful pairs: one wall is safe, and no leaping");
        c.harm(L, 450);
        c.harm(M, 450);
        c.coins(R, 350, 560, 105);
        c.coin(M, 700);
        c.harm(R, 950);
        c.harm(M, 950);
        c.coins(L, 850, 1060, 105);
        c.coin(M, 1200);
        c.harm(L, 1450);
        c.harm(M, 1450);
        c.coins(R, 1350, 1650, 100);
        out.push_back(c);
    }
    {   // 10: a review of the first ten.
        Chunk c(10, "review: narrow, harmful, a middle block, 180s");
        c.block(narrow(0), R, 400);
        c.coins(L, 330, 520, 95);
        c.harm(L, 750);
        c.coin(M, 600);
        c.block(medium(1), M, 1000);
        c.coins(R, 700, 1150, 150);
        c.block(medium(0), R, 1480);
        c.coin(M, 1260);
        c.coins(L, 1380, 1650, 135);
        out.push_back(c);
    }
    {   // 11: the widest block fixed to a wall.
        Chunk c(11, "270-wide blocks on the walls");
        c.block(wide(0), L, 450);
        c.coins(R, 350, 600, 125);
        c.block(narrow(0), R, 950);
        c.coin(M, 730);
        c.coins(L, 850, 1100, 125);
        c.block(wide(1), L, 1500);
        c.coin(M, 1260);
        c.coins(R, 1380, 1650, 135);
        out.push_back(c);
    }
    {   // 12: the windmill, and a dense stretch that it smashes through.
        Chunk c(12, "windmill, then a dense stretch");
        c.pickup(3, M, 350);
        c.block(narrow(0), L, 620);
        c.block(narrow(1), R, 900);
        c.block(medium(0), L, 1180);
        c.block(narrow(1), R, 1460);
        c.coins(M, 700, 1400, 280);
        c.coin(R, 620);
        c.coin(L, 900);
        c.coin(R, 1180);
        c.coin(L, 1460);
        out.push_back(c);
    }
    {   // 13: corridors: a wall block and a middle block side by side.
        Chunk c(13, "corridors: a wall block beside a middle one");
        c.block(narrow(0), L, 450);
        c.block(narrow(1), M, 450);
        c.coins(R, 350, 560, 105);
        c.block(narrow(0), R, 1000);
        c.block(narrow(1), M, 1000);
        c.coin(M, 725);
        c.coins(L, 900, 1110, 105);
        c.block(narrow(0), L, 1550);
        c.block(narrow(1), M, 1550);
        c.coin(M, 1275);
        c.coins(R, 1450, 1650, 100);
        out.push_back(c);
    }
    {   // 14: harmful items zig-zag, coins in the middle of each switch.
        Chunk c(14, "harmful zig-zag every 260");
        Side s = L;
        for (int i = 0; i < 5; ++i) {
            const float h = 400 + 260.0f * static_cast<float>(i);
            c.harm(s, h);
            c.coin(other(s), h);
            if (i < 4) c.coin(M, h + 130, 5);
            s = other(s);
        }
        out.push_back(c);
    }
    {   // 15: the banana and a greedy line: coins right under the blocks.
        Chunk c(15, "banana; coins along the wall up to each block");
        c.pickup(1, L, 350);
        c.coins(L, 450, 700, 125);
        c.block(medium(0), L, 900);
        c.coins(R, 620, 1000, 95);
        c.block(medium(1), R, 1320);
        c.coins(L, 1050, 1250, 100);
        c.coins(R, 1100, 1200, 100);
        c.harm(L, 1640);
        c.coins(R, 1450, 1650, 100);
        out.push_back(c);
    }
    {   // 16: wide and narrow, with a middle block to wait for.
        Chunk c(16, "wide walls and a middle block");
        c.block(wide(0), R, 420);
        c.coins(L, 340, 540, 100);
        c.block(narrow(0), M, 800);
        c.coins(L, 700, 900, 100);
        c.block(wide(1), L, 1300);
        c.coin(M, 1050);
        c.coins(R, 1150, 1400, 125);
        c.block(narrow(1), R, 1620);
        c.coin(M, 1480);
        c.coins(L, 1560, 1650, 90);
        out.push_back(c);
    }
    {   // 17: gates: a 180 in the middle between switches.
        Chunk c(17, "gates: switches between middle blocks");
        c.block(narrow(0), L, 380);
        c.block(medium(0), M, 690);
        c.coins(R, 380, 800, 140);
        c.block(narrow(1), R, 1050);
        c.coin(M, 880);
        c.block(medium(1), M, 1310);
        c.coins(L, 1000, 1400, 130);
        c.block(narrow(0), L, 1650);
        c.coin(M, 1490);
        c.coins(R, 1560, 1650, 90);
        out.push_back(c);
    }
    {   // 18: the pear, and narrow blocks every 280.
        Chunk c(18, "pear, then narrow blocks every 280");
        c.pickup(2, L, 340);
        Side s = R;
        for (int i = 0; i < 5; ++i) {
            const float h = 520 + 280.0f * static_cast<float>(i);
            c.block(narrow(i), s, h);
            c.coin(other(s), h);
            s = other(s);
        }
        out.push_back(c);
    }
    {   // 19: a double switch: over and straight back.
        Chunk c(19, "double switches: over and back");
        c.block(narrow(0), L, 400);
        c.block(narrow(1), R, 650);
        c.block(narrow(0), L, 900);
        c.coin(R, 400);
        c.coin(L, 650);
        c.coin(R, 900);
        c.coins(R, 1000, 1200, 100);
        c.harm(M, 1250);
        c.block(medium(1), L, 1400);
        c.block(narrow(0), R, 1650);
        c.coin(M, 1525);
        c.coin(R, 1400);
        out.push_back(c);
    }
    {   // 20: the windmill before a wall of obstacles.
        Chunk c(20, "windmill, then a mixed wall");
        c.pickup(3, R, 350);
        c.block(wide(0), L, 600);
        c.coins(R, 500, 700, 100);
        c.block(medium(1), R, 1000);
        c.coin(M, 800);
        c.coins(L, 900, 1100, 100);
        c.harm(L, 1350);
        c.harm(M, 1350);
        c.coin(M, 1180);
        c.block(narrow(0), L, 1640);
        c.coins(R, 1300, 1650, 117);
        out.push_back(c);
    }
    {   // 21: rhythm: five quick alternations, then rest.
        Chunk c(21, "rhythm: narrow blocks every 250, then rest");
        Side s = L;
        for (int i = 0; i < 5; ++i) {
            const float h = 380 + 250.0f * static_cast<float>(i);
            c.block(narrow(i), s, h);
            c.coin(other(s), h);
            s = other(s);
        }
        c.coins(M, 1500, 1650, 150);
        out.push_back(c);
    }
    {   // 22: 180s alternating.
        Chunk c(22, "180-wide blocks alternating every 330");
        Side s = R;
        for (int i = 0; i < 4; ++i) {
            const float h = 400 + 330.0f * static_cast<float>(i);
            c.block(medium(i), s, h);
            c.coin(other(s), h);
            if (i < 3) c.coin(M, h + 165, 6);
            s = other(s);
        }
        out.push_back(c);
    }
    {   // 23: the banana, two triplets with a rest between.
        Chunk c(23, "banana; triplets with a rest between");
        c.pickup(1, M, 340);
        Side s = L;
        const float hs[] = {520, 760, 1000, 1350, 1590};
        for (int i = 0; i < 5; ++i) {
            c.block(i == 2 ? medium(i) : narrow(i), s, hs[i]);
            c.coin(other(s), hs[i]);
            s = other(s);
        }
        c.coin(M, 1170);
        out.push_back(c);
    }
    {   // 24: gates: the middle blocks say when to leap.
        Chunk c(24, "gates and switches");
        c.block(narrow(0), L, 350);
        c.block(narrow(1), M, 650);
        c.block(narrow(0), R, 950);
        c.block(narrow(1), M, 1250);
        c.block(narrow(0), L, 1550);
        c.coin(M, 500);
        c.coin(M, 1100);
        c.coins(R, 300, 800, 250);
        c.coins(L, 850, 1350, 250);
        c.coins(R, 1400, 1650, 125);
        out.push_back(c);
    }
    {   // 25: wide blocks alternating.
        Chunk c(25, "270-wide blocks alternating every 460, a narrow one to end");
        Side s = L;
        for (int i = 0; i < 3; ++i) {
            const float h = 380 + 460.0f * static_cast<float>(i);
            c.block(wide(i), s, h);
            c.coin(other(s), h);
            c.coin(M, h + 230, 5);
            s = other(s);
        }
        c.block(narrow(1), R, 1620);
        c.coin(L, 1620);
        out.push_back(c);
    }
    {   // 26: the pear and a thick field of harmful items.
        Chunk c(26, "pear; harmful field");
        c.pickup(2, R, 340);
        for (int i = 0; i < 5; ++i) {
            const float h = 520 + 280.0f * static_cast<float>(i);
            if (i % 2 == 0) {
                c.harm(L, h);
                c.harm(M, h);
                c.coin(R, h);
            } else {
                c.harm(R, h);
                c.coin(L, h);
            }
        }
        out.push_back(c);
    }
    {   // 27: a beat of short and long gaps.
        Chunk c(27, "short, short, long: a beat");
        const float hs[] = {360, 600, 840, 1240, 1480};
        Side s = R;
        for (int i = 0; i < 5; ++i) {
            c.block(i == 3 ? medium(i) : narrow(i), s, hs[i]);
            c.coin(other(s), hs[i]);
            s = other(s);
        }
        c.coin(M, 1040);
        c.harm(M, 1650);
        out.push_back(c);
    }
    {   // 28: harmful items beside wide blocks.
        Chunk c(28, "wide blocks and harmful items");
        c.block(wide(0), R, 400);
        c.harm(M, 650);
        c.coins(L, 330, 700, 125);
        c.block(wide(1), L, 1100);
        c.coin(M, 880);
        c.coins(R, 960, 1200, 120);
        c.harm(R, 1400);
        c.coin(M, 1270);
        c.block(medium(0), R, 1620);
        c.coins(L, 1400, 1650, 125);
        out.push_back(c);
    }
    {   // 29: the windmill before the longest stretch.
        Chunk c(29, "windmill, then a long quick stretch");
        c.pickup(3, L, 340);
        Side s = R;
        for (int i = 0; i < 6; ++i) {
            const float h = 540 + 220.0f * static_cast<float>(i);
            c.block(narrow(i), s, h);
            c.coin(other(s), h);
            s = other(s);
        }
        out.push_back(c);
    }
    {   // 30: the finale, then a long calm before level 1 comes round again.
        Chunk c(30, "finale: every kind once more, then calm");
        c.block(narrow(0), L, 360);
        c.block(medium(1), R, 640);
        c.harm(M, 880);
        c.block(wide(0), L, 1310);
        c.block(narrow(1), R, 1640);
        c.coin(R, 360);
        c.coin(L, 640);
        c.coin(L, 880);
        c.coin(M, 1100);
        c.coins(R, 1200, 1400, 100);
        c.coins(L, 1500, 1650, 150);
        out.push_back(c);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: levelgen OUTDIR   (writes map_1.xml … map_30.xml)\n");
        return 2;
    }
    int overlaps = 0;
    for (const Chunk& c : design()) {
        overlaps += c.overlaps();
        if (!c.write(argv[1])) return 1;
    }
    return overlaps ? 1 : 0;
}
