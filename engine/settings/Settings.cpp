#include "engine/settings/Settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/FrameNotes.h"
#include "engine/base/Log.h"
#include "engine/files/RenameNoReplace.h"
#include "engine/settings/WalCheck.h"

namespace eng {

namespace {

const char* const kTag = "settings";
const int kCheckpointPages = 1000;       // the background copies a log of about 1 MB ...
const int kCheckpointPagesNow = 16000;   // ... and a set does at 16 MB (only in a long burst)

struct Value {
    enum class Type { Bool, Int, Float, String } type = Type::Int;
    long long i = 0;   // Bool (0/1) and Int
    double f = 0;      // Float
    std::string s;     // String
    long long at = 0;  // when it was written (a salvaged value keeps its own; 0: now)
};

const char* typeName(Value::Type t) {
    switch (t) {
        case Value::Type::Bool: return "bool";
        case Value::Type::Int: return "int";
        case Value::Type::Float: return "float";
        case Value::Type::String: return "string";
    }
    return "string";
}

// Strict number parsing: the whole text, no surrounding blanks.
std::optional<long long> parseInt(const std::string& s) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseReal(const std::string& s) {
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE) return std::nullopt;
    return v;
}

std::optional<bool> asBool(const Value& v) {
    switch (v.type) {
        case Value::Type::Bool:
        case Value::Type::Int: return v.i != 0;
        case Value::Type::Float:
            if (std::isnan(v.f)) return std::nullopt;
            return v.f != 0;
        case Value::Type::String:
            if (v.s == "true" || v.s == "1") return true;
            if (v.s == "false" || v.s == "0") return false;
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<long long> asInt(const Value& v) {
    switch (v.type) {
        case Value::Type::Bool:
        case Value::Type::Int: return v.i;
        case Value::Type::Float:
            if (!std::isfinite(v.f) || std::fabs(v.f) > 9.0e18) return std::nullopt;
            return std::llround(v.f);
        case Value::Type::String: return parseInt(v.s);
    }
    return std::nullopt;
}

std::optional<double> asReal(const Value& v) {
    switch (v.type) {
        case Value::Type::Bool:
        case Value::Type::Int: return static_cast<double>(v.i);
        case Value::Type::Float: return v.f;
        case Value::Type::String: return parseReal(v.s);
    }
    return std::nullopt;
}

std::string asString(const Value& v) {
    switch (v.type) {
        case Value::Type::Bool: return v.i ? "true" : "false";
        case Value::Type::Int: return std::to_string(v.i);
        case Value::Type::Float: {
            char buf[64];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v.f));
            return ec == std::errc() ? std::string(buf, end) : std::string();
        }
        case Value::Type::String: return v.s;
    }
    return v.s;
}

bool fileExists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

std::string quote(const std::string& p) {
    return "\"" + p + "\"";
}

std::string parentOf(const std::string& p) {
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

// Sentences about a path named by `what` ("the folder \"/x\"", "\"/x/settings.db-wal\"",
// or "" for the store itself, which the line has named already).
std::string denied(const std::string& what) {
    return what.empty() ? "permission denied" : what + ": permission denied";
}
std::string is(const std::string& what, const std::string& rest) {
    return (what.empty() ? "it" : what) + " " + rest;
}
std::string failed(const std::string& what, int err) {
    if (err == EACCES || err == EPERM) return denied(what);
    if (err == EROFS) return is(what, "is on a read-only drive");
    return (what.empty() ? std::string() : what + ": ") + std::strerror(err);
}

// What a path that can't be reached is, in the player's words; "" if it is there.
std::string unreachable(const std::string& p, const std::string& what) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
        if (errno == ENOTDIR) return "";   // a folder above is the problem
        return errno == ENOENT ? is(what, "is missing") : failed(what, errno);
    }
    if (S_ISLNK(st.st_mode) && ::stat(p.c_str(), &st) != 0) {
        const int err = errno;
        char target[4096];
        const ssize_t n = ::readlink(p.c_str(), target, sizeof target - 1);
        const std::string to = quote(n > 0 ? std::string(target, static_cast<size_t>(n)) : "?");
        return err == ENOENT ? is(what, "is a link whose target " + to + " is missing")
                             : is(what, "is a link to " + to + ": " + std::strerror(err));
    }
    return "";
}

// What keeps the file system from giving SQLite the store at `path` (to read it, or
// with `writing` to write it too), in the player's words: "permission denied", "it is
// a link whose target ... is missing", "it is a folder"; "" when nothing is found and
// SQLite's own message has to do. None of these is damage: the files stay as they are.
std::string accessProblem(const std::string& path, bool writing) {
    // The folders on the way, from the top: the first that can't be passed is the cause.
    const std::string dir = parentOf(path);
    std::vector<std::string> folders;
    for (std::string d = dir; !d.empty(); d = d == "/" || d == "." ? std::string() : parentOf(d)) folders.push_back(d);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        const std::string what = "the folder " + quote(*it);
        std::string problem = unreachable(*it, what);
        if (!problem.empty()) return problem;
        struct stat st {};
        if (::stat(it->c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return quote(*it) + " is not a folder";
        // With the process's own rights (root's override, or not).
        if (::faccessat(AT_FDCWD, it->c_str(), X_OK, AT_EACCESS) != 0) return failed(what, errno);
    }
    // The store and the two files SQLite keeps beside it in WAL mode.
    bool storeThere = false;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string p = path + suffix;
        const std::string what = *suffix ? quote(p) : std::string();
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 && errno == ENOENT) continue;   // made when needed
        std::string problem = unreachable(p, what);
        if (!problem.empty()) return problem;
        if (::stat(p.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) return is(what, "is a folder");
        if (!S_ISREG(st.st_mode)) return is(what, "is not a file");
        if (!*suffix) storeThere = true;
        if (::faccessat(AT_FDCWD, p.c_str(), writing ? R_OK | W_OK : R_OK, AT_EACCESS) != 0) return failed(what, errno);
    }
    // A store, or a log, not made yet needs a folder it may write in.
    if ((writing || !storeThere) && ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EROFS)) {
        return failed("the folder " + quote(dir), errno);
    }
    return "";
}

// `text` as one line of UTF-8: control bytes (line breaks) as blanks, bytes that are no
// UTF-8 (quoted from a damaged file) as '?'.
std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
            ++i;
            continue;
        }
        // The length a lead byte announces, and its continuation bytes (overlong forms and
        // surrogates are let through: they are rare and harmless in a log line).
        const std::size_t length = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (whole) {
            out.append(text, i, length);
            i += length;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

// Makes a directory entry (a new store, a moved-aside file) survive a power loss.
void syncDirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}


// The time that set-aside copies are named after and values are stamped with: the
// real clock, never the game's (a session started with last year's --clock would
// otherwise name today's copy after last year).
std::time_t realNow() { return std::time(nullptr); }

std::string localText(std::time_t t, const char* format) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// The whole of a regular file (no store of ours is larger than `limit`).
bool readFile(const std::string& path, std::string* out, std::size_t limit = std::size_t{64} << 20) {
    out->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > limit) {
        ::close(fd);
        return false;
    }
    out->resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out->size()) {
        const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    out->resize(got);
    ::close(fd);
    return true;
}

