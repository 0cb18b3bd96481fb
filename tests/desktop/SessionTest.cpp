// The executable from outside, as a person, a bug report or a check drives it: a recorded
// session replays to the same scene and pixels, a bad script is refused before the game
// starts, and the back key on the main menu ends the game cleanly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <algorithm>
#include <set>
#include <map>

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/purr-session-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs a shell command line; returns its exit status, its stdout in `out`, its stderr in `err`.
    int shell(const std::string& command) {
        const int rc = std::system((command + " >" + path("stdout.txt") + " 2>" + path("stderr.txt")).c_str());
        out = readFile(path("stdout.txt"));
        err = readFile(path("stderr.txt"));
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    int purrdash(const std::string& args) {
        return shell(std::string(PURR_EXECUTABLE) + " --headless --assets " + PURR_TEST_ASSETS + " " + args);
    }

    std::string out, err;

private:
    std::string dir_;
};

TEST_F(SessionTest, ARecordedSessionReplaysToTheSameSceneAndPixels) {
    // The main menu comes at frame 240, after the loading scene's four seconds.
    writeFile(path("in.txt"),
              "240 down 100 200\n"
              "243 move 120 220\n"
              "245 up 120 220\n"
              "262 tap 270 700   # on the interstitial's placeholder\n"
              "280 click btn_start\n"
              "285 host reward 25\n"
              "300 tap 100 500\n"
              "330 dump " + path("first.json") + "\n");
    ASSERT_EQ(purrdash("--frames 331 --data-dir " + path("data1") + " --script " + path("in.txt") + " --record " +
                       path("rec.txt") + " --screenshot " + path("first.png")),
              0)
        << err;

    const std::string record = readFile(path("rec.txt"));
    for (const char* line : {"\n240 down 100 200\n243 move 120 220\n245 up 120 220\n262 tap 270 700\n280 tap ",
                             "\n285 host reward 25\n300 tap 100 500\n# ended after 331 frames"}) {
        EXPECT_NE(record.find(line), std::string::npos) << line << " in\n" << record;
    }
    EXPECT_EQ(record.find("dump"), std::string::npos);   // outputs are not input
    const std::string first = readFile(path("first.json"));
    EXPECT_NE(first.find("\"name\": \"GameLayer\""), std::string::npos) << "the click started no run";

    // The footer's command replays it (its clock is the recorded one), from fresh data too.
    const std::size_t at = record.rfind("# replay: ");
    ASSERT_NE(at, std::string::npos);
    const std::string replay = record.substr(at + 10, record.find('\n', at) - at - 10);
    EXPECT_NE(replay.find("--clock"), std::string::npos);
    EXPECT_NE(replay.find("--frames 331"), std::string::npos);
    writeFile(path("rec.txt"), record + "330 dump " + path("second.json") + "\n");
    ASSERT_EQ(shell(replay + " --data-dir " + path("data2") + " --screenshot " + path("second.png")), 0) << err;

    EXPECT_EQ(readFile(path("second.json")), first);
    const std::string png = readFile(path("first.png"));
    EXPECT_EQ(png.rfind("\x89PNG", 0), 0u);
    EXPECT_TRUE(readFile(path("second.png")) == png) << "the replay drew other pixels";
}

