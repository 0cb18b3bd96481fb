// Frame notes: the one-off work of a frame, each kind counted with its own time, on the
// thread that turned them on only.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "engine/base/FrameNotes.h"

namespace {

using eng::FrameNotes;

class FrameNotesTest : public ::testing::Test {
protected:
    void SetUp() override { FrameNotes::setEnabled(true); }
    void TearDown() override { FrameNotes::setEnabled(false); }
};

// "kind=1.23ms" or "kind*N=1.23ms", in the order the kinds first came.
std::string withoutTimes(const std::string& notes) {
    return std::regex_replace(notes, std::regex("=[0-9]+\\.[0-9]{2}ms"), "");
}

TEST_F(FrameNotesTest, CountsEachKindInTheOrderItCameAndTakeClears) {
    { FrameNotes::Scope a("layout"); }
    { FrameNotes::Scope b("texture"); }
    { FrameNotes::Scope c("layout"); }
    { FrameNotes::Scope d("layout"); }
    const std::string notes = FrameNotes::take();
    EXPECT_EQ(withoutTimes(notes), "layout*3,texture") << notes;
    EXPECT_TRUE(std::regex_match(notes, std::regex("layout\\*3=[0-9]+\\.[0-9]{2}ms,texture=[0-9]+\\.[0-9]{2}ms")))
        << notes;
    EXPECT_EQ(FrameNotes::take(), "") << "taken once";

    FrameNotes::setEnabled(false);
    { FrameNotes::Scope e("layout"); }
    FrameNotes::setEnabled(true);
    EXPECT_EQ(FrameNotes::take(), "") << "counted while off";
}

// A layout that makes a texture counts its own time; the texture's is the texture's.
TEST_F(FrameNotesTest, AScopeCountsItsOwnTimeWithoutTheScopesInsideIt) {
    {
        FrameNotes::Scope outer("layout");
        FrameNotes::Scope inner("texture");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::smatch m;
    const std::string notes = FrameNotes::take();
    ASSERT_TRUE(std::regex_match(notes, m, std::regex("texture=([0-9.]+)ms,layout=([0-9.]+)ms"))) << notes;
    EXPECT_GE(std::stod(m[1]), 20.0);
    EXPECT_LT(std::stod(m[2]), std::stod(m[1])) << "the layout counted the texture's time: " << notes;
}

// The picture decoders and the store's own thread do no frame's work.
TEST_F(FrameNotesTest, OnlyTheThreadThatTurnedThemOnCounts) {
    std::thread other([] { FrameNotes::Scope s("flush"); });
    other.join();
    { FrameNotes::Scope mine("scene"); }
    EXPECT_EQ(withoutTimes(FrameNotes::take()), "scene");
}

}  // namespace