// A copy that never replaces a file; false (errno set) if it can't be made whole.
bool copyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!readFile(from, &bytes)) return false;
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += static_cast<std::size_t>(n);
    }
    const int err = errno;
    ::close(fd);
    if (put == bytes.size()) return true;
    ::unlink(to.c_str());   // half a copy is no copy
    errno = err;
    return false;
}

bool mayWrite(const std::string& p) { return ::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0; }

bool isFullDisk(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// The system's reason behind a failed write of SQLite's. SQLite says "disk I/O error"
// for a write past the file size limit and at times for a full drive, and keeps no
// errno: the limit and the drive's free room tell them apart.
int writeErrno(sqlite3* db, const std::string& path) {
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xff) == SQLITE_FULL) return ENOSPC;
    if (const int err = sqlite3_system_errno(db)) return err;
    if ((code & 0xff) != SQLITE_IOERR) return 0;
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return EFBIG;
    struct statvfs fs {};
    const std::string dir = parentOf(path);
    if (::statvfs(dir.c_str(), &fs) == 0 && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < 256 * 1024)
        return ENOSPC;
    return 0;
}

// What a failed SQLite call means to a player; `err` is the system's errno behind it.
std::string inPlayersWords(int code, int err) {
    if (err == EDQUOT) return "the storage allowed to the game is used up";
    if (err == EFBIG) return "the game may not write files this large (a file size limit)";
    if (err == ENOSPC || code == SQLITE_FULL) return "the storage is full";
    if (err == EACCES || err == EPERM || code == SQLITE_PERM) return "permission denied";
    if (err == EROFS) return "it is on a read-only drive";
    switch (code) {
        case SQLITE_NOTADB: return "it is not a saved game (not a database)";
        case SQLITE_CORRUPT: return "it is damaged";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "another program is using it";
        case SQLITE_IOERR: return "the storage could not be read or written (an I/O error)";
        case SQLITE_CANTOPEN: return err ? std::string("it could not be opened: ") + std::strerror(err) : "it could not be opened";
        case SQLITE_READONLY: return "it can only be read";
        default: return "it could not be used";
    }
}

// SQLite's own message with the system's error behind it, for the engineer.
std::string detailOf(sqlite3* db, const std::string& message) {
    std::string out = printable(message);
    const int err = db ? sqlite3_system_errno(db) : 0;
    if (err != 0) out += std::string(", ") + std::strerror(err);
    return out;
}

// A store cut short (a copy that stopped, a drive pulled out) is shorter than its
// header says: the player hears "cut short" rather than SQLite's page arithmetic.
std::string cutShort(const std::string& path) {
    std::string head;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size < 100) return "";
    if (!readFile(path, &head)) return "";
    const auto* p = reinterpret_cast<const unsigned char*>(head.data());
    std::uint32_t pageSize = (std::uint32_t{p[16]} << 8) | p[17];
    if (pageSize == 1) pageSize = 65536;
    const std::uint32_t pages = (std::uint32_t{p[28]} << 24) | (std::uint32_t{p[29]} << 16) | (std::uint32_t{p[30]} << 8) | p[31];
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return "";
    const std::uint64_t whole = std::uint64_t{pages} * pageSize;
    if (pages == 0 || whole <= static_cast<std::uint64_t>(st.st_size)) {
        if (st.st_size % pageSize == 0) return "";
        return "cut short: " + std::to_string(st.st_size) + " bytes, not a whole number of its " +
               std::to_string(pageSize) + "-byte pages";
    }
    return "cut short: " + std::to_string(st.st_size) + " of its " + std::to_string(whole) + " bytes";
}

// The names of `keys` for a line: "\"a\"", "\"a\" and \"b\"", "\"a\", \"b\" and 3 more".
template <typename Keys>
std::string nameKeys(const Keys& keys, const std::function<std::string(const std::string&)>& withValue = {}) {
    std::vector<std::string> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    const std::size_t shown = sorted.size() > 6 ? 5 : sorted.size();
    std::string out;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) out += i + 1 == sorted.size() ? " and " : ", ";
        out += "\"" + printable(sorted[i]) + "\"" + (withValue ? withValue(sorted[i]) : std::string());
    }
    if (shown < sorted.size()) out += " and " + std::to_string(sorted.size() - shown) + " more";
    return out;
}

// The check kept beside each value: FNV-1a over the key, the type, the value and its
// time, each ended by a zero byte. Any one changed byte changes it.
class Fnv {
public:
    void add(const char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
        h_ = (h_ ^ 0) * 0x100000001b3ull;
    }
    void add(const std::string& s) { add(s.data(), s.size()); }
    long long value() const { return static_cast<long long>(h_); }

private:
    unsigned long long h_ = 0xcbf29ce484222325ull;
};

long long valueSum(const std::string& key, const Value& v, long long at) {
    Fnv h;
    h.add(key);
    h.add(typeName(v.type));
    switch (v.type) {
        case Value::Type::Bool:
        case Value::Type::Int: h.add(std::to_string(v.i)); break;
        case Value::Type::Float: {
            if (std::isnan(v.f)) {
                h.add("nan");   // SQLite keeps a NaN as NULL
            } else {
                char bits[8];
                std::memcpy(bits, &v.f, sizeof bits);
                h.add(bits, sizeof bits);
            }
            break;
        }
        case Value::Type::String: h.add(v.s); break;
    }
    h.add(std::to_string(at));
    return h.value();
}

const long long kReserveBytes = 128 * 1024;
const char* const kReserveSuffix = ".reserve";

// Room kept on the drive for the store's next commit when the drive fills up: a file
// of real blocks, given back (deleted) when a write fails for want of space.
void makeReserve(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && st.st_size >= kReserveBytes) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    bool ok = ::posix_fallocate(fd, 0, kReserveBytes) == 0;
    if (!ok) {   // a file system without fallocate: blocks of zeros take the room as well
        static const char zeros[4096] = {};
        ok = true;
        for (long long at = 0; ok && at < kReserveBytes; at += sizeof zeros)
            ok = ::pwrite(fd, zeros, sizeof zeros, at) == static_cast<ssize_t>(sizeof zeros);
    }
    ::close(fd);
    if (!ok) ::unlink(path.c_str());   // no room for it now: made again once there is
}

}  // namespace

struct Settings::Impl {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    bool checked = true;                       // each value is kept with its check and time
    std::unordered_map<std::string, Value> values;
    std::unordered_set<std::string> pending;   // kept in memory, not yet written
    WriteObserver observer;

    // What keeps values from the file, and what has been said about it.
    std::string readOnlyWhy;                   // opened for reading only: why (said at open)
    enum class Trouble { None, Full, Other } trouble = Trouble::None;   // the writes fail now
    bool troubleSaid = false, recoverySaid = false;   // each said once a session (a limit may come and go)
    bool reserveGiven = false;                 // the reserve was given back in this spell
    int checkpointPages = kCheckpointPages;    // the log's length that the store's thread copies
    bool unopenedLogged = false;

