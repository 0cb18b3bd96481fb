// The write-ahead log reader (eng::walcheck) on a store and its log, as a damaged
// phone may leave them. The input: two bytes (big-endian) giving the main file's
// length, the main file, then the log. Promises checked: the report's counts agree
// with each other (usable frames within the whole ones, a loss only past a bad frame),
// and the images built from them stay the main file when no frame is usable, never
// larger than a store can be.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/settings/WalCheck.h"
#include "fuzz/FuzzSupport.h"

namespace {

// No store of ours is larger (the reader's own limit); an image may hold one page more.
constexpr std::size_t kLargest = (std::size_t{64} << 20) + 65536;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t dbSize = std::min<std::size_t>(size - 2, (std::size_t{data[0]} << 8) | data[1]);
    const std::string db(reinterpret_cast<const char*>(data) + 2, dbSize);
    const std::string wal(reinterpret_cast<const char*>(data) + 2 + dbSize, size - 2 - dbSize);

    namespace wc = eng::walcheck;
    const wc::Report r = wc::checkWal(db, wal);
    FUZZ_CHECK(r.frames >= 0 && r.usableFrames >= 0 && r.usableFrames <= r.frames,
               std::to_string(r.usableFrames) + " usable of " + std::to_string(r.frames) + " frames");
    FUZZ_CHECK(r.present == (r.frames > 0), "present said of a log with " + std::to_string(r.frames) + " frames");
    FUZZ_CHECK(r.firstBadFrame == -1 || (r.firstBadFrame >= r.usableFrames && r.firstBadFrame < r.frames),
               "the first bad frame " + std::to_string(r.firstBadFrame) + " of " + std::to_string(r.frames));
    FUZZ_CHECK(!r.lost || r.firstBadFrame >= 0, "a loss without a bad frame");
    FUZZ_CHECK(r.detail.empty() || r.firstBadFrame >= 0, "an account of a log with nothing bad: " + r.detail);

    const std::string usable = wc::applyWal(db, wal, r);
    if (r.usableFrames == 0) FUZZ_CHECK(usable == db, "the main file changed by a log with no usable frame");
    FUZZ_CHECK(usable.size() <= std::max(db.size(), kLargest), "an image of " + std::to_string(usable.size()) + " bytes");
    if (r.pageSize > 0 && r.usableFrames > 0 && usable.size() > db.size())
        FUZZ_CHECK(usable.size() % static_cast<std::size_t>(r.pageSize) == 0, "an image of part of a page");

    const std::string whole = wc::applyWhole(db, wal, r);
    FUZZ_CHECK(whole.size() <= std::max(db.size(), kLargest), "a whole image of " + std::to_string(whole.size()) + " bytes");
    return 0;
}
