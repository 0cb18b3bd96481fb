// The rename that never replaces: each way it can go (the kernel's flag, a hard link,
// the checked rename of a file system without hard links) and the chain of them, on
// the same table of what may already be at the target.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/files/RenameNoReplace.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool somethingAt(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

enum class Target { Free, File, DanglingLink, Folder };

struct Case {
    const char* what;
    bool sourceThere;
    Target target;
    bool moves;
    int error;   // errno when it does not move
};

const Case kCases[] = {
    {"nothing at the target", true, Target::Free, true, 0},
    {"a file at the target", true, Target::File, false, EEXIST},
    // rename() itself would replace the link; a check that follows links would miss it.
    {"a link to nowhere at the target", true, Target::DanglingLink, false, EEXIST},
    {"a folder at the target", true, Target::Folder, false, EEXIST},
    {"no source", false, Target::Free, false, ENOENT},
};

// The way under test: one of the three alone, or the chain renameNoReplace takes.
struct Way {
    const char* name;
    std::optional<eng::RenameWay> way;
};

const Way kWays[] = {{"renameNoReplace", std::nullopt},
                     {"the kernel's flag", eng::RenameWay::Kernel},
                     {"a hard link", eng::RenameWay::HardLink},
                     {"a checked rename", eng::RenameWay::Checked}};

TEST(RenameNoReplaceTest, EachWayMovesToAFreeNameAndLeavesWhatIsThereAlone) {
    for (const Way& way : kWays) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.what);
            TempDir dir("rename");
            const std::string from = dir / "settings.db", to = dir / "settings.db.corrupt-1";
            if (c.sourceThere) dir.write("settings.db", "the damaged store");
            switch (c.target) {
            case Target::Free: break;
            case Target::File: dir.write("settings.db.corrupt-1", "an earlier copy"); break;
            case Target::DanglingLink: fs::create_symlink(dir / "gone", to); break;
            case Target::Folder: fs::create_directory(to); break;
            }

            errno = 0;
            const bool moved = way.way ? eng::renameNoReplaceBy(*way.way, from, to) : eng::renameNoReplace(from, to);
            const int error = errno;
            // A kernel or file system without the flag (the chain then takes the next way).
            if (way.way == eng::RenameWay::Kernel && !moved && (error == ENOSYS || error == EINVAL)) continue;
            ASSERT_EQ(moved, c.moves) << std::strerror(error);
            if (c.moves) {
                EXPECT_EQ(contentOf(to), "the damaged store");
                EXPECT_FALSE(somethingAt(from));
                continue;
            }
            EXPECT_EQ(error, c.error) << std::strerror(error);
            if (c.sourceThere) {
                EXPECT_EQ(contentOf(from), "the damaged store");
            }
            switch (c.target) {
            case Target::Free: EXPECT_FALSE(somethingAt(to)); break;
            case Target::File: EXPECT_EQ(contentOf(to), "an earlier copy"); break;
            case Target::DanglingLink: EXPECT_EQ(fs::read_symlink(to), dir / "gone"); break;
            case Target::Folder: EXPECT_TRUE(fs::is_directory(to)); break;
            }
        }
    }
}

}  // namespace