    // The store's thread: with a connection of its own it copies a long log into the
    // file and makes the store durable (the disk syncs), so that no set and no flush
    // on the main thread waits for the disk; it also keeps the reserve.
    std::thread worker;
    std::mutex workerMutex;
    std::condition_variable workerWake, workerDone;
    bool checkpointWanted = false, reserveWanted = false, workerStop = false;
    unsigned long flushesAsked = 0, flushesDone = 0;
    bool flushFailed = false;                  // since the last wait
    std::string flushWhy;

    ~Impl() { closeDb(); }

    struct Load {
        bool ok = true;
        std::string why;                       // the engineer's account of a failure
        int code = SQLITE_OK;
        std::vector<std::string> damagedKeys;  // values that fail their check
        long long newestAt = 0;                // the newest value's time (0: none known)
    };

    static int onWalCommit(void* self, sqlite3*, const char*, int pages);
    void workerLoop();
    void startWorker();
    void stopWorker();
    void askWorker(bool checkpoint, bool flush, bool reserve);
    bool syncNow(sqlite3* conn, std::string* why);

    enum class Access { ReadWrite, ReadOnly };
    bool openSqlite(std::string* why, int* code, bool checkIt = true);
    bool openImage(const std::string& image, std::string* why, int* code);
    bool check(std::string* why, int* code);
    bool prepareWritable(std::string* why, int* code);
    bool exec(const char* sql, std::string* why = nullptr);
    bool isEmptyFile();
    Load loadAll();
    bool prepareStatement();
    void closeDb();
    bool write(const std::string& key, const Value& v, long long at, std::string* why, int* err);
    bool writePending(std::string* why, int* err);
    void commitPending();
    void store(const std::string& key, Value v);
    void storeMany(std::vector<std::pair<std::string, Value>> changes);
    void logUnopened(const std::string& key);
    std::string setAsideName() const;
    bool moveAside(std::string* movedTo, std::string* why);
    bool salvage(const Load& load, const std::string& why, int code, bool integrity);
    std::string writeProblem(bool* readable);
    template <typename Keys>
    void tell(bool committed, const Keys& keys) const;
    const Value* find(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }
    std::string reservePath() const { return path + kReserveSuffix; }
};

bool Settings::Impl::exec(const char* sql, std::string* why) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK && why) *why = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return rc == SQLITE_OK;
}

bool Settings::Impl::isEmptyFile() {
    sqlite3_stmt* q = nullptr;
    bool empty = false;
    if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        empty = sqlite3_column_int64(q, 0) == 0;
    sqlite3_finalize(q);
    return empty;
}

// Why the store can't be written now ("" if it can), in the player's words; `readable`
// tells whether its values can still be read. Mends what a read-only spell left: a
// "-shm" or "-wal" of ours that SQLite made without write permission (it copies the
// store's mode) would keep every later launch from writing.
std::string Settings::Impl::writeProblem(bool* readable) {
    *readable = false;
    const std::string dir = parentOf(path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return accessProblem(path, false);
        if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return accessProblem(path, true);
        return "";   // made when opened
    }
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) {
        std::string problem = accessProblem(path, false);
        return problem.empty() ? "it can't be read" : problem;
    }
    *readable = true;
    const bool dirWritable = ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string p = path + suffix;
        struct stat side {};
        if (::lstat(p.c_str(), &side) != 0 || !S_ISREG(side.st_mode) || mayWrite(p)) continue;
        if (dirWritable && mayWrite(path) && side.st_uid == ::geteuid() &&
            ::chmod(p.c_str(), (side.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0) {
            ENG_LOGI(kTag, "\"%s\" was left read-only by an earlier launch; made writable again", p.c_str());
        }
    }
    if (!mayWrite(path) || !dirWritable) {
        std::string problem = accessProblem(path, true);
        return problem.empty() ? "the store is read-only" : problem;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string p = path + suffix;
        struct stat side {};
        if (::lstat(p.c_str(), &side) != 0) continue;
        if (!S_ISREG(side.st_mode) || !mayWrite(p)) {
            std::string problem = accessProblem(path, true);
            return problem.empty() ? quote(p) + " can't be written" : problem;
        }
    }
    return "";
}

bool Settings::Impl::openSqlite(std::string* why, int* code, bool checkIt) {
    *code = SQLITE_OK;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *why = db ? detailOf(db, sqlite3_errmsg(db)) : sqlite3_errstr(rc);
        *code = rc & 0xff;
        if (db && isFullDisk(writeErrno(db, path))) *code = SQLITE_FULL;
        closeDb();
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 1000);
    // Until the file has passed the check, closing must leave it and its log exactly
    // as they were (no checkpoint into a damaged file, no removal of the -wal file),
    // so that the copy moved aside is the one that was found.
    int keepWal = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keepWal);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (!checkIt) return true;
    if (check(why, code)) return true;
    closeDb();
    return false;
}

// A store that can only be read, as SQLite would read it with its log, from memory:
// SQLite itself would need a "-shm" beside the store to read the log (and would make
// it with the store's read-only mode), or would skip the log.
bool Settings::Impl::openImage(const std::string& image, std::string* why, int* code) {
    *code = SQLITE_OK;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *why = "no memory for the store";
        *code = SQLITE_NOMEM;
        closeDb();
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    if (!image.empty()) {
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
        if (!copy) {
            *why = "no memory for the store";
            *code = SQLITE_NOMEM;
            closeDb();
            return false;
        }
        std::memcpy(copy, image.data(), image.size());
        // Bytes 18 and 19 say "write-ahead log": in memory there is none, the log is applied.
        if (image.size() >= 100 && copy[18] == 2 && copy[19] == 2) copy[18] = copy[19] = 1;
        const int rc = sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(image.size()),
                                           static_cast<sqlite3_int64>(image.size()),
                                           SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
        if (rc != SQLITE_OK) {
            *why = sqlite3_errmsg(db);
            *code = rc & 0xff;
            closeDb();
            return false;
        }
    }
    return true;
}

// Damage is found here, at open, rather than by a read in the middle of a run: the full
// integrity check (the quick one passes a key whose letters changed).
bool Settings::Impl::check(std::string* why, int* code) {
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(8)", -1, &q, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(q, 0);
            if (!verdict.empty()) verdict += "; ";
            verdict += text ? reinterpret_cast<const char*>(text) : "";
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(q);
    if (rc == SQLITE_OK && verdict == "ok") return true;
    // The verdict lists its findings on lines of their own, and a message may quote
    // the damaged bytes (a table's name): the log line stays one line of text.
    *why = printable(rc != SQLITE_OK ? detailOf(db, sqlite3_errmsg(db)) : "integrity check: " + verdict);
    *code = rc != SQLITE_OK ? rc & 0xff : SQLITE_CORRUPT;
    if (rc != SQLITE_OK && isFullDisk(writeErrno(db, path))) *code = SQLITE_FULL;
    // A header this SQLite can't read (its format numbers overwritten) will never be
    // opened again: damage, not a file system that keeps us from the file.
    if (*code == SQLITE_ERROR && why->find("unsupported file format") != std::string::npos) *code = SQLITE_CORRUPT;
    return false;
}

