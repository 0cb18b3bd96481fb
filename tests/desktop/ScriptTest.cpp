// Script files: every verb read, and every kind of bad line refused with its line number.
#include <gtest/gtest.h>

#include "desktop/Messages.h"
#include "desktop/Script.h"

namespace {

TEST(ScriptTest, ReadsEveryVerbCommentsAndBlankLines) {
    const std::string text =
        "# a session\n"
        "\n"
        "0 tap 270 480\n"
        "12 down 10.5 20.25 2   # a second finger\r\n"
        "12 move 11 21 2\n"
        "13 up 11 21 2\n"
        "13 cancel -4 1e3\n"
        "   240 click btn_start\n"
        "300 back\n"
        "301 back down\n"
        "302 back up\n"
        "400 host revive\n"
        "400 host callCloseAd1 1\n"
        "401 host reward -20\n"
        "500 screenshot shots/menu#1.png\n"
        "500 dump /tmp/tree.json\n";
    std::vector<ScriptEvent> events;
    std::vector<std::string> errors;
    ASSERT_TRUE(parseScript(text, "s.txt", &events, &errors)) << errors.front();
    ASSERT_EQ(events.size(), 14u);

    EXPECT_EQ(events[0].verb, ScriptVerb::Tap);
    EXPECT_EQ(events[0].frame, 0u);
    EXPECT_EQ(events[0].x, 270.0f);
    EXPECT_EQ(events[0].y, 480.0f);
    EXPECT_EQ(events[0].touchId, 0);
    EXPECT_EQ(events[0].line, 3);

    EXPECT_EQ(events[1].verb, ScriptVerb::Down);
    EXPECT_EQ(events[1].x, 10.5f);
    EXPECT_EQ(events[1].y, 20.25f);
    EXPECT_EQ(events[1].touchId, 2);
    EXPECT_EQ(events[2].verb, ScriptVerb::Move);
    EXPECT_EQ(events[3].verb, ScriptVerb::Up);
    EXPECT_EQ(events[4].verb, ScriptVerb::Cancel);
    EXPECT_EQ(events[4].y, 1000.0f);

    EXPECT_EQ(events[5].verb, ScriptVerb::Click);
    EXPECT_EQ(events[5].text, "btn_start");
    EXPECT_EQ(events[6].verb, ScriptVerb::Back);
    EXPECT_EQ(events[7].verb, ScriptVerb::BackDown);
    EXPECT_EQ(events[8].verb, ScriptVerb::BackUp);

    EXPECT_EQ(events[9].verb, ScriptVerb::Host);
    EXPECT_EQ(events[9].text, "revive");
    EXPECT_EQ(events[10].text, "callCloseAd1");
    EXPECT_EQ(events[10].value, 1);
    EXPECT_EQ(events[11].value, -20);

    EXPECT_EQ(events[12].verb, ScriptVerb::Screenshot);
    EXPECT_EQ(events[12].text, "shots/menu#1.png");   // '#' inside a word is no comment
    EXPECT_EQ(events[13].verb, ScriptVerb::Dump);
    EXPECT_EQ(events[13].line, 16);
}

TEST(ScriptTest, RefusesBadLinesNamingEach) {
    const struct {
        const char* line;
        const char* message;
    } kCases[] = {
        {"x tap 1 2", "'x' is not a frame number"},
        {"-5 tap 1 2", "'-5' is not a frame number"},
        {"+5 tap 1 2", "'+5' is not a frame number"},
        {"1.5 tap 1 2", "'1.5' is not a frame number"},
        {"99999999999999999999 back", "frame 99999999999999999999 is too large: at most 1000000000"},
        {"1000000001 back", "frame 1000000001 is too large: at most 1000000000"},
        {"10", "frame 10 has no verb"},
        {"10 jump", "unknown verb 'jump'"},
        {"10 TAP 1 2", "unknown verb 'TAP'"},
        {"10 tap 1", "tap needs X Y"},
        {"10 tap one 2", "tap needs X Y"},
        {"10 tap 1 inf", "tap needs X Y"},
        {"10 down 1 2 -1", "touch id '-1'"},
        {"10 up 1 2 3 4", "unexpected '4'"},
        {"10 click", "click needs a widget NAME"},
        {"10 click\v#btn", "click needs a widget NAME"},   // any blank before '#' starts a comment
        {"10 click\f#btn", "click needs a widget NAME"},
        {"10 click Button ok", "unexpected 'ok'"},
        {"10 back twice", "back takes nothing, 'down' or 'up'"},
        {"10 host", "host needs a CALLBACK"},
        {"10 host reviv", "unknown host callback 'reviv'"},
        {"10 host reward", "host reward needs a whole number"},
        {"10 host reward 2.5", "'2.5' is not a whole number"},
        {"10 host reward 99999999999", "'99999999999' is too large: at most 2147483647"},
        {"10 host reward -99999999999", "'-99999999999' is too small: at least -2147483648"},
        {"10 tap 1 2 99999999999", "touch id '99999999999' is too large: at most 2147483647"},
        {"10 host revive 1", "host revive takes no value"},
        {"10 screenshot", "screenshot needs a FILE"},
        {"10 dump a b", "unexpected 'b'"},
    };
    for (const auto& c : kCases) {
        const std::string text = std::string("5 back\n# comment\n") + c.line + "\n";
        std::vector<ScriptEvent> events;
        std::vector<std::string> errors;
        EXPECT_FALSE(parseScript(text, "bad.txt", &events, &errors)) << c.line;
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0].rfind("bad.txt:3: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << c.line << " gave: " << errors[0];
    }
}

// A message is one line for a terminal: a script's bytes can't move its cursor or
// fill it, and a flood of bad lines is told in eleven.
TEST(ScriptTest, WordsAreShownByteSafeAndCutAndAFloodIsCounted) {
    const struct {
        std::string text;
        const char* shown;
    } kWords[] = {
        {"btn_start", "btn_start"},
        {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {std::string("a\0b\\c", 5), "a\\x00b\\\\c"},
        {"M\xc3\xbcnze\r", "M\\xc3\\xbcnze\\x0d"},
        {std::string(49, 'A'), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA... (49 bytes)"},
    };
    for (const auto& w : kWords) EXPECT_EQ(shown(w.text), w.shown) << w.shown;

    std::vector<ScriptEvent> events;
    std::vector<std::string> errors;
    EXPECT_FALSE(parseScript("10 \x1b[31mjump\n20 " + std::string(10 << 20, 'A') + "\n", "s.txt", &events, &errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("s.txt:1: unknown verb '\\x1b[31mjump'", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("s.txt:2: unknown verb '" + std::string(48, 'A') + "... (10485760 bytes)'", 0), 0u)
        << errors[1].substr(0, 200);
    std::string flood;
    for (int i = 0; i < 100000; ++i) flood += "10 jump\n";
    errors.clear();
    EXPECT_FALSE(parseScript(flood + "20 tap 1\n", "flood.txt", &events, &errors));
    ASSERT_EQ(errors.size(), 11u);
    EXPECT_EQ(errors[9].rfind("flood.txt:10: unknown verb 'jump'", 0), 0u) << errors[9];
    EXPECT_EQ(errors[10], "flood.txt: 99991 more lines are refused, from line 11");
    for (const std::string& e : errors) {
        EXPECT_LT(e.size(), 200u);
        EXPECT_EQ(e.find_first_of(std::string("\x1b\r\n\0", 4)), std::string::npos) << e;
    }
}

TEST(ScriptTest, LinesGoInFrameOrderAndEveryBadLineIsReported) {
    const std::string text =
        "10 back\n"
        "10 back\n"       // the same frame is fine
        "9 back\n"        // earlier than line 2
        "12 jump\n"
        "11 back\n";      // the order goes on from line 2, the last line taken
    std::vector<ScriptEvent> events;
    std::vector<std::string> errors;
    EXPECT_FALSE(parseScript(text, "order.txt", &events, &errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "order.txt:3: frame 9 comes after frame 10 of line 2: lines go in frame order");
    EXPECT_EQ(errors[1].rfind("order.txt:4: unknown verb 'jump'", 0), 0u) << errors[1];
}

TEST(ScriptTest, AMissingFileOrAFolderIsOneError) {
    const struct {
        const char* path;
        const char* error;
    } kCases[] = {
        {"/nonexistent/dir/s.txt", "/nonexistent/dir/s.txt: the script can't be read: no such file or directory"},
        {"/tmp", "/tmp: is a folder, not a script"},   // it opens, and would read as an empty script
    };
    for (const auto& c : kCases) {
        std::vector<ScriptEvent> events;
        std::vector<std::string> errors;
        EXPECT_FALSE(loadScript(c.path, &events, &errors)) << c.path;
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
}

// Editors that save "UTF-8 with BOM" put three bytes before the first line.
TEST(ScriptTest, AByteOrderMarkIsNoPartOfTheScript) {
    const std::string text = "240 click btn_start\n300 tap 270 480\n";
    std::vector<ScriptEvent> plain, marked;
    std::vector<std::string> errors;
    ASSERT_TRUE(parseScript(text, "plain.txt", &plain, &errors));
    ASSERT_TRUE(parseScript("\xEF\xBB\xBF" + text, "marked.txt", &marked, &errors)) << errors.front();
    ASSERT_EQ(marked.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(formatScriptEvent(marked[i]), formatScriptEvent(plain[i]));
        EXPECT_EQ(marked[i].line, plain[i].line);
    }
    // Only at the very start: elsewhere the bytes are what they are.
    EXPECT_FALSE(parseScript("240 back\n\xEF\xBB\xBF" "300 back\n", "middle.txt", &marked, &errors));
}

TEST(ScriptTest, FormattedEventsReadBackToTheSameValues) {
    // Design locations from a window are fractions of pixels; a replay must see the same floats.
    const float odd[] = {0.1f, 1.0f / 3.0f, 539.999939f, -0.0001f, 123456.789f};
    for (float v : odd) {
        ScriptEvent e;
        e.frame = 77;
        e.verb = ScriptVerb::Move;
        e.x = v;
        e.y = 960 - v;
        e.touchId = 3;
        std::vector<ScriptEvent> back;
        std::vector<std::string> errors;
        ASSERT_TRUE(parseScript(formatScriptEvent(e), "f", &back, &errors)) << formatScriptEvent(e);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].x, e.x);
        EXPECT_EQ(back[0].y, e.y);
        EXPECT_EQ(back[0].touchId, 3);
    }
    const char* lines[] = {"0 tap 270 480", "5 down 1.5 2 1", "6 back", "7 back down", "8 back up",
                           "9 host callCloseAd2", "9 host getSwitch 0", "10 click btn_start", "11 dump d.json"};
    for (const char* line : lines) {
        std::vector<ScriptEvent> events;
        std::vector<std::string> errors;
        ASSERT_TRUE(parseScript(line, "f", &events, &errors)) << line;
        EXPECT_EQ(formatScriptEvent(events[0]), line);
    }
}

}  // namespace
