#include "engine/settings/WalCheck.h"

#include <cstdint>
#include <map>

namespace eng::walcheck {

namespace {

const std::uint32_t kMagic = 0x377f0682;   // the low bit: checksums in big-endian words
const std::uint32_t kVersion = 3007000;
const std::size_t kHeaderSize = 32;
const std::size_t kFrameHeaderSize = 24;
const std::size_t kMaxImage = std::size_t{64} << 20;

std::uint32_t be32(const std::string& s, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t le32(const std::string& s, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// SQLite's log checksum: pairs of 32-bit words, each sum carried into the other.
struct Sum {
    std::uint32_t s0 = 0, s1 = 0;
    void add(const std::string& s, std::size_t at, std::size_t n, bool bigEndian) {
        for (std::size_t i = at; i + 8 <= at + n; i += 8) {
            s0 += (bigEndian ? be32(s, i) : le32(s, i)) + s1;
            s1 += (bigEndian ? be32(s, i + 4) : le32(s, i + 4)) + s0;
        }
    }
};

bool validPageSize(std::uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// The page size the main file's header gives (1 stands for 65536), 0 if none.
int dbPageSize(const std::string& db) {
    if (db.size() < 100) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(db.data());
    const std::uint32_t size = (std::uint32_t{p[16]} << 8) | p[17];
    if (size == 1) return 65536;
    return validPageSize(size) ? static_cast<int>(size) : 0;
}

std::string page(const std::string& image, std::uint32_t number, int pageSize) {
    const std::size_t at = static_cast<std::size_t>(number - 1) * static_cast<std::size_t>(pageSize);
    if (at >= image.size()) return std::string(static_cast<std::size_t>(pageSize), '\0');
    std::string out = image.substr(at, static_cast<std::size_t>(pageSize));
    out.resize(static_cast<std::size_t>(pageSize), '\0');
    return out;
}

}  // namespace

Report checkWal(const std::string& db, const std::string& wal) {
    Report r;
    if (wal.size() < kHeaderSize) return r;
    const std::uint32_t magic = be32(wal, 0);
    const bool bigEndian = (magic & 1) != 0;
    Sum header;
    header.add(wal, 0, 24, bigEndian);
    r.headerValid = (magic & ~1u) == kMagic && be32(wal, 4) == kVersion && validPageSize(be32(wal, 8)) &&
                    header.s0 == be32(wal, 24) && header.s1 == be32(wal, 28);
    // A damaged header may misstate the page size: the main file's is the one to trust then.
    r.pageSize = r.headerValid ? static_cast<int>(be32(wal, 8)) : dbPageSize(db);
    if (r.pageSize == 0) r.pageSize = validPageSize(be32(wal, 8)) ? static_cast<int>(be32(wal, 8)) : 1024;
    const std::size_t frameSize = kFrameHeaderSize + static_cast<std::size_t>(r.pageSize);
    r.frames = static_cast<long>((wal.size() - kHeaderSize) / frameSize);
    r.present = r.frames > 0;
    if (!r.present) return r;
    const std::uint32_t salt1 = be32(wal, 16), salt2 = be32(wal, 20);
    auto frameAt = [&](long i) { return kHeaderSize + static_cast<std::size_t>(i) * frameSize; };
    // A frame of this log's generation carries the header's salts; one flipped byte
    // changes at most one of the two, and an older generation has both different.
    auto ofThisLog = [&](long i) { return be32(wal, frameAt(i) + 8) == salt1 || be32(wal, frameAt(i) + 12) == salt2; };

    // What SQLite's recovery accepts: whole valid frames, up to the last commit among them.
    long valid = 0;
    if (r.headerValid) {
        Sum chain = header;
        for (long i = 0; i < r.frames; ++i) {
            const std::size_t at = frameAt(i);
            if (be32(wal, at + 8) != salt1 || be32(wal, at + 12) != salt2 || be32(wal, at) == 0) break;
            Sum next = chain;
            next.add(wal, at, 8, bigEndian);
            next.add(wal, at + kFrameHeaderSize, static_cast<std::size_t>(r.pageSize), bigEndian);
            if (next.s0 != be32(wal, at + 16) || next.s1 != be32(wal, at + 20)) break;
            chain = next;
            valid = i + 1;
            if (be32(wal, at + 4) != 0) r.usableFrames = i + 1;
        }
    }
    // Past the valid frames: anything of this log's generation was meant to count.
    long firstBad = -1;
    for (long i = valid; i < r.frames; ++i) {
        if (ofThisLog(i)) {
            firstBad = i;
            break;
        }
    }
    if (!r.headerValid && firstBad < 0) return r;   // a header over nothing of its own
    if (firstBad < 0) return r;                     // at most a transaction cut off by a kill
    r.firstBadFrame = firstBad;

    // What the log would have given, had it been whole, against what SQLite will give.
    const std::string usable = applyWal(db, wal, r);
    std::map<std::uint32_t, long> latest;   // page -> its last frame of this generation past the usable ones
    const std::uint32_t plausible = static_cast<std::uint32_t>(kMaxImage / static_cast<std::size_t>(r.pageSize));
    for (long i = r.usableFrames; i < r.frames; ++i) {
        if (!ofThisLog(i)) continue;
        const std::uint32_t number = be32(wal, frameAt(i));
        // A frame of ours whose page number is damaged: which page it held is unknown,
        // and SQLite will not use it.
        if (number == 0 || number > plausible) r.lost = true;
        else latest[number] = i;
    }
    for (const auto& [number, i] : latest) {
        if (r.lost) break;
        const std::string meant = wal.substr(frameAt(i) + kFrameHeaderSize, static_cast<std::size_t>(r.pageSize));
        if (meant != page(usable, number, r.pageSize)) {
            r.lost = true;
            break;
        }
    }
    if (!r.headerValid) {
        r.detail = "the log's header fails its checksum, so SQLite reads none of its " + std::to_string(r.frames) +
                   " frames";
    } else {
        const std::size_t at = frameAt(firstBad);
        const bool salts = be32(wal, at + 8) == salt1 && be32(wal, at + 12) == salt2;
        r.detail = "frame " + std::to_string(firstBad + 1) + " of " + std::to_string(r.frames) + " of the log " +
                   (salts ? "fails its checksum" : "has a damaged salt") + ", so SQLite reads only the first " +
                   std::to_string(r.usableFrames);
    }
    return r;
}

std::string applyWal(const std::string& db, const std::string& wal, const Report& report) {
    std::string image = db;
    if (report.usableFrames <= 0 || report.pageSize <= 0) return image;
    const std::size_t pageSize = static_cast<std::size_t>(report.pageSize);
    const std::size_t frameSize = kFrameHeaderSize + pageSize;
    std::uint32_t pages = 0;
    for (long i = 0; i < report.usableFrames; ++i) {
        const std::size_t at = kHeaderSize + static_cast<std::size_t>(i) * frameSize;
        const std::size_t offset = static_cast<std::size_t>(be32(wal, at) - 1) * pageSize;
        if (offset >= kMaxImage) continue;   // no store of ours is this large: a made-up frame
        if (image.size() < offset + pageSize) image.resize(offset + pageSize, '\0');
        image.replace(offset, pageSize, wal, at + kFrameHeaderSize, pageSize);
        if (be32(wal, at + 4) != 0) pages = be32(wal, at + 4);
    }
    if (pages != 0 && static_cast<std::size_t>(pages) * pageSize < kMaxImage)
        image.resize(static_cast<std::size_t>(pages) * pageSize, '\0');
    return image;
}

std::string applyWhole(const std::string& db, const std::string& wal, const Report& report) {
    std::string image = applyWal(db, wal, report);
    if (report.pageSize <= 0 || report.frames <= report.usableFrames || wal.size() < kHeaderSize) return image;
    const std::size_t pageSize = static_cast<std::size_t>(report.pageSize);
    const std::size_t frameSize = kFrameHeaderSize + pageSize;
    const std::uint32_t salt1 = be32(wal, 16), salt2 = be32(wal, 20);
    auto frameAt = [&](long i) { return kHeaderSize + static_cast<std::size_t>(i) * frameSize; };
    auto ofThisLog = [&](long i) { return be32(wal, frameAt(i) + 8) == salt1 || be32(wal, frameAt(i) + 12) == salt2; };
    long last = -1;   // the last frame of this generation marked as a commit
    for (long i = report.usableFrames; i < report.frames; ++i)
        if (ofThisLog(i) && be32(wal, frameAt(i) + 4) != 0) last = i;
    std::uint32_t pages = 0;
    for (long i = report.usableFrames; i <= last; ++i) {
        if (!ofThisLog(i)) continue;
        const std::size_t at = frameAt(i);
        const std::uint32_t number = be32(wal, at);
        if (number == 0) continue;
        const std::size_t offset = static_cast<std::size_t>(number - 1) * pageSize;
        if (offset >= kMaxImage) continue;
        if (image.size() < offset + pageSize) image.resize(offset + pageSize, '\0');
        image.replace(offset, pageSize, wal, at + kFrameHeaderSize, pageSize);
        if (be32(wal, at + 4) != 0) pages = be32(wal, at + 4);
    }
    if (pages != 0 && static_cast<std::size_t>(pages) * pageSize < kMaxImage &&
        static_cast<std::size_t>(pages) * pageSize >= image.size() / 2)
        image.resize(static_cast<std::size_t>(pages) * pageSize, '\0');
    return image;
}

}  // namespace eng::walcheck