// The checked file made ready for writing: WAL mode, the table, the hook that hands
// long logs to the store's thread. A table of an older build (no checks kept) gets
// its checks now, in one transaction.
bool Settings::Impl::prepareWritable(std::string* why, int* code) {
    int keepWal = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keepWal);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Small pages keep the log small: each set appends one page to it. (Only a new,
    // empty file takes the page size.)
    // A new file is made without a sync: until it holds its table there is nothing
    // in it to lose, and a file cut short then fails the check at the next open and
    // is made again. (Its switch to the log alone would sync the disk four times.)
    const bool fresh = isEmptyFile();
    if (fresh) exec("PRAGMA synchronous=OFF");
    exec("PRAGMA page_size=1024");
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA journal_size_limit=1048576");  // a log that starts over shrinks back to 1 MB
    // Under a file size limit (ulimit -f) the log is copied and starts over well before it
    // reaches the limit, so that the sets never meet it.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const rlim_t frames = limit.rlim_cur / 2 / (1024 + 24);
        checkpointPages = static_cast<int>(std::max<rlim_t>(4, std::min<rlim_t>(frames, kCheckpointPages)));
    }
    // SQLite's own checkpoint would sync the disk inside the set that fills the log;
    // this hook hands that checkpoint to the store's thread instead.
    sqlite3_wal_hook(db, &Impl::onWalCommit, this);
    const bool made = exec("CREATE TABLE IF NOT EXISTS settings("
                           "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value, sum INTEGER, at INTEGER) "
                           "WITHOUT ROWID",
                           why);
    if (!made) {
        *code = sqlite3_errcode(db) & 0xff;
        if (isFullDisk(writeErrno(db, path))) *code = SQLITE_FULL;
        *why = detailOf(db, *why);
        return false;
    }
    // This connection syncs nothing: a commit never does in WAL mode, and the log's
    // header, which SQLite would sync in the first commit after the log starts over,
    // is synced by the store's thread with everything else. The checkpoints that write
    // the file itself run there too, with their syncs; so do those of a close.
    exec("PRAGMA synchronous=OFF");
    return true;
}

// Every value into memory. A value that fails its check is named in damagedKeys and
// left out; the rest are the ones that can be trusted.
Settings::Impl::Load Settings::Impl::loadAll() {
    Load load;
    // The columns say which build wrote the table: with checks, or before them.
    sqlite3_stmt* q = nullptr;
    std::vector<std::string> columns;
    int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &q, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(q, 1);
            columns.emplace_back(name ? reinterpret_cast<const char*>(name) : "");
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_OK) {
        load = {false, detailOf(db, sqlite3_errmsg(db)), SQLITE_CORRUPT, {}, 0};
        return load;
    }
    const std::vector<std::string> plain = {"key", "type", "value"};
    const std::vector<std::string> withChecks = {"key", "type", "value", "sum", "at"};
    if (columns.empty()) {
        checked = true;   // no table yet (a read-only store that never had one: simply empty)
        return load;
    }
    if (columns != plain && columns != withChecks) {
        std::string list;
        for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
        load = {false, "the table has the columns " + printable(list) + ", not ours", SQLITE_CORRUPT, {}, 0};
        return load;
    }
    checked = columns == withChecks;
    rc = sqlite3_prepare_v2(db,
                            checked ? "SELECT key, type, value, sum, at FROM settings"
                                    : "SELECT key, type, value FROM settings",
                            -1, &q, nullptr);
    if (rc != SQLITE_OK) {
        load = {false, detailOf(db, sqlite3_errmsg(db)), SQLITE_CORRUPT, {}, 0};
        return load;
    }
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(q, 0);
        if (!k) {
            if (checked) load.damagedKeys.emplace_back("(a value without a key)");
            continue;
        }
        std::string key(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(q, 0)));
        const unsigned char* t = sqlite3_column_text(q, 1);
        std::string type = t ? reinterpret_cast<const char*>(t) : "";
        int column = sqlite3_column_type(q, 2);
        Value v;
        if (type == "bool" || type == "int" || (type.empty() && column == SQLITE_INTEGER)) {
            v.type = type == "bool" ? Value::Type::Bool : Value::Type::Int;
            v.i = sqlite3_column_int64(q, 2);
            if (v.type == Value::Type::Bool) v.i = v.i != 0;
        } else if (type == "float" || (type.empty() && column == SQLITE_FLOAT)) {
            v.type = Value::Type::Float;
            // SQLite keeps a NaN as NULL.
            v.f = column == SQLITE_NULL ? std::nan("") : sqlite3_column_double(q, 2);
        } else {
            v.type = Value::Type::String;
            const unsigned char* text = sqlite3_column_text(q, 2);
            v.s.assign(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(sqlite3_column_bytes(q, 2)));
            if (column == SQLITE_NULL && !checked) continue;
        }
        if (checked) {
            v.at = sqlite3_column_int64(q, 4);
            if (sqlite3_column_type(q, 3) != SQLITE_INTEGER || sqlite3_column_type(q, 4) != SQLITE_INTEGER ||
                sqlite3_column_int64(q, 3) != valueSum(key, v, v.at) ||
                (type != "bool" && type != "int" && type != "float" && type != "string")) {
                load.damagedKeys.push_back(std::move(key));
                continue;
            }
            load.newestAt = std::max(load.newestAt, v.at);
        }
        values[std::move(key)] = std::move(v);
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
        load.ok = false;
        load.why = detailOf(db, sqlite3_errstr(rc));
        load.code = rc & 0xff;
    }
    return load;
}

bool Settings::Impl::prepareStatement() {
    const char* sql = checked ? "INSERT OR REPLACE INTO settings(key, type, value, sum, at) VALUES(?1, ?2, ?3, ?4, ?5)"
                              : "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)";
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &put, nullptr) != SQLITE_OK) {
        put = nullptr;
        return false;
    }
    return true;
}

int Settings::Impl::onWalCommit(void* self, sqlite3* db, const char*, int pages) {
    Impl& m = *static_cast<Impl*>(self);
    if (pages < m.checkpointPages) return SQLITE_OK;
    if (pages >= kCheckpointPagesNow) {
        // Sets without a pause never leave the store's thread a moment in which the log
        // is fully copied, and only then can it start over: after this many, copy the
        // rest here, once (with a disk sync). Only a burst of sets does this.
        m.exec("PRAGMA synchronous=NORMAL");   // a checkpoint writes the file: with its syncs
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        m.exec("PRAGMA synchronous=OFF");
        return SQLITE_OK;
    }
    m.askWorker(true, false, false);
    return SQLITE_OK;
}

void Settings::Impl::startWorker() {
    if (worker.joinable()) return;
    workerStop = false;
    try {
        worker = std::thread(&Impl::workerLoop, this);
    } catch (const std::system_error&) {
        // No thread to spare: the log waits for a flush, which then syncs in place.
    }
}

void Settings::Impl::askWorker(bool checkpoint, bool flush, bool reserve) {
    {
        std::lock_guard<std::mutex> lock(workerMutex);
        checkpointWanted |= checkpoint;
        reserveWanted |= reserve;
        if (flush) ++flushesAsked;
    }
    if (!worker.joinable()) {
        // Without the thread the same work is done here (the disk syncs included).
        if (!db || !put) return;
        std::string why;
        exec("PRAGMA synchronous=NORMAL");
        if (checkpoint || flush) sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        exec("PRAGMA synchronous=OFF");
        const bool ok = !flush || syncNow(db, &why);
        if (reserve) makeReserve(reservePath());
        std::lock_guard<std::mutex> lock(workerMutex);
        checkpointWanted = reserveWanted = false;
        flushesDone = flushesAsked;
        if (!ok) {
            flushFailed = true;
            flushWhy = why;
        }
        return;
    }
    workerWake.notify_one();
}

