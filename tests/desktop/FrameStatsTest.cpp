// Frame statistics: a line per frame, and percentiles from fixed-size histograms that
// are exact below 1 ms and within 1/512 above.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/FrameStats.h"
#include "tests/support/TestFiles.h"

namespace {

TEST(FrameStatsHistogram, GivesNearestRankPercentilesAndTheExactMax) {
    struct Case {
        const char* name;
        std::vector<std::uint64_t> values;
        std::uint64_t p50, p99, p999, max;
    };
    std::vector<std::uint64_t> hundred;
    for (std::uint64_t v = 1; v <= 100; ++v) hundred.push_back(v);
    std::vector<std::uint64_t> slowTail(990, 80);
    for (int i = 0; i < 10; ++i) slowTail.push_back(20000 + i);
    const Case cases[] = {
        {"nothing yet", {}, 0, 0, 0, 0},
        {"one value", {42}, 42, 42, 42, 42},
        {"1 to 100", hundred, 50, 99, 100, 100},
        // p99.9 falls in the 1 % tail: the 999th value, 20 008, in the bucket from 20 000
        {"a tail of 1 %", slowTail, 80, 80, 20000, 20009},
        // Above 1 ms a bucket is 1/512 of its value wide: 16 667 µs reads as 16 640.
        {"above 1 ms", {16667, 16667, 16667}, 16640, 16640, 16640, 16667},
        {"zero and a long stall", {0, 0, 5000000000ull}, 0, 5000000000ull, 5000000000ull, 5000000000ull},
    };
    for (const Case& c : cases) {
        FrameStats::Histogram h;
        for (std::uint64_t v : c.values) h.add(v);
        EXPECT_EQ(h.percentile(50), c.p50) << c.name;
        EXPECT_EQ(h.percentile(99), c.p99) << c.name;
        EXPECT_EQ(h.percentile(99.9), c.p999) << c.name;
        EXPECT_EQ(h.max(), c.max) << c.name;
        EXPECT_EQ(h.count(), c.values.size()) << c.name;
    }
    // The resolution holds over the whole range: within 0.2 % of the value.
    for (std::uint64_t v : {1023ull, 1024ull, 1500ull, 99999ull, 123456789ull}) {
        FrameStats::Histogram h;
        h.add(v);
        h.add(v + 1000000000ull);   // the max, so the percentile is read from its bucket
        EXPECT_LE(h.percentile(50), v);
        EXPECT_GE(static_cast<double>(h.percentile(50)), static_cast<double>(v) * (1 - 1.0 / 512)) << v;
    }
}

TEST(FrameStats, WritesALinePerFrameAndSumsUpAtTheEnd) {
    TempDir dir("frame-stats");
    FrameStats stats;
    EXPECT_EQ(stats.summary(), "frame stats: no frames");
    std::string error;
    ASSERT_TRUE(stats.open(dir / "stats.txt", &error)) << error;
    stats.add({.frame = 1, .steps = 1, .updateSeconds = 0.000120, .drawSeconds = 0.004});
    stats.add({.frame = 2, .steps = 1, .updateSeconds = 0.000080, .drawSeconds = 0.0166});   // 16.68 ms: late
    stats.add({.frame = 6, .steps = 4, .updateSeconds = 0.000400, .drawSeconds = 0.0, .presentSeconds = 0.015,
               .work = "layout=0.30ms"});
    stats.add({.frame = 7, .steps = 1, .updateSeconds = 0.75, .drawSeconds = 0.0001});       // a stall
    stats.close();
    EXPECT_EQ(stats.summary(),
              "frame stats: 4 frames; update p50 120 us, p99 749568 us, p99.9 749568 us, max 750000 us; "
              "draw p50 100 us, p99 16576 us, p99.9 16576 us, max 16600 us; 2 over 16.7 ms, 1 over 700 ms; 1 caught up");

    std::ifstream in(dir / "stats.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "# frame update_us draw_us steps present_us [work]\n1 120 4000 1 0\n2 80 16600 1 0\n"
                          "6 400 0 4 15000 layout=0.30ms\n7 750000 100 1 0\n");

    FrameStats refused;
    EXPECT_FALSE(refused.open(dir.path(), &error)) << "a folder";
    EXPECT_NE(error.find("--frame-stats"), std::string::npos) << error;
}

}  // namespace
