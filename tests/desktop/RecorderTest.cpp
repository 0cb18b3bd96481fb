// The recorder: delivered input written as script lines that read back as the same events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "desktop/Recorder.h"
#include "desktop/Script.h"

namespace {

using eng::KeyCode;
using eng::TouchPhase;
using eng::Vec2;

// Feeds a Recorder a fixed series of touches, keys and host events, closes it, then checks the
// file twice. The raw text is compared line by line with what is expected, then loadScript reads
// it and formatScriptEvent must give the same lines again. close() has to come before the file is
// read, because the line for a press still held comes out just ahead of the closing comment. The
// second test covers a recorder whose open() failed.
TEST(RecorderTest, WritesTouchesKeysAndHostEventsAsAScriptThatReadsBack) {
    char dir[] = "/tmp/purr-record-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/session.txt";

    Recorder r;
    std::string error;
    ASSERT_TRUE(r.open(path, {"replay: purrdash --script session.txt", ""}, &error)) << error;
    // Both ends fall in frame 5 at the same point, so the pair becomes one "5 tap 1 2" line. The
    // pair in frame 9 ends at another point and stays a down and an up.
    r.touch(5, TouchPhase::Began, 0, Vec2(1, 2));      // press and release in one frame
    r.touch(5, TouchPhase::Ended, 0, Vec2(1, 2));
    r.touch(6, TouchPhase::Began, 0, Vec2(3, 4));      // held over frames, dragged
    r.touch(6, TouchPhase::Moved, 0, Vec2(5.5f, 6));
    r.touch(8, TouchPhase::Ended, 0, Vec2(5.5f, 6));
    r.touch(9, TouchPhase::Began, 1, Vec2(7, 8));      // released elsewhere in the same frame
    r.touch(9, TouchPhase::Ended, 1, Vec2(9, 9));
    r.touch(10, TouchPhase::Began, 0, Vec2(1, 1));     // pressed, then the window lost focus
    r.touch(10, TouchPhase::Cancelled, 0, Vec2(1, 1));
    r.key(11, KeyCode::Back, true);
    // Released in the frame it was pressed, so the two calls give a plain "11 back". The press in
    // frame 12 is released in frame 13 and needs "back down" and "back up".
    r.key(11, KeyCode::Back, false);
    r.key(12, KeyCode::Back, true);
    r.key(12, KeyCode::Space, true);                   // the game reads only the back key
    r.key(13, KeyCode::Back, false);
    r.host(14, "reward", 5);
    // No value is written for revive: the script reader refuses "host revive" with a number after
    // it.
    r.host(14, "revive", 0);
    r.touch(15, TouchPhase::Began, 0, Vec2(2, 2));     // still held when the session ends
    r.close({"ended after 16 frames"});

    const std::vector<std::string> expected = {
        "5 tap 1 2",      "6 down 3 4",  "6 move 5.5 6",  "8 up 5.5 6",         "9 down 7 8 1",
        "9 up 9 9 1",     "10 down 1 1", "10 cancel 1 1", "11 back",            "12 back down",
        "13 back up",     "14 host reward 5",             "14 host revive",     "15 down 2 2",
    };
    // 17 calls give 14 lines: the tap and the short back press each merge two calls, and Space is
    // dropped. Comment lines aren't counted.
    EXPECT_EQ(r.getLineCount(), expected.size());

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> written;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind('#', 0) != 0) written.push_back(line);
    }
    EXPECT_EQ(written, expected);
    // rfind with position 0 matches only at the start, so this is a prefix check. The empty header
    // string becomes a bare "#".
    EXPECT_EQ(text.str().rfind("# replay: purrdash --script session.txt\n#\n5 tap 1 2\n", 0), 0u) << text.str();
    EXPECT_NE(text.str().find("15 down 2 2\n# ended after 16 frames\n"), std::string::npos) << text.str();

    std::vector<ScriptEvent> events;
    std::vector<std::string> errors;
    ASSERT_TRUE(loadScript(path, &events, &errors)) << errors.front();
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(formatScriptEvent(events[i]), expected[i]);

    // The file goes first, since rmdir removes only an empty folder.
    std::remove(path.c_str());
    ::rmdir(dir);
}

TEST(RecorderTest, AFileThatCantBeWrittenIsRefused) {
    Recorder r;
    std::string error;
    EXPECT_FALSE(r.open("/nonexistent/dir/session.txt", {}, &error));
    EXPECT_NE(error.find("/nonexistent/dir/session.txt"), std::string::npos);
    EXPECT_FALSE(r.isOpen());
    r.touch(1, TouchPhase::Began, 0, Vec2(1, 1));   // a recorder without a file keeps nothing
    r.close({});
    EXPECT_EQ(r.getLineCount(), 0u);
}

}  // namespace
