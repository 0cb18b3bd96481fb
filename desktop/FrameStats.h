// Frame statistics for --frame-stats FILE: one line per frame of the loop,
//
//   FRAME UPDATE_US DRAW_US STEPS PRESENT_US [WORK]
//
// (the frame count after it, the time of its updates and of its drawing in
// microseconds, the steps it ran: always 1 headless, 1 to 4 in a window, the time
// the display took it in: with vsync, mostly the wait for the display; and, when the
// frame did any, its one-off work, such as "layout=2.31ms,texture*3=12.40ms": what a
// late frame spent its time on, see engine/base/FrameNotes.h), and at the
// end a one-line summary: frames, p50, p99, p99.9 and max of update and draw, the
// frames whose update and drawing together took longer than a 60 Hz frame (16.7 ms)
// and than 700 ms (a stall anyone sees), and the frames that had to catch up, running
// more than one step (in a window: a display frame was missed). The
// percentiles come from histograms of a fixed size (steps of 1 µs below 1 ms, then of
// 1/512 of the value), so a session of any length keeps the same memory (about 100 KB).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

class FrameStats {
public:
    FrameStats();
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    // Creates the file with its header comment; false and `error` if it can't be written.
    bool open(const std::string& path, std::string* error);
    bool isOpen() const { return file_ != nullptr; }
    void add(const eng::FrameTimes& times);   // one line, and the summary's counts
    // "frame stats: 1200 frames; update p50 85 us, p99 240 us, p99.9 800 us, max 1210 us;
    // draw p50 ...; 3 over 16.7 ms, 0 over 700 ms; 2 caught up" ("no frames" before the first).
    std::string summary() const;
    void close();                             // the file is complete (a failure to write it is logged once)
    bool failed() const { return writeFailed_; }   // a line could not be written

    // The histogram of one time, in whole microseconds.
    class Histogram {
    public:
        Histogram();
        void add(std::uint64_t micros);
        // The smallest time that at least `percent` % of the values are at most (to
        // 1/512 of it above 1 ms, the max beyond 71 minutes); 0 when empty.
        std::uint64_t percentile(double percent) const;
        std::uint64_t max() const { return max_; }
        std::uint64_t count() const { return count_; }

    private:
        std::vector<std::uint32_t> buckets_;
        std::uint64_t count_ = 0, max_ = 0;
    };

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    Histogram update_, draw_;
    std::uint64_t overBudget_ = 0, stalls_ = 0, caughtUp_ = 0;
    bool writeFailed_ = false;
};
