// Asset lookup through the search paths and the asset root, names that try to leave
// the root, and the data dir.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// An environment variable set for one test and put back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The asset tree:
//   root/music/a.txt, root/img/a.txt, root/img/only_img.txt, root/root_only.txt,
//   root/img/tip_2.png (binary), root/sub/deep/x.txt,
//   root/img/link_in.txt -> ../root_only.txt (stays inside),
//   root/img/link_out.txt -> outside/secret.txt, root/linkdir -> outside
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = temp_.path();
        root_ = base_ / "root";
        temp_.write("root/music/a.txt", "music-a");
        temp_.write("root/img/a.txt", "img-a");
        temp_.write("root/img/only_img.txt", "only-img");
        temp_.write("root/root_only.txt", "root-only");
        temp_.write("root/img/tip_2.png", std::string("\x89PNG\0\x01\xff", 7));
        temp_.write("root/sub/deep/x.txt", "deep");
        temp_.write("outside/secret.txt", "secret");
        fs::create_symlink("../root_only.txt", root_ / "img/link_in.txt");
        fs::create_symlink(base_ / "outside/secret.txt", root_ / "img/link_out.txt");
        fs::create_directory_symlink("../outside", root_ / "linkdir");

        files_.setAssetRoot(root_.string());
        files_.setSearchPaths({"music", "img"});
        eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& msg) {
            lines_.push_back(tag + ": " + msg);
        });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
    }

    TempDir temp_{"files"};
    fs::path base_, root_;
    eng::FileUtils files_;
    std::vector<std::string> lines_;
};

TEST_F(FileUtilsTest, BareNamesFollowTheSearchPathsThenTheRoot) {
    struct Case {
        std::vector<std::string> paths;
        std::string name, expected;  // expected relative to the root
    };
    const Case cases[] = {
        {{"music", "img"}, "a.txt", "music/a.txt"},
        {{"img", "music"}, "a.txt", "img/a.txt"},
        {{"music", "img"}, "only_img.txt", "img/only_img.txt"},
        {{"music", "img"}, "root_only.txt", "root_only.txt"},
        {{}, "a.txt", ""},                            // no search paths: only the root, which lacks it
        {{"./img/", "music"}, "a.txt", "img/a.txt"},  // paths are tidied
    };
    for (const Case& c : cases) {
        files_.setSearchPaths(c.paths);
        std::string want = c.expected.empty() ? "" : (root_ / c.expected).string();
        EXPECT_EQ(files_.fullPathFor(c.name), want) << c.name << " with " << c.paths.size() << " paths";
    }
    files_.setSearchPaths({"music", "img"});
    EXPECT_EQ(files_.readText("a.txt"), "music-a");
    EXPECT_TRUE(lines_.empty());
}

TEST_F(FileUtilsTest, NamesWithFoldersAndBinaryContent) {
    EXPECT_EQ(files_.fullPathFor("img/tip_2.png"), (root_ / "img/tip_2.png").string());
    EXPECT_EQ(files_.readText("sub/deep/x.txt"), "deep");
    auto bytes = files_.readBytes("tip_2.png");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0, 0x01, 0xff}));
    // A link that stays inside the root is an ordinary asset.
    EXPECT_EQ(files_.readText("link_in.txt"), "root-only");
    EXPECT_TRUE(lines_.empty());
}

TEST_F(FileUtilsTest, NamesThatLeaveTheRootAreRefusedWithOneLine) {
    const std::string absoluteInside = (root_ / "root_only.txt").string();
    const std::string names[] = {
        "../outside/secret.txt",         // up and out
        "img/../../outside/secret.txt",  // out from a folder
        "img/../root_only.txt",          // ".." even when it would stay inside
        "..",
        "/etc/passwd",                   // absolute
        absoluteInside,                  // absolute, even inside the root
        "link_out.txt",                  // a link to a file outside
        "linkdir/secret.txt",            // a linked folder outside
    };
    for (const std::string& name : names) {
        lines_.clear();
        EXPECT_EQ(files_.fullPathFor(name), "") << name;
        EXPECT_EQ(lines_.size(), 1u) << name;
        lines_.clear();
        EXPECT_FALSE(files_.readBytes(name)) << name;
        ASSERT_EQ(lines_.size(), 1u) << name;
        EXPECT_NE(lines_[0].find("refused"), std::string::npos) << lines_[0];
    }
    // Search paths that leave the root are dropped too.
    lines_.clear();
    files_.setSearchPaths({"img", "../outside", "/tmp", "music"});
    EXPECT_EQ(files_.getSearchPaths(), (std::vector<std::string>{"img", "music"}));
    EXPECT_EQ(lines_.size(), 2u);
}

