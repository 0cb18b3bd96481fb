// What the level tools' tests share: the shipped levels as the game reads them, the
// comparison of placements to the bit, and running programs (Tiled's among them) with
// Tiled's offscreen platform and settings kept in a folder of the test's.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/LevelFile.h"
#include "tools/levels/LevelWrite.h"

namespace levelstest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Level n of assets/map: its file, its text and the level the game reads from it.
struct Shipped {
    std::string path, text;
    levels::LevelData level;
};
inline Shipped shipped(int n) {
    Shipped s;
    s.path = std::string(PURR_SOURCE_DIR) + "/assets/map/" + rules::levelFileName(n);
    s.text = readFile(s.path);
    const rules::LevelText read = rules::parseLevel(s.text, false);
    EXPECT_EQ(read.status, rules::LevelText::Status::Level) << s.path;
    EXPECT_TRUE(read.leftOut.empty()) << s.path;
    s.level.comment = levels::levelComment(s.text);
    s.level.placements = read.placements;
    return s;
}

// "" when a and b hold the same placements in the same order (id, name, type, and x
// and y bit for bit), else the first difference.
inline std::string difference(const std::vector<rules::Placement>& a, const std::vector<rules::Placement>& b) {
    if (a.size() != b.size()) return std::to_string(a.size()) + " placements, not " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const rules::Placement &p = a[i], &q = b[i];
        if (p.id != q.id || p.name != q.name || p.type != q.type ||
            std::bit_cast<std::uint32_t>(p.x) != std::bit_cast<std::uint32_t>(q.x) ||
            std::bit_cast<std::uint32_t>(p.y) != std::bit_cast<std::uint32_t>(q.y)) {
            return "placement " + std::to_string(i + 1) + ": id " + std::to_string(p.id) + " '" + p.name + "' type " +
                   std::to_string(p.type) + " at " + levels::shortest(p.x) + ", " + levels::shortest(p.y) +
                   "; expected id " + std::to_string(q.id) + " '" + q.name + "' type " + std::to_string(q.type) +
                   " at " + levels::shortest(q.x) + ", " + levels::shortest(q.y);
        }
    }
    return "";
}

inline std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a command line (its output goes to scratch/out.txt) with Qt's offscreen platform
// and the user's settings and runtime folder in scratch; its exit status, or -1.
inline int run(const std::string& command, const std::string& scratch) {
    const std::string line = "env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=" + quoted(scratch) +
                             " XDG_RUNTIME_DIR=" + quoted(scratch) + " " + command + " >>" +
                             quoted(scratch + "/out.txt") + " 2>&1";
    const int status = std::system(line.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tiled's programs are on the PATH (scripts/setup installs the Debian package "tiled").
inline bool haveTiled() {
    return std::system("command -v tiled >/dev/null 2>&1 && command -v tmxrasterizer >/dev/null 2>&1") == 0;
}

}  // namespace levelstest