// A headless run draws only the frames a picture is asked of; with --frame-stats it
// draws every frame, and puts back the picture of what stays the same under the pause
// panel. The pictures are the same to the byte.
TEST_F(SessionTest, ScreenshotsOfSkippedDrawsEqualThoseOfARunThatDrewEveryFrame) {
    writeFile(path("shots.txt"), "250 screenshot " + path("menu-SUFFIX.png") +
                                     "\n260 click btn_start\n400 click btn_pause\n470 screenshot " +
                                     path("pause-SUFFIX.png") + "\n");
    auto run = [&](const std::string& suffix, const std::string& extra) {
        std::string script = readFile(path("shots.txt"));
        for (std::size_t at; (at = script.find("SUFFIX")) != std::string::npos;) script.replace(at, 6, suffix);
        writeFile(path("shots-" + suffix + ".txt"), script);
        return purrdash("--frames 480 --host-switch 2 --clock '2025-03-10 12:00:00' --data-dir " + path("data-" + suffix) +
                        " --script " + path("shots-" + suffix + ".txt") + " --screenshot " +
                        path("end-" + suffix + ".png") + extra);
    };
    ASSERT_EQ(run("skipped", ""), 0) << err;
    EXPECT_EQ(out.find("frame stats"), std::string::npos);
    ASSERT_EQ(run("drawn", " --frame-stats " + path("stats.txt") + " --capture-frames " + path("frames.capture")), 0)
        << err;

    for (const char* shot : {"menu", "pause", "end"}) {
        const std::string skipped = readFile(path(std::string(shot) + "-skipped.png"));
        ASSERT_EQ(skipped.rfind("\x89PNG", 0), 0u) << shot;
        EXPECT_TRUE(skipped == readFile(path(std::string(shot) + "-drawn.png"))) << shot << ": other pixels";
    }
    // One line a frame after the header, each with its draw time and, when the frame did
    // any, its one-off work: the menu's scene replaces the loading scene as frame 241
    // starts. The summary on stdout.
    std::istringstream stats(readFile(path("stats.txt")));
    std::string line;
    int lines = 0;
    unsigned long frame = 0, updateUs = 0, drawUs = 0, presentUs = 0;
    int steps = 0;
    ASSERT_TRUE(std::getline(stats, line));
    EXPECT_EQ(line, "# frame update_us draw_us steps present_us [work]");
    while (std::getline(stats, line)) {
        ++lines;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lu %lu %lu %d %lu", &frame, &updateUs, &drawUs, &steps, &presentUs), 5)
            << line;
        EXPECT_EQ(frame, static_cast<unsigned long>(lines));
        EXPECT_GT(drawUs, 0u) << line;
        EXPECT_EQ(steps, 1);
        const bool sceneChange = line.find(" scene=") != std::string::npos || line.find(",scene=") != std::string::npos;
        EXPECT_EQ(sceneChange, frame == 241) << line;
    }
    EXPECT_EQ(lines, 480);
    EXPECT_EQ(out.rfind("frame stats: 480 frames; update p50 ", 0), 0u) << out;

    // The capture: the median frame and the slowest 1 % (5 of 480) by the times the stats
    // file gives, each item's texture declared before it.
    std::map<unsigned long, unsigned long> drawOf;
    std::istringstream again(readFile(path("stats.txt")));
    std::getline(again, line);
    while (std::getline(again, line)) {
        std::sscanf(line.c_str(), "%lu %lu %lu", &frame, &updateUs, &drawUs);
        drawOf[frame] = drawUs;
    }
    std::istringstream capture(readFile(path("frames.capture")));
    ASSERT_TRUE(std::getline(capture, line));
    EXPECT_EQ(line, "purrdash-capture 1");
    std::set<int> declared;
    std::vector<unsigned long> top;
    int medians = 0, quads = 0;
    while (std::getline(capture, line)) {
        std::istringstream words(line);
        std::string verb, set;
        int id = 0;
        words >> verb;
        if (verb == "texture") {
            words >> id;
            declared.insert(id);
        } else if (verb == "frame") {
            words >> frame >> drawUs >> set;
            EXPECT_EQ(drawUs, drawOf[frame]) << line;
            if (set == "top") top.push_back(frame);
            medians += set == "median";
        } else if (verb == "quad" || verb == "tris") {
            words >> id;
            ++quads;
            if (id != 0) {
                EXPECT_TRUE(declared.count(id)) << line;
            }
        }
    }
    EXPECT_EQ(medians, 1);
    ASSERT_EQ(top.size(), 5u);
    EXPECT_GT(quads, 3);
    for (unsigned long slow : top)
        for (const auto& [f, us] : drawOf)
            if (std::find(top.begin(), top.end(), f) == top.end()) {
                EXPECT_GE(drawOf[slow], us) << "frame " << f;
            }
    EXPECT_NE(out.find(" over 16.7 ms, 0 over 700 ms; 0 caught up (" + path("stats.txt") + ")\n"), std::string::npos)
        << out;
}