TEST_F(FileUtilsTest, MissingFilesAndAMissingRoot) {
    EXPECT_FALSE(files_.exists("nope.png"));
    EXPECT_TRUE(lines_.empty()) << "a lookup alone does not log";
    EXPECT_FALSE(files_.readText("nope.png"));
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find("\"nope.png\""), std::string::npos) << lines_[0];
    EXPECT_FALSE(files_.exists("img")) << "a folder is not an asset";
    // Asked for again (each run, each dialog): named once per asset root.
    EXPECT_FALSE(files_.readBytes("nope.png"));
    EXPECT_FALSE(files_.readText("nope.png"));
    EXPECT_EQ(lines_.size(), 1u);
    files_.setAssetRoot(files_.getAssetRoot());
    EXPECT_FALSE(files_.readText("nope.png"));
    EXPECT_EQ(lines_.size(), 2u) << "a new asset root says it again";

    lines_.clear();
    files_.setAssetRoot((base_ / "no-such-root").string());
    EXPECT_FALSE(files_.exists("a.txt"));
    EXPECT_FALSE(files_.exists("b.txt"));
    EXPECT_EQ(lines_.size(), 1u) << "a missing root is reported once";
}

// Packaged assets (an APK's on Android) are opened by relative name through SDL, which
// on the desktop reads from the working folder: the same lookup and reads as a root.
TEST_F(FileUtilsTest, PackagedAssetsFollowTheSearchPathsByRelativeName) {
    const fs::path before = fs::current_path();
    fs::current_path(root_);
    files_.usePackagedAssets();
    EXPECT_TRUE(files_.usesPackagedAssets());
    EXPECT_EQ(files_.getAssetRoot(), "");
    EXPECT_EQ(files_.fullPathFor("a.txt"), "music/a.txt");
    EXPECT_EQ(files_.fullPathFor("only_img.txt"), "img/only_img.txt");
    EXPECT_EQ(files_.fullPathFor("root_only.txt"), "root_only.txt");
    EXPECT_EQ(files_.readText("sub/deep/x.txt"), "deep");
    EXPECT_EQ(files_.readBytes("tip_2.png"), (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0, 0x01, 0xff}));
    EXPECT_TRUE(lines_.empty());
    EXPECT_FALSE(files_.readText("nope.png"));
    EXPECT_FALSE(files_.readText("../outside/secret.txt"));
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_NE(lines_[0].find("\"nope.png\""), std::string::npos) << lines_[0];
    EXPECT_NE(lines_[1].find("refused"), std::string::npos) << lines_[1];
    files_.setAssetRoot(root_.string());
    EXPECT_FALSE(files_.usesPackagedAssets());
    EXPECT_EQ(files_.fullPathFor("a.txt"), (root_ / "music/a.txt").string());
    fs::current_path(before);
}

TEST_F(FileUtilsTest, DataDirDefaultsAndIsCreatedOnDemand) {
    const std::string home = (base_ / "home").string();
    ScopedEnv homeEnv("HOME", home.c_str());
    {
        ScopedEnv xdg("XDG_DATA_HOME", (base_ / "xdg").c_str());
        EXPECT_EQ(eng::FileUtils::defaultDataDir("app"), (base_ / "xdg/app").string());
    }
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/ignored"}) {
        ScopedEnv env("XDG_DATA_HOME", xdg);
        EXPECT_EQ(eng::FileUtils::defaultDataDir("app"), home + "/.local/share/app") << (xdg ? xdg : "unset");
    }

    const fs::path dir = base_ / "data/nested";
    files_.setDataDir(dir.string() + "/");
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(files_.getDataDir(), dir.string());
    EXPECT_TRUE(fs::is_directory(dir));

    // A data dir that can't be made (a file is in the way) is not told here: the store
    // that opens in it says what is in the way, in one line (SettingsTest).
    temp_.write("blocker", "x");
    files_.setDataDir((base_ / "blocker/data").string());
    EXPECT_EQ(files_.getDataDir(), (base_ / "blocker/data").string());
    EXPECT_TRUE(lines_.empty());
}

}  // namespace
