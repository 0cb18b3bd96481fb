// The executable's options: what each one sets, and what is refused before the game starts.
#include <gtest/gtest.h>

#include <sstream>

#include "desktop/CommandLine.h"
#include "engine/base/Clock.h"

namespace {

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

TEST(CommandLineTest, DefaultsShowTheMostOfTheGame) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseCommandLine({}, &o, &error)) << error;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frames, 0u);
    EXPECT_FALSE(o.clock.has_value());
    EXPECT_EQ(o.host.hostSwitch, 1);
    EXPECT_EQ(o.host.selfSwitch, 1);
    EXPECT_EQ(o.host.switchDelaySeconds, 0);
    EXPECT_FALSE(o.host.silent);
    EXPECT_FALSE(o.hostAnswerGiven);
    EXPECT_EQ(o.host.ad2, Ad2Answer::Revive);
}

TEST(CommandLineTest, ReadsEveryOption) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseCommandLine({"--assets", "a", "--data-dir=d", "--headless", "--frames", "120", "--screenshot",
                                  "s.png", "--clock", "2025-03-10 08:30:00", "--host-switch", "0", "--self-switch=-2",
                                  "--switch-delay", "2.5", "--script", "in.txt", "--record", "out.txt",
                                  "--host-answer", "none", "--host-ad2", "close", "--host-reward", "7",
                                  "--report-startup", "--frame-stats", "stats.txt", "--store-log", "store.txt",
                                  "--autoplay-die", "12.5"},
                                 &o, &error))
        << error;
    std::time_t expected = 0;
    ASSERT_TRUE(eng::clock::parse("2025-03-10 08:30:00", &expected));
    EXPECT_EQ(o.assetsDir, "a");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120u);
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.clock, expected);
    EXPECT_EQ(o.host.hostSwitch, 0);
    EXPECT_EQ(o.host.selfSwitch, -2);
    EXPECT_DOUBLE_EQ(o.host.switchDelaySeconds, 2.5);
    EXPECT_EQ(o.script, "in.txt");
    EXPECT_EQ(o.record, "out.txt");
    EXPECT_EQ(o.host.answer, HostAnswer::None);
    EXPECT_TRUE(o.hostAnswerGiven);
    EXPECT_EQ(o.host.ad2, Ad2Answer::Close);
    EXPECT_EQ(o.host.reward, 7);
    EXPECT_TRUE(o.reportStartup);
    EXPECT_EQ(o.frameStats, "stats.txt");
    EXPECT_EQ(o.storeLog, "store.txt");
    EXPECT_DOUBLE_EQ(o.autoplayDieSeconds, 12.5);
    EXPECT_TRUE(o.autoplay) << "--autoplay-die plays too";

    ASSERT_TRUE(parseCommandLine({"--host-silent", "-h"}, &o, &error)) << error;
    EXPECT_TRUE(o.host.silent);
    EXPECT_TRUE(o.help);
}

TEST(CommandLineTest, RefusesWithAMessageNamingTheOption) {
    const struct {
        const char* args;
        const char* message;
    } kCases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--headless -x", "unknown option '-x'"},
        {"level.txt", "unexpected argument 'level.txt'"},
        {"--frames", "--frames needs a value"},
        {"--frames 0", "--frames '0'"},
        {"--frames -3", "--frames '-3'"},
        {"--frames 12x", "--frames '12x'"},
        {"--frames=", "--frames ''"},
        {"--clock 2025-02-30", "--clock '2025-02-30'"},
        {"--host-switch one", "--host-switch 'one'"},
        {"--switch-delay -1", "--switch-delay '-1'"},
        {"--switch-delay nan", "--switch-delay 'nan'"},
        {"--host-answer maybe", "needs tap, auto or none"},
        {"--host-ad2 later", "needs revive or close"},
        {"--host-reward lots", "--host-reward 'lots'"},
        {"--autoplay-die 0", "--autoplay-die '0': needs seconds, more than 0"},
        {"--store-log=", "--store-log '': needs a non-empty value"},
        {"--headless=yes", "--headless takes no value"},
        {"--script=", "--script '': needs a non-empty value"},
        {"--host-silent --switch-delay 1", "contradict"},
        {"--script s.txt --record s.txt", "would overwrite"},
        {"--headless --capture-frames c.txt", "--capture-frames needs --frame-stats and --headless"},
        {"--frame-stats f.txt --capture-frames c.txt", "--capture-frames needs --frame-stats and --headless"},
        {"--frames 10 --headless --frames=20", "--frames is given twice"},
        {"--headless --headless", "--headless is given twice"},
        {"-h --help", "--help is given twice"},
        {"--host-switch 2147483648", "--host-switch '2147483648': too large: at most 2147483647"},
        {"--self-switch -2147483649", "--self-switch '-2147483649': too small: at least -2147483648"},
        {"--host-reward 99999999999", "--host-reward '99999999999': too large: at most 2147483647"},
        {"--frames 99999999999999999999", "too large: at most 18446744073709551615"},
        {"--switch-delay 1000001", "--switch-delay '1000001': too large: at most 1000000 seconds"},
        {"--switch-delay inf", "--switch-delay 'inf': too large: at most 1000000 seconds"},
        {"--autoplay-die 1e7", "--autoplay-die '1e7': too large: at most 1000000 seconds"},
        {"--clock \x1b[2J", "--clock '\\x1b[2J': needs a local date and time"},
        {"--\x1b]0;title\x07", "unknown option '--\\x1b]0;title\\x07'"},
    };
    for (const auto& c : kCases) {
        Options o;
        std::string error;
        EXPECT_FALSE(parseCommandLine(split(c.args), &o, &error)) << c.args;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.args << " gave: " << error;
    }
}

TEST(CommandLineTest, ALongValueIsCutInItsMessage) {
    Options o;
    std::string error;
    EXPECT_FALSE(parseCommandLine({"--frames", std::string(1 << 20, '9') + "x"}, &o, &error));
    EXPECT_EQ(error, "--frames '" + std::string(48, '9') + "... (1048577 bytes)': needs a whole number of frames, 1 or more");
}

TEST(CommandLineTest, ClockWithItsSpaceAsOneArgument) {
    // The usual shell form: --clock "2025-03-10 08:30:00" is one argument.
    Options o;
    std::string error;
    EXPECT_TRUE(parseCommandLine({"--clock", "2025-03-10 08:30:00"}, &o, &error)) << error;
    EXPECT_FALSE(parseCommandLine({"--clock", "2025-03-10", "08:30:00"}, &o, &error));
    EXPECT_NE(error.find("--clock '2025-03-10'"), std::string::npos) << error;
}

}  // namespace