TEST_F(SessionTest, ABadScriptOrOptionIsRefusedBeforeTheGameStarts) {
    writeFile(path("bad.txt"), "# taps\n240 tap 10 10\n250 tap ten 10\n260 jump\n");
    EXPECT_EQ(purrdash("--data-dir " + path("data") + " --script " + path("bad.txt")), 2);
    EXPECT_NE(err.find("bad.txt:3: tap needs X Y"), std::string::npos) << err;
    EXPECT_NE(err.find("bad.txt:4: unknown verb 'jump'"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(path("data"))) << "the game started";

    EXPECT_EQ(purrdash("--frames 10 --fast"), 2);
    EXPECT_NE(err.find("unknown option '--fast'"), std::string::npos) << err;
}

// Without a display a window can't open: the program says so and how to run headless,
// and ends at once with status 1 (it used to play on unseen until it was killed).
TEST_F(SessionTest, NoDisplayWithoutHeadlessSaysSoAndEnds) {
    // Without a desktop session there is no XDG_RUNTIME_DIR either, and Wayland's library
    // would complain of it in a line of its own before ours.
    EXPECT_EQ(shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR " +
                    std::string(PURR_EXECUTABLE) + " --assets " + PURR_TEST_ASSETS + " --data-dir " + path("data")),
              1)
        << err;
    EXPECT_EQ(err.rfind("purrdash: no display to open a window on (", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("add --headless"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(path("data"))) << "the game started";
}

// Without --assets the program plays the packaged assets beside it, or, in a build
// without its own (build-asan), those of the build it was pointed at (build/assets).
TEST_F(SessionTest, FindsThePackagedAssetsWithoutBeingTold) {
    EXPECT_EQ(shell(std::string(PURR_EXECUTABLE) + " --headless --frames 250 --data-dir " + path("data") +
                    " --screenshot " + path("menu.png")),
              0)
        << err;
    EXPECT_EQ(err.find("is not a folder"), std::string::npos) << err;
    EXPECT_EQ(err.find("no asset"), std::string::npos) << err;
    EXPECT_EQ(readFile(path("menu.png")).rfind("\x89PNG", 0), 0u);
}

// Every file the command line names is checked before the game starts: a folder, or a
// file that can't be made, is refused then, not after a long run.
TEST_F(SessionTest, AFolderOrAnUnwritableFileIsRefusedBeforeTheGameStarts) {
    fs::create_directory(path("folder"));
    writeFile(path("ok.txt"), "10 back\n");
    const struct {
        std::string args, message;
    } kCases[] = {
        {"--script " + path("folder"), path("folder") + ": is a folder, not a script"},
        {"--record " + path("folder"), "--record '" + path("folder") + "' is a folder"},
        {"--screenshot " + path("folder"), "--screenshot '" + path("folder") + "' is a folder"},
        {"--frame-stats " + path("folder"), "--frame-stats '" + path("folder") + "' is a folder"},
        {"--screenshot " + path("no/such/shot.png"), "--screenshot '" + path("no/such/shot.png") +
                                                         "' can't be written (no such file or directory)"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(purrdash("--frames 5 --data-dir " + path("data") + " " + c.args), 2) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << " gave: " << err;
        EXPECT_FALSE(fs::exists(path("data"))) << c.args << ": the game started";
    }
    // A screenshot that can be written is tried, then written at the end.
    EXPECT_EQ(purrdash("--frames 5 --data-dir " + path("data") + " --script " + path("ok.txt") + " --screenshot " +
                       path("shot.png")),
              0)
        << err;
    EXPECT_TRUE(fs::exists(path("shot.png")));
    EXPECT_NE(err.find("1 event after the last frame (5) was not run"), std::string::npos) << err;
}

// A folder that is not the game's packaged assets (an empty one, the sources in
// assets/) would show a black screen for ever: the program names what it lacks.
TEST_F(SessionTest, AssetsWithoutWhatTheGameCantBePlayedWithoutStopAtOnce) {
    fs::create_directories(path("empty"));
    fs::create_directories(path("menu-only/ui"));
    fs::copy_file(std::string(PURR_TEST_ASSETS) + "/ui/MainLayer.csb", path("menu-only/ui/MainLayer.csb"));
    const struct {
        std::string assets, missing;
    } kCases[] = {
        {path("empty"), "MainLayer.csb (the main menu), renzhe.ExportJson (the cat), renzhe0.plist (the cat's "
                        "pictures), zhudang0.plist (the obstacles), fruit.plist (the fruit);"},
        {path("menu-only"), "lack what the game can't be played without: renzhe.ExportJson (the cat), "},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(shell(std::string(PURR_EXECUTABLE) + " --headless --frames 5 --assets " + c.assets + " --data-dir " +
                        path("data")),
                  1)
            << c.assets;
        EXPECT_EQ(err.rfind("purrdash: the assets in '" + c.assets + "' lack what the game can't be played without: ", 0),
                  0u)
            << err;
        EXPECT_NE(err.find(c.missing), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(fs::exists(path("data"))) << "the game started";
    }
}

// Every file the run writes that can't be written in full fails the command: refused at
// the start when its first bytes don't go (status 2), else told as it fails and the
// status is 3 at the end.
TEST_F(SessionTest, AnOutputThatCantBeWrittenFailsTheCommand) {
    struct stat st {};
    if (::stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full, the disk that is always full";
    writeFile(path("out.txt"), "250 dump /dev/full\n252 screenshot /dev/full\n");
    const struct {
        std::string args;
        int status;
        std::string message;
    } kCases[] = {
        {"--frames 5 --record /dev/full", 2, "purrdash: --record '/dev/full' can't be written: no space left on device"},
        {"--frames 5 --frame-stats /dev/full", 2,
         "purrdash: --frame-stats '/dev/full' can't be written: no space left on device"},
        {"--frames 5 --screenshot /dev/full", 3, "screenshot '/dev/full' could not be written: No space left on device"},
        {"--frames 560 --autoplay --store-log /dev/full", 3,
         "store log '/dev/full' could not be written (no space left on device): it holds nothing from frame "},
        {"--frames 260 --script " + path("out.txt"), 3,
         "line 1 (frame 250): dump '/dev/full' could not be written: no space left on device"},
        {"--frames 260 --script " + path("out.txt"), 3, "line 2 (frame 252): screenshot '/dev/full' could not be written"},
    };
    for (const auto& c : kCases) {
        fs::remove_all(path("data"));
        EXPECT_EQ(purrdash("--data-dir " + path("data") + " " + c.args), c.status) << c.args << "\n" << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << " gave: " << err;
    }
    // A disk that fills up during the run (a file-size limit, whose signal is ignored):
    // the recording says where it ends.
    std::string taps;
    for (int frame = 5; frame < 405; ++frame) taps += std::to_string(frame) + " tap 270 480\n";
    writeFile(path("taps.txt"), taps);
    fs::remove_all(path("data"));
    EXPECT_EQ(shell("trap '' XFSZ; ulimit -f 4; " + std::string(PURR_EXECUTABLE) + " --headless --assets " +
                    PURR_TEST_ASSETS + " --frames 410 --data-dir " + path("data") + " --script " + path("taps.txt") +
                    " --record " + path("rec.txt")),
              3)
        << err;
    EXPECT_NE(err.find("the recording '" + path("rec.txt") + "' could not be written (file too large): it holds "
                       "nothing from frame "),
              std::string::npos)
        << err;
}

// Messages in the player's words with the reason after them: an unreadable level file
// or script says "permission denied", and a folder where a level file should be is not
// a missing asset. (Root reads every file: the program then runs without the
// capabilities that let it.)
TEST_F(SessionTest, AFileThatCantBeReadSaysWhy) {
    std::string asPlayer;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "root, and no setpriv to act as a player";
        asPlayer = "setpriv --bounding-set -dac_override,-dac_read_search --inh-caps -all ";
    }
    fs::copy(PURR_TEST_ASSETS, path("assets"), fs::copy_options::recursive);
    fs::permissions(path("assets/map/map_3.xml"), fs::perms::none);
    fs::remove(path("assets/map/map_4.xml"));
    fs::create_directory(path("assets/map/map_4.xml"));
    writeFile(path("locked.txt"), "10 back\n");
    fs::permissions(path("locked.txt"), fs::perms::none);

    EXPECT_EQ(shell(asPlayer + PURR_EXECUTABLE + " --headless --frames 5 --assets " + path("assets") + " --data-dir " +
                    path("data")),
              0)
        << err;
    EXPECT_NE(err.find("can't read asset \"map_3.xml\" (" + path("assets/map/map_3.xml") + "): permission denied"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("asset \"map_4.xml\" is a folder (" + path("assets") + "/map/map_4.xml), not a file"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("no asset \"map_4.xml\""), std::string::npos) << err;

    EXPECT_EQ(shell(asPlayer + PURR_EXECUTABLE + " --headless --frames 5 --assets " + path("assets") + " --data-dir " +
                    path("data") + " --script " + path("locked.txt")),
              2)
        << err;
    EXPECT_NE(err.find(path("locked.txt") + ": the script can't be read: permission denied"), std::string::npos) << err;
}

// The replay line of a recording runs from any folder (the script's path is absolute,
// as the program's), and its clock reads back: four digits of year, and the second
// whose time value is -1.
TEST_F(SessionTest, TheReplayLineOfARecordingRunsFromAnyFolder) {
    const struct {
        const char* clock;
        const char* tz;
    } kCases[] = {{"1969-12-31 23:59:59", "UTC"}, {"0999-06-01 12:00:00", "UTC"}, {"2025-03-10 12:00:00", "Europe/Paris"}};
    for (const auto& c : kCases) {
        writeFile(path("in.txt"), "20 tap 270 480\n");
        const std::string tz = std::string("TZ=") + c.tz + " ";
        ASSERT_EQ(shell("cd " + path("") + " && " + tz + PURR_EXECUTABLE + " --headless --assets " +
                        PURR_TEST_ASSETS + " --frames 30 --data-dir data1 --clock '" + c.clock +
                        "' --script in.txt --record rec.txt"),
                  0)
            << c.clock << ": " << err;
        const std::string record = readFile(path("rec.txt"));
        const std::size_t at = record.rfind("# replay: ");
        ASSERT_NE(at, std::string::npos) << record;
        const std::string replay = record.substr(at + 10, record.find('\n', at) - at - 10);
        EXPECT_NE(replay.find(std::string("--clock '") + c.clock + "'"), std::string::npos) << replay;
        EXPECT_NE(replay.find("--script " + path("rec.txt")), std::string::npos) << replay;
        EXPECT_EQ(shell("cd / && " + tz + replay + " --data-dir " + path("data2")), 0) << replay << "\n" << err;
        fs::remove_all(path("data1"));
        fs::remove_all(path("data2"));
    }
}

TEST_F(SessionTest, BackOnTheMainMenuExitsCleanlyAndAFailedLineSetsTheStatus) {
    writeFile(path("exit.txt"),
              "250 click no_such_widget\n"
              "300 back\n"
              "400 dump " + path("late.json") + "\n");
    EXPECT_EQ(purrdash("--frames 600 --data-dir " + path("data") + " --script " + path("exit.txt")), 3) << err;
    EXPECT_NE(err.find("line 1 (frame 250): click: no visible widget named 'no_such_widget'"), std::string::npos)
        << err;
    EXPECT_NE(err.find("exitGame: callExit"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(path("late.json"))) << "the game went on after exitGame";
    EXPECT_TRUE(fs::exists(path("data/settings.db")));
}

}  // namespace
