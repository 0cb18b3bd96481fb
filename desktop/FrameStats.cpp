#include "desktop/FrameStats.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <cerrno>

#include "desktop/Messages.h"
#include "engine/base/Log.h"

namespace {

// Below 1024 µs every microsecond has its bucket; above, each power of two up to 2^32
// µs (71 minutes) is split in 512, and one last bucket takes everything longer.
constexpr int kExact = 1024;
constexpr int kSplit = 512;
constexpr int kOctaves = 31 - 10 + 1;
constexpr std::size_t kOverflow = kExact + kOctaves * kSplit;
constexpr std::size_t kBuckets = kOverflow + 1;

std::size_t bucketOf(std::uint64_t v) {
    if (v < kExact) return static_cast<std::size_t>(v);
    if (v >= (1ull << 32)) return kOverflow;
    int top = 63 - __builtin_clzll(v);                         // 10 .. 31
    const std::uint64_t sub = (v >> (top - 9)) - kSplit;        // 0 .. 511
    return kExact + static_cast<std::size_t>(top - 10) * kSplit + static_cast<std::size_t>(sub);
}

// The smallest value of a bucket.
std::uint64_t lowestOf(std::size_t bucket) {
    if (bucket < kExact) return bucket;
    const std::size_t octave = (bucket - kExact) / kSplit, sub = (bucket - kExact) % kSplit;
    const int top = static_cast<int>(octave) + 10;
    return (static_cast<std::uint64_t>(kSplit + sub)) << (top - 9);
}

std::uint64_t micros(double seconds) {
    if (!(seconds > 0)) return 0;
    return static_cast<std::uint64_t>(std::llround(seconds * 1e6));
}

}  // namespace

FrameStats::Histogram::Histogram() : buckets_(kBuckets, 0) {}

void FrameStats::Histogram::add(std::uint64_t v) {
    std::uint32_t& b = buckets_[bucketOf(v)];
    if (b != UINT32_MAX) ++b;
    ++count_;
    if (v > max_) max_ = v;
}

std::uint64_t FrameStats::Histogram::percentile(double percent) const {
    if (count_ == 0) return 0;
    // The nearest rank: the value at position ceil(p × n) of the sorted values.
    const double wanted = std::ceil(percent / 100.0 * static_cast<double>(count_));
    const std::uint64_t rank = wanted < 1 ? 1 : static_cast<std::uint64_t>(wanted);
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < buckets_.size(); ++i) {
        seen += buckets_[i];
        if (seen >= rank) return i == kOverflow ? max_ : std::min(lowestOf(i), max_);
    }
    return max_;
}

FrameStats::FrameStats() = default;

FrameStats::~FrameStats() {
    close();
}

bool FrameStats::open(const std::string& path, std::string* error) {
    close();
    writeFailed_ = false;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_ || std::fputs("# frame update_us draw_us steps present_us [work]\n", file_) < 0 || std::fflush(file_) != 0) {
        *error = "--frame-stats '" + shown(path, 200) + "' can't be written: " + errnoText(errno);
        if (file_) std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    path_ = path;
    return true;
}

void FrameStats::add(const eng::FrameTimes& t) {
    const std::uint64_t u = micros(t.updateSeconds), d = micros(t.drawSeconds);
    update_.add(u);
    draw_.add(d);
    // Longer than one frame at 60 Hz: a window would have shown the frame late.
    if (t.updateSeconds + t.drawSeconds > 1.0 / 60) ++overBudget_;
    // Long enough for a player to see the game stop.
    if (t.updateSeconds + t.drawSeconds > 0.7) ++stalls_;
    if (t.steps > 1) ++caughtUp_;
    if (file_ &&
        std::fprintf(file_, "%lu %llu %llu %d %llu%s%s\n", t.frame, static_cast<unsigned long long>(u),
                     static_cast<unsigned long long>(d), t.steps,
                     static_cast<unsigned long long>(micros(t.presentSeconds)), t.work.empty() ? "" : " ",
                     t.work.c_str()) < 0 &&
        !writeFailed_) {
        writeFailed_ = true;
        ENG_LOGE("stats", "the frame statistics '%s' could not be written (%s); the summary still counts",
                 shown(path_, 200).c_str(), errnoText(errno).c_str());
    }
}

std::string FrameStats::summary() const {
    if (update_.count() == 0) return "frame stats: no frames";
    auto times = [](const char* what, const Histogram& h) {
        return std::string(what) + " p50 " + std::to_string(h.percentile(50)) + " us, p99 " +
               std::to_string(h.percentile(99)) + " us, p99.9 " + std::to_string(h.percentile(99.9)) + " us, max " + std::to_string(h.max()) + " us";
    };
    const std::uint64_t n = update_.count();
    return "frame stats: " + std::to_string(n) + (n == 1 ? " frame; " : " frames; ") + times("update", update_) +
           "; " + times("draw", draw_) + "; " + std::to_string(overBudget_) + " over 16.7 ms, " + std::to_string(stalls_) + " over 700 ms; " + std::to_string(caughtUp_) + " caught up";
}

void FrameStats::close() {
    if (!file_) return;
    if (std::fclose(file_) != 0 && !writeFailed_) {
        writeFailed_ = true;
        ENG_LOGE("stats", "the frame statistics '%s' could not be completed (%s)", shown(path_, 200).c_str(),
                 errnoText(errno).c_str());
    }
    file_ = nullptr;
}
