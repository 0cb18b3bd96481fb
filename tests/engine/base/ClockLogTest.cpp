// The game's wall clock (set, started, advanced, parsed) and the log's lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

namespace {

// Checks the wall clock's parsing and its fixed, started and system modes, then the log's
// filtering and line format. Dates are written as local-time text and turned into time values by
// this helper, so most expectations hold in whatever time zone the tests run. Clock mode, log sink
// and minimum level are process-wide state, so each test that changes one has to put it back.
std::time_t at(const char* text) {
    std::time_t t = 0;
    // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failed
    // parse the test goes on.
    EXPECT_TRUE(eng::clock::parse(text, &t)) << text;
    return t;
}

class ClockTest : public ::testing::Test {
protected:
    // Runs after a failed test too, so a fixed or shifted clock never reaches the next one.
    void TearDown() override { eng::clock::useSystem(); }
};

TEST_F(ClockTest, ParsesOnlyRealLocalDates) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 14;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 7;
    // -1 lets mktime work out whether daylight saving applies, as the date is local.
    tm.tm_isdst = -1;
    EXPECT_EQ(at("2026-03-14 09:05:07"), std::mktime(&tm));
    EXPECT_EQ(at("2024-02-29 12:00:00") + 86400, at("2024-03-01 12:00:00"));

    const char* bad[] = {"", "2026-03-14", "2026-03-14 09:05", "2026-3-14 09:05:07", " 2026-03-14 09:05:07",
                         "2026-03-14 09:05:07 ", "2026-03-14T09:05:07", "2026-02-30 00:00:00",
                         "2025-02-29 00:00:00", "2026-13-01 00:00:00", "2026-00-10 00:00:00",
                         "2026-03-14 24:00:00", "2026-03-14 09:60:00", "2026-03-14 09:05:60", "2026-03-14 -9:05:07"};
    for (const char* text : bad) {
        // A marker value that shows whether a failed parse wrote to its output.
        std::time_t t = 123;
        EXPECT_FALSE(eng::clock::parse(text, &t)) << '"' << text << '"';
        EXPECT_EQ(t, 123) << "untouched on failure";
    }
    EXPECT_FALSE(eng::clock::parse(nullptr, nullptr));
}

// The second before the epoch has the time value -1, which is also mktime's failure.
TEST_F(ClockTest, ParsesTheSecondWhoseTimeValueIsMinusOne) {
    const char* oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; afterwards oldTz only tells
    // whether TZ was set.
    const std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    std::time_t t = 0;
    EXPECT_TRUE(eng::clock::parse("1969-12-31 23:59:59", &t));
    // The value alone can't signal failure here, so the returned bool has to.
    EXPECT_EQ(t, -1);
    EXPECT_TRUE(eng::clock::parse("1970-01-01 00:00:00", &t));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(eng::clock::parse("0999-06-01 12:00:00", &t)) << "a year below 1000, written with four digits";
    if (oldTz) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST_F(ClockTest, FixedClockMovesOnlyWhenAdvanced) {
    eng::clock::setFixed(at("2026-01-01 00:00:00"));
    EXPECT_FALSE(eng::clock::isSystem());
    // Days count from 0, so January 1 is day 0.
    EXPECT_EQ(eng::clock::dayOfYear(), 0);
    EXPECT_EQ(eng::clock::now(), at("2026-01-01 00:00:00"));
    eng::clock::advance(86400);
    EXPECT_EQ(eng::clock::dayOfYear(), 1) << "the next day";
    // Neither half second would show in whole seconds; together they move the clock by one.
    eng::clock::advance(0.5);
    eng::clock::advance(0.5);
    EXPECT_EQ(eng::clock::now(), at("2026-01-02 00:00:01")) << "fractions add up";

    eng::clock::setFixed(at("2024-12-31 23:59:59"));  // a leap year's last day
    // 2024 has 366 days, numbered 0 to 365.
    EXPECT_EQ(eng::clock::dayOfYear(), 365);
    eng::clock::advance(1);
    EXPECT_EQ(eng::clock::dayOfYear(), 0);
}

TEST_F(ClockTest, StartedClockRunsOnFromItsStart) {
    const std::time_t start = at("2030-06-01 12:00:00");
    eng::clock::setStart(start);
    EXPECT_GE(eng::clock::now(), start);
    // Real time passes between the calls, hence two seconds of slack.
    EXPECT_LE(eng::clock::now(), start + 2);
    eng::clock::advance(3600);
    EXPECT_GE(eng::clock::now(), start + 3600);
    eng::clock::useSystem();
    EXPECT_TRUE(eng::clock::isSystem());
    // The two clocks are read one after the other and may fall on either side of a second.
    EXPECT_LE(std::abs(eng::clock::now() - std::time(nullptr)), 1);
}

TEST(Log, FormatsLinesForTheSinkAndStderr) {
    std::vector<std::string> lines;
    eng::setLogSink([&](eng::LogLevel level, const std::string& tag, const std::string& msg) {
        lines.push_back(std::string(1, eng::logLevelLetter(level)) + " " + tag + " " + msg);
    });
    // Long enough to show that a 2000-character message arrives uncut.
    const std::string longText(2000, 'x');
    ENG_LOGW("files", "no asset \"%s\" (%d)", "a.png", 3);
    ENG_LOGE("big", "%s!", longText.c_str());
    eng::setLogMinLevel(eng::LogLevel::Warn);
    ENG_LOGI("quiet", "dropped");
    ENG_LOGE("loud", "kept");
    // Back to Debug, or the ENG_LOGD line below would be dropped.
    eng::setLogMinLevel(eng::LogLevel::Debug);
    // The sink refers to the local lines, so it must go before they do; without it the next line
    // goes to stderr.
    eng::setLogSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"W files no asset \"a.png\" (3)", "E big " + longText + "!",
                                               "E loud kept"}));

    ::testing::internal::CaptureStderr();
    ENG_LOGD("main", "started %d", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[D] main: started 1\n");
}

}  // namespace