// Everything committed so far made durable through a power loss: the log synced (its
// committed frames are what recovery reads), the file synced (what a checkpoint copied
// into it), the folder synced (a log made since the last sync).
bool Settings::Impl::syncNow(sqlite3* conn, std::string* why) {
    (void)conn;
    for (const std::string& p : {path + "-wal", path}) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) continue;   // no log: everything is in the file
            *why = quote(p) + ": " + std::strerror(errno);
            return false;
        }
        const int rc = ::fdatasync(fd);
        const int err = errno;
        ::close(fd);
        if (rc != 0) {
            *why = quote(p) + ": " + std::strerror(err);
            return false;
        }
    }
    syncDirectoryOf(path);
    return true;
}

void Settings::Impl::workerLoop() {
    sqlite3* own = nullptr;
    bool tried = false;
    std::unique_lock<std::mutex> lock(workerMutex);
    for (;;) {
        workerWake.wait(lock, [this] {
            return workerStop || checkpointWanted || reserveWanted || flushesDone != flushesAsked;
        });
        const bool checkpoint = checkpointWanted, reserve = reserveWanted;
        const unsigned long flushTo = flushesAsked;
        const bool flush = flushTo != flushesDone;
        if (!checkpoint && !reserve && !flush) break;   // asked to stop, and nothing left to do
        checkpointWanted = reserveWanted = false;
        lock.unlock();
        if ((checkpoint || flush) && !tried) {
            tried = true;
            if (sqlite3_open_v2(path.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                sqlite3_close_v2(own);
                own = nullptr;   // the log then waits; a flush still syncs the files
            } else {
                sqlite3_busy_timeout(own, 1000);
                // A new connection finds the log only when it first reads the file.
                sqlite3_exec(own, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            }
        }
        // PASSIVE: copies what it can without holding up the writer on the main thread
        // (with synchronous=NORMAL it syncs the log before and the file after); a busy
        // result is simply tried again after later sets.
        if ((checkpoint || flush) && own) sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        std::string why;
        const bool ok = !flush || syncNow(own, &why);
        if (reserve) makeReserve(reservePath());
        lock.lock();
        if (flush) {
            flushesDone = flushTo;
            if (!ok) {
                flushFailed = true;
                flushWhy = why;
            }
            workerDone.notify_all();
        }
    }
    lock.unlock();
    if (own) sqlite3_close_v2(own);
}

void Settings::Impl::stopWorker() {
    if (!worker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(workerMutex);
        workerStop = true;
    }
    workerWake.notify_one();
    worker.join();
    workerStop = false;
}

void Settings::Impl::closeDb() {
    stopWorker();   // what it was asked to do is done first
    // The last connection's close copies the log into the file and removes it: with syncs.
    if (put) exec("PRAGMA synchronous=NORMAL");
    if (put) sqlite3_finalize(put);
    put = nullptr;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

bool Settings::Impl::write(const std::string& key, const Value& v, long long at, std::string* why, int* err) {
    sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(put, 2, typeName(v.type), -1, SQLITE_STATIC);
    switch (v.type) {
        case Value::Type::Bool:
        case Value::Type::Int: sqlite3_bind_int64(put, 3, v.i); break;
        case Value::Type::Float: sqlite3_bind_double(put, 3, v.f); break;
        case Value::Type::String:
            sqlite3_bind_text(put, 3, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC);
            break;
    }
    if (checked) {
        sqlite3_bind_int64(put, 4, valueSum(key, v, at));
        sqlite3_bind_int64(put, 5, at);
    }
    // Outside a transaction the statement commits by itself: once step returns, the
    // value is in the write-ahead log and a crash of the process can't take it back.
    int rc = sqlite3_step(put);
    if (rc != SQLITE_DONE) {
        *why = detailOf(db, sqlite3_errmsg(db));
        *err = writeErrno(db, path);
    }
    sqlite3_reset(put);
    sqlite3_clear_bindings(put);  // the bound texts are not copied
    return rc == SQLITE_DONE;
}

bool Settings::Impl::writePending(std::string* why, int* err) {
    *err = 0;
    if (!db || pending.empty()) return true;
    if (!put) {
        *why = "the store is read-only";
        return false;
    }
    const long long now = realNow();
    if (pending.size() == 1) {
        // The common case: one statement, committed by itself.
        const std::string& key = *pending.begin();
        const Value* v = find(key);
        tell(false, pending);
        if (v && !write(key, *v, now, why, err)) return false;
        tell(true, pending);
        pending.clear();
        return true;
    }
    // One transaction for all of them: the values a batch left here (coins and the
    // prop they bought) reach the file together or not at all.
    if (!exec("BEGIN IMMEDIATE", why)) {
        *err = writeErrno(db, path);
        return false;
    }
    tell(false, pending);
    bool ok = true;
    for (const std::string& key : pending) {
        const Value* v = find(key);
        if (v && !write(key, *v, v->at ? v->at : now, why, err)) {
            ok = false;
            break;
        }
    }
    if (ok && !(ok = exec("COMMIT", why))) *err = writeErrno(db, path);
    // A failed write or commit may have ended the transaction already (a full disk
    // rolls it back by itself); one still open is rolled back here.
    if (!sqlite3_get_autocommit(db)) exec("ROLLBACK");
    if (ok) {
        tell(true, pending);
        for (const std::string& key : pending) {
            auto it = values.find(key);
            if (it != values.end()) it->second.at = 0;   // a salvaged value's own time is kept once
        }
        pending.clear();
    }
    return ok;
}

// Writes what is pending; every store tries again until the file takes it. A full
// drive gets the reserve back for the commit, and the log is asked to start over
// (it then reuses its own space); what still can't be written is named once.
void Settings::Impl::commitPending() {
    std::string why;
    int err = 0;
    if (writePending(&why, &err)) {
        if (trouble != Trouble::None) {
            if (!recoverySaid)
                ENG_LOGI(kTag, "the store \"%s\" can be written again: what was kept in memory is saved now",
                         path.c_str());
            recoverySaid = true;
            trouble = Trouble::None;
            reserveGiven = false;
            askWorker(false, false, true);
        }
        return;
    }
    const bool full = isFullDisk(err);
    // Room helps a full drive; a file size limit is another matter (the log starts over).
    if ((err == ENOSPC || err == EDQUOT) && !reserveGiven) {
        reserveGiven = true;
        const std::vector<std::string> keys(pending.begin(), pending.end());
        if (::unlink(reservePath().c_str()) == 0 && writePending(&why, &err)) {
            ENG_LOGW(kTag, "the storage is full: the game gave back the room it keeps in reserve to save %s; "
                     "free some space, or later progress can't be saved (details: \"%s\": %s)",
                     nameKeys(keys).c_str(), path.c_str(), why.c_str());
            askWorker(true, false, false);
            return;
        }
    }
    if (full) askWorker(true, false, false);
    if (trouble != Trouble::None) return;
    trouble = full ? Trouble::Full : Trouble::Other;
    if (troubleSaid) return;
    troubleSaid = true;
    const std::string what = nameKeys(pending);
    if (full) {
        ENG_LOGE(kTag, "%s: %s not saved; kept while the game runs and saved as soon as there is room, "
                 "tried again with every change (details: \"%s\": %s)",
                 inPlayersWords(SQLITE_FULL, err).c_str(), what.c_str(), path.c_str(), why.c_str());
    } else {
        ENG_LOGE(kTag, "can't write %s to \"%s\" (%s); values are kept in memory and tried again with every change",
                 what.c_str(), path.c_str(), why.c_str());
    }
}

template <typename Keys>
void Settings::Impl::tell(bool committed, const Keys& keys) const {
    if (!observer) return;
    std::vector<Written> told;
    for (const std::string& key : keys) {
        if (const Value* v = find(key)) told.emplace_back(key, std::string(typeName(v->type)) + ":" + asString(*v));
    }
    observer(committed, told);
}

void Settings::Impl::logUnopened(const std::string& key) {
    // In memory only: either the open failed (already logged) or nobody opened a store.
    if (path.empty() && !unopenedLogged) {
        unopenedLogged = true;
        ENG_LOGW(kTag, "\"%s\" set before a store was opened; kept in memory only", key.c_str());
    }
}

void Settings::Impl::store(const std::string& key, Value v) {
    Value& slot = values[key];
    slot = std::move(v);
    if (!db) {
        logUnopened(key);
        return;
    }
    if (!put) return;   // read only: said at open
    // Earlier values still only in memory go with this one, or this one would reach
    // the file without them (coins written, the prop bought with them not).
    pending.insert(key);
    commitPending();
}

void Settings::Impl::storeMany(std::vector<std::pair<std::string, Value>> changes) {
    if (changes.empty()) return;
    for (auto& [key, v] : changes) values[key] = std::move(v);
    if (!db) {
        logUnopened(changes.front().first);
        return;
    }
    if (!put) return;
    for (const auto& change : changes) pending.insert(change.first);
    commitPending();
}

std::string Settings::Impl::setAsideName() const {
    const std::string stamp = localText(realNow(), "%Y%m%d-%H%M%S");
    std::string target = path + ".corrupt-" + stamp;
    // Two breakdowns within a second keep both copies.
    for (int n = 2; fileExists(target) || fileExists(target + "-wal"); ++n)
        target = path + ".corrupt-" + stamp + "." + std::to_string(n);
    return target;
}

bool Settings::Impl::moveAside(std::string* movedTo, std::string* why) {
    const std::string target = setAsideName();
    if (!renameNoReplace(path, target)) {
        *why = std::strerror(errno);
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string from = path + suffix;
        if (fileExists(from)) renameNoReplace(from, target + suffix);
    }
    syncDirectoryOf(path);
    *movedTo = target;
    return true;
}

// A damaged store: the file (with its log) moved aside, never deleted, and a fresh one
// made that holds every value that still passes its check; one line says what was
// kept and what starts again from its default. Values of a store written before the
// checks were kept can't be told from damaged ones: none of them is carried over.
bool Settings::Impl::salvage(const Load& load, const std::string& why, int code, bool integrity) {
    std::unordered_map<std::string, Value> kept;
    if (checked) kept = std::move(values);
    values.clear();
    checked = true;   // the fresh store keeps checks
    const std::vector<std::string> damaged = load.damagedKeys;
    closeDb();
    std::string reason = code == SQLITE_NOTADB ? inPlayersWords(code, 0) : cutShort(path);
    if (reason.empty()) reason = integrity ? "its structure is broken" : "some of its values were changed";
    std::string movedTo, moveWhy;
    if (!moveAside(&movedTo, &moveWhy)) {
        ENG_LOGE(kTag, "your saved game \"%s\" is damaged (%s) and can't be moved aside (%s); playing on defaults in "
                 "memory, nothing is saved now (details: %s)",
                 path.c_str(), reason.c_str(), moveWhy.c_str(), why.c_str());
        return false;
    }
    std::string freshWhy;
    int freshCode = SQLITE_OK;
    if (!openSqlite(&freshWhy, &freshCode) || !prepareWritable(&freshWhy, &freshCode) || !prepareStatement()) {
        closeDb();
        ENG_LOGE(kTag, "your saved game \"%s\" is damaged (%s); it was moved aside to \"%s\", but a fresh one can't "
                 "be made (%s); playing on defaults in memory (details: %s)",
                 path.c_str(), reason.c_str(), movedTo.c_str(), freshWhy.c_str(), why.c_str());
        return false;
    }
    std::string keptText;
    if (!kept.empty()) {
        std::vector<std::string> keys;
        for (auto& [key, v] : kept) {
            keys.push_back(key);
            pending.insert(key);
            values[key] = std::move(v);
        }
        std::string writeWhy;
        int err = 0;
        writePending(&writeWhy, &err);   // what fails stays pending, tried with the next change
        keptText = std::to_string(keys.size()) + (keys.size() == 1 ? " value" : " values") +
                   " that could still be read " + (keys.size() == 1 ? "is" : "are") + " kept (" + nameKeys(keys) + ")" +
                   (damaged.empty() ? "; anything else starts again from its default"
                                    : "; " + nameKeys(damaged) + " start" + (damaged.size() == 1 ? "s" : "") +
                                          " again from " + (damaged.size() == 1 ? "its" : "their") + " default");
    } else {
        keptText = "play starts again from the defaults";
    }
    ENG_LOGE(kTag, "your saved game \"%s\" is damaged (%s): %s; the damaged file was moved aside to \"%s\" "
             "(details: %s)",
             path.c_str(), reason.c_str(), keptText.c_str(), movedTo.c_str(), why.c_str());
    return true;
}

Settings& Settings::getInstance() {
    static Settings instance;
    return instance;
}

Settings::Settings() : impl_(std::make_unique<Impl>()) {}

Settings::~Settings() { close(); }

bool Settings::open(const std::string& path) {
    close();
    Impl& m = *impl_;
    m.path = path;

    bool readable = false;
    const std::string cantWrite = m.writeProblem(&readable);
    if (!cantWrite.empty() && !readable) {
        // The file system keeps us from the store (permissions, a link to a missing drive,
        // a folder in a file's place): that says nothing about the file, which is left
        // where it is, so that the next launch that can reach it plays what it holds.
        ENG_LOGE(kTag, "can't open the store %s: %s; playing on defaults in memory (nothing is saved now; the store "
                 "is left as it is and used at the next launch that can open it)",
                 quote(path).c_str(), cantWrite.c_str());
        return false;
    }

    // The log, read the way SQLite's recovery will read it: what SQLite would leave out
    // without a word is kept as a copy first, and the player told.
    std::string dbBytes, walBytes;
    const bool haveLog = readFile(path + "-wal", &walBytes) && !walBytes.empty();
    walcheck::Report log;
    if (haveLog && readFile(path, &dbBytes)) log = walcheck::checkWal(dbBytes, walBytes);
    std::string logCopy, logCopyWhy;
    if (log.lost && cantWrite.empty()) {
        logCopy = m.setAsideName();
        if (!copyFile(path, logCopy) || !copyFile(path + "-wal", logCopy + "-wal")) {
            logCopyWhy = std::strerror(errno);
            ::unlink(logCopy.c_str());
            logCopy.clear();
        } else {
            syncDirectoryOf(path);
        }
    }
    auto tellLoss = [&](long long newestAt, const std::vector<std::string>& recovered) {
        if (!log.lost) return;
        struct stat st {};
        const std::time_t since = newestAt > 0 ? static_cast<std::time_t>(newestAt)
                                  : ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
        const std::string when = since ? "after " + localText(since, "%H:%M:%S on %Y-%m-%d") : "last";
        const std::string copy = !logCopy.empty() ? "a copy of the store and its log is kept as \"" + logCopy + "\""
                                 : cantWrite.empty() ? "no copy could be kept (" + logCopyWhy + ")"
                                                     : "the log is left as it is";
        if (recovered.empty()) {
            ENG_LOGE(kTag, "some progress could not be read back: what was saved %s is lost; %s (details: \"%s-wal\": %s)",
                     when.c_str(), copy.c_str(), path.c_str(), log.detail.c_str());
        } else {
            ENG_LOGW(kTag, "the store's log was damaged: what was saved %s was read again value by value (%s %s back), "
                     "anything else saved since may be lost; %s (details: \"%s-wal\": %s)",
                     when.c_str(), nameKeys(recovered).c_str(), recovered.size() == 1 ? "is" : "are", copy.c_str(),
                     path.c_str(), log.detail.c_str());
        }
    };

    std::string why;
    int code = SQLITE_OK;
    if (!cantWrite.empty()) {
        // Only for reading: the log is applied in memory, and nothing is made beside the
        // store (SQLite would leave a "-shm" with the store's read-only mode behind).
        if (dbBytes.empty() && !readFile(path, &dbBytes)) {
            ENG_LOGE(kTag, "can't open the store %s: %s; playing on defaults in memory (nothing is saved now)",
                     quote(path).c_str(), std::strerror(errno));
            return false;
        }
        const std::string image = log.present ? walcheck::applyWal(dbBytes, walBytes, log) : dbBytes;
        Impl::Load load;
        const bool opened = m.openImage(image, &why, &code);
        const bool intact = opened && m.check(&why, &code);
        if (opened) load = m.loadAll();
        if (!intact || !load.ok || !load.damagedKeys.empty()) {
            // Nothing can be moved aside here: the values that pass their checks are played,
            // those of a store without checks can't be trusted once it is damaged.
            if (!m.checked) m.values.clear();
            if (why.empty()) why = load.ok ? "values fail their checks: " + nameKeys(load.damagedKeys) : load.why;
            ENG_LOGE(kTag, "your saved game \"%s\" is damaged and can only be read (%s): %s; this session's progress "
                     "will not be kept (it stays in memory until the game ends) (details: %s)",
                     path.c_str(), cantWrite.c_str(),
                     m.values.empty() ? "playing on defaults" : "the values that could still be read are used",
                     why.c_str());
            m.readOnlyWhy = cantWrite;
            if (!opened) m.closeDb();
            return opened;
        }
        m.readOnlyWhy = cantWrite;
        tellLoss(load.newestAt, {});
        ENG_LOGE(kTag, "\"%s\" can only be read (%s): playing from what it holds, but this session's progress will "
                 "not be kept (it stays in memory until the game ends)",
                 path.c_str(), cantWrite.c_str());
        return true;
    }

    bool opened = m.openSqlite(&why, &code);
    if (!opened && code == SQLITE_FULL && ::unlink(m.reservePath().c_str()) == 0) {
        m.reserveGiven = true;   // the room kept for this: given back, and tried once more
        opened = m.openSqlite(&why, &code);
    }
    if (opened) {
        Impl::Load load = m.loadAll();
        if (!load.ok || !load.damagedKeys.empty()) {
            std::string damage = load.ok ? "values fail their checks: " + nameKeys(load.damagedKeys) : load.why;
            return m.salvage(load, damage, load.ok ? SQLITE_CORRUPT : load.code, !load.ok);
        }
        if (!m.prepareWritable(&why, &code)) {
            opened = false;
        } else if (!m.checked) {
            // Values of a build that kept no checks are read as they are, and get theirs now.
            std::string migrateWhy;
            const bool migrated = m.exec("BEGIN IMMEDIATE", &migrateWhy) &&
                                  m.exec("ALTER TABLE settings ADD COLUMN sum INTEGER", &migrateWhy) &&
                                  m.exec("ALTER TABLE settings ADD COLUMN at INTEGER", &migrateWhy);
            if (migrated) {
                m.checked = true;
                bool ok = m.prepareStatement();
                const long long now = realNow();
                int err = 0;
                for (const auto& [key, v] : m.values) {
                    if (!ok) break;
                    ok = m.write(key, v, now, &migrateWhy, &err);
                }
                if (ok) ok = m.exec("COMMIT", &migrateWhy);
                if (!ok) {
                    m.exec("ROLLBACK");
                    m.checked = false;
                    if (m.put) sqlite3_finalize(m.put);
                    m.put = nullptr;
                }
            } else {
                m.exec("ROLLBACK");
            }
            if (!m.checked) ENG_LOGW(kTag, "the values of \"%s\" get no checks yet (%s); they are played as they are",
                                     path.c_str(), migrateWhy.c_str());
        }
        if (opened) {
            if (!m.put) m.prepareStatement();
            // When the damaged part of the log still holds every value intact (each passing
            // its own check), the values newer than what SQLite read are written again.
            std::vector<std::string> recovered;
            if (log.lost && m.checked && m.put) {
                Impl whole;
                std::string wholeWhy;
                int wholeCode = SQLITE_OK;
                if (whole.openImage(walcheck::applyWhole(dbBytes, walBytes, log), &wholeWhy, &wholeCode) &&
                    whole.check(&wholeWhy, &wholeCode)) {
                    // All or nothing: a value that fails its check may be half of a batch
                    // whose other half passes (coins without the prop they bought).
                    const Impl::Load wholeLoad = whole.loadAll();
                    if (!wholeLoad.ok || !wholeLoad.damagedKeys.empty()) whole.values.clear();
                    for (auto& [key, v] : whole.values) {
                        const Value* have = m.find(key);
                        // The whole log is later than its usable part: what differs is newer.
                        if (whole.checked && (!have || have->type != v.type || asString(*have) != asString(v)))
                            recovered.push_back(key);
                    }
                    for (const std::string& key : recovered) {
                        m.values[key] = whole.values[key];
                        m.pending.insert(key);
                    }
                }
                if (!recovered.empty()) m.commitPending();
            }
            tellLoss(load.newestAt, recovered);
            m.startWorker();
            m.askWorker(false, false, true);   // the reserve, made off the main thread
            return true;
        }
        m.closeDb();
    }

    // Only what SQLite itself finds to be no database, or a damaged one, is of no
    // further use. Anything else (a full drive, a busy lock, an I/O error) says nothing
    // about the file, which is left where it is.
    const bool existed = fileExists(path);
    if (existed && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)) {
        // The values that can still be read and pass their checks are worth keeping.
        Impl::Load load;
        m.checked = false;
        const int damage = code;
        std::string readWhy;
        int readCode = SQLITE_OK;
        if (damage == SQLITE_CORRUPT && m.openSqlite(&readWhy, &readCode, false)) load = m.loadAll();
        if (!m.db) m.checked = false;
        return m.salvage(load, why, damage, true);
    }
    const std::string problem = accessProblem(path, false);
    ENG_LOGE(kTag, "can't open the store %s: %s; playing on defaults in memory (nothing is saved now; the store "
             "is left as it is and used at the next launch that can open it) (details: %s)",
             quote(path).c_str(), problem.empty() ? inPlayersWords(code, 0).c_str() : problem.c_str(), why.c_str());
    return false;
}

void Settings::close() {
    Impl& m = *impl_;
    std::string why;
    int err = 0;
    // A last try; what still can't be written is lost now, and said so value by value.
    if (m.db && m.put && !m.writePending(&why, &err)) {
        ENG_LOGE(kTag, "%s: %s could not be saved and %s lost as the game ends (details: \"%s\": %s)",
                 isFullDisk(err) ? inPlayersWords(SQLITE_FULL, err).c_str() : "the store can't be written",
                 nameKeys(m.pending, [&m](const std::string& key) {
                     const Value* v = m.find(key);
                     return v ? " = " + printable(asString(*v)) : std::string();
                 }).c_str(),
                 m.pending.size() == 1 ? "is" : "are", m.path.c_str(), why.c_str());
    }
    m.closeDb();
    m.values.clear();
    m.pending.clear();
    m.path.clear();
    m.trouble = Impl::Trouble::None;
    m.troubleSaid = m.recoverySaid = false;
    m.checkpointPages = kCheckpointPages;
    m.reserveGiven = false;
    m.unopenedLogged = false;
    m.readOnlyWhy.clear();
    m.checked = true;
    m.flushesAsked = m.flushesDone = 0;
    m.flushFailed = false;
}

void Settings::setWriteObserver(WriteObserver observer) { impl_->observer = std::move(observer); }

bool Settings::isOpen() const { return impl_->db != nullptr; }

bool Settings::isReadOnly() const { return impl_->db != nullptr && impl_->put == nullptr; }

std::vector<std::string> Settings::unsavedKeys() const {
    std::vector<std::string> keys(impl_->pending.begin(), impl_->pending.end());
    std::sort(keys.begin(), keys.end());
    return keys;
}

const std::string& Settings::getPath() const { return impl_->path; }
bool Settings::getBool(const std::string& key, bool def) const {
    const Value* v = impl_->find(key);
    if (!v) return def;
    return asBool(*v).value_or(def);
}

int Settings::getInt(const std::string& key, int def) const {
    const Value* v = impl_->find(key);
    if (!v) return def;
    std::optional<long long> i = asInt(*v);
    if (!i) return def;
    if (*i > INT_MAX) return INT_MAX;
    if (*i < INT_MIN) return INT_MIN;
    return static_cast<int>(*i);
}

float Settings::getFloat(const std::string& key, float def) const {
    const Value* v = impl_->find(key);
    if (!v) return def;
    return static_cast<float>(asReal(*v).value_or(def));
}

std::string Settings::getString(const std::string& key, const std::string& def) const {
    const Value* v = impl_->find(key);
    return v ? asString(*v) : def;
}

void Settings::setBool(const std::string& key, bool value) {
    Value v;
    v.type = Value::Type::Bool;
    v.i = value ? 1 : 0;
    impl_->store(key, std::move(v));
}

void Settings::setInt(const std::string& key, int value) {
    Value v;
    v.type = Value::Type::Int;
    v.i = value;
    impl_->store(key, std::move(v));
}

void Settings::setFloat(const std::string& key, float value) {
    Value v;
    v.type = Value::Type::Float;
    v.f = value;
    impl_->store(key, std::move(v));
}

void Settings::setString(const std::string& key, const std::string& value) {
    Value v;
    v.type = Value::Type::String;
    v.s = value;
    impl_->store(key, std::move(v));
}

bool Settings::has(const std::string& key) const { return impl_->find(key) != nullptr; }

Settings::Batch& Settings::Batch::setBool(const std::string& key, bool value) {
    entries_.push_back(Entry{key, 'b', value ? 1 : 0, 0, {}});
    return *this;
}

Settings::Batch& Settings::Batch::setInt(const std::string& key, int value) {
    entries_.push_back(Entry{key, 'i', value, 0, {}});
    return *this;
}

Settings::Batch& Settings::Batch::setFloat(const std::string& key, float value) {
    entries_.push_back(Entry{key, 'f', 0, value, {}});
    return *this;
}

Settings::Batch& Settings::Batch::setString(const std::string& key, const std::string& value) {
    entries_.push_back(Entry{key, 's', 0, 0, value});
    return *this;
}

void Settings::setMany(const Batch& batch) {
    std::vector<std::pair<std::string, Value>> changes;
    changes.reserve(batch.entries_.size());
    for (const Batch::Entry& e : batch.entries_) {
        Value v;
        switch (e.type) {
            case 'b': v.type = Value::Type::Bool; v.i = e.i; break;
            case 'i': v.type = Value::Type::Int; v.i = e.i; break;
            case 'f': v.type = Value::Type::Float; v.f = e.f; break;
            default: v.type = Value::Type::String; v.s = e.s; break;
        }
        changes.emplace_back(e.key, std::move(v));
    }
    impl_->storeMany(std::move(changes));
}

bool Settings::flush() {
    FrameNotes::Scope note("flush");
    Impl& m = *impl_;
    if (!m.db) return false;
    {
        // A flush that failed on the store's thread, and that nobody waited for, is said here.
        std::unique_lock<std::mutex> lock(m.workerMutex);
        if (m.flushFailed && m.flushesDone == m.flushesAsked) {
            m.flushFailed = false;
            const std::string why = m.flushWhy;
            lock.unlock();
            ENG_LOGE(kTag, "the store \"%s\" could not be made safe on the disk (%s); tried again now", m.path.c_str(),
                     why.c_str());
        }
    }
    if (!m.pending.empty()) m.commitPending();   // values kept in memory go first
    if (!m.put) return false;                     // read only: nothing of this session reaches the file
    // The disk syncs happen on the store's thread: no frame waits for them.
    m.askWorker(false, true, false);
    return m.pending.empty();
}

bool Settings::waitForFlush() {
    Impl& m = *impl_;
    if (!m.db || !m.put) return false;
    std::unique_lock<std::mutex> lock(m.workerMutex);
    m.workerDone.wait(lock, [&m] { return m.flushesDone == m.flushesAsked || !m.worker.joinable(); });
    const bool ok = !m.flushFailed;
    const std::string why = m.flushWhy;
    m.flushFailed = false;
    lock.unlock();
    if (!ok) ENG_LOGE(kTag, "the store \"%s\" could not be made safe on the disk (%s); it is tried again at the next flush",
                      m.path.c_str(), why.c_str());
    return ok && m.pending.empty();
}

}  // namespace eng
