#include "engine/settings/Settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/files/RenameNoReplace.h"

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

// A path as the file name of an SQLite URI ("file:...").
std::string uriEscape(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-_.~", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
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

}  // namespace

struct Settings::Impl {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    std::unordered_map<std::string, Value> values;
    std::unordered_set<std::string> pending;   // kept in memory, not yet written
    bool writeFailureLogged = false;
    bool unopenedLogged = false;
    std::string readOnlyWhy;                   // opened only for reading: why it could not be written
    WriteObserver observer;

    // The background checkpoint: copies a long log into the database file (with its
    // disk syncs) on its own connection, so that a set never waits for the disk.
    std::thread checkpointer;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWake;
    bool checkpointWanted = false, checkpointStop = false;

    ~Impl() { closeDb(); }

    static int onWalCommit(void* self, sqlite3*, const char*, int pages);
    void checkpointLoop(std::string dbPath);
    void stopCheckpointer();

    // Opens `path` and loads every value. On failure `why` says what went wrong and
    // `code` is SQLite's primary result code (SQLITE_CORRUPT for a failed check).
    enum class Access { ReadWrite, ReadOnly, Immutable };
    bool openDb(Access access, std::string* why, int* code);
    bool exec(const char* sql, std::string* why = nullptr);
    bool isEmptyFile();   // the open file has no page yet (just made)
    bool loadAll(std::string* why, int* code);
    void closeDb();
    bool write(const std::string& key, const Value& v, std::string* why);
    bool writePending(std::string* why);
    void store(const std::string& key, Value v);
    void storeMany(std::vector<std::pair<std::string, Value>> changes);
    void logUnopened(const std::string& key);
    bool moveAside(std::string* movedTo, std::string* why);
    void logWriteFailure(const char* what, const std::string& why);
    template <typename Keys>
    void tell(bool committed, const Keys& keys) const;
    const Value* find(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }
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

bool Settings::Impl::openDb(Access access, std::string* why, int* code) {
    *code = SQLITE_OK;
    int rc;
    if (access == Access::Immutable) {
        // A WAL store in a folder where SQLite can't make its index is readable only
        // as a file that nobody changes.
        std::string uri = "file:" + uriEscape(path) + "?immutable=1";
        rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    } else {
        int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    }
    if (rc != SQLITE_OK) {
        *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        *code = rc & 0xff;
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

    // Damage is found here, at open, rather than by a read in the middle of a run.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(check, 0);
            verdict = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_OK || verdict != "ok") {
        // The verdict lists its findings on lines of their own, and a message may quote
        // the damaged bytes (a table's name): the log line stays one line of text.
        *why = printable(rc != SQLITE_OK ? sqlite3_errmsg(db) : "integrity check: " + verdict);
        *code = rc != SQLITE_OK ? rc & 0xff : SQLITE_CORRUPT;
        // A header this SQLite can't read (its format numbers overwritten) will never be
        // opened again: damage, not a file system that keeps us from the file.
        if (*code == SQLITE_ERROR && why->find("unsupported file format") != std::string::npos) *code = SQLITE_CORRUPT;
        closeDb();
        return false;
    }
    keepWal = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keepWal);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // A read-only file still gives its values; the writes then fail and are logged.
    if (!sqlite3_db_readonly(db, "main")) {
        // Small pages keep the log small: each set appends one page to it. (Only a new,
        // empty file takes the page size.)
        // A new file is made without a sync: until it holds its table there is nothing
        // in it to lose, and a file cut short then fails the check at the next open and
        // is made again. (Its switch to the log alone would sync the disk four times.)
        const bool fresh = isEmptyFile();
        if (fresh) exec("PRAGMA synchronous=OFF");
        exec("PRAGMA page_size=1024");
        exec("PRAGMA journal_mode=WAL");
        if (!fresh) exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA journal_size_limit=1048576");  // a log that starts over shrinks back to 1 MB
        // SQLite's own checkpoint would sync the disk inside the set that fills the log;
        // this hook hands that checkpoint to a thread of ours instead.
        sqlite3_wal_hook(db, &Impl::onWalCommit, this);
        if (!exec("CREATE TABLE IF NOT EXISTS settings("
                  "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID",
                  why)) {
            *code = sqlite3_errcode(db) & 0xff;
            closeDb();
            return false;
        }
        if (fresh) exec("PRAGMA synchronous=NORMAL");
    }
    if (!loadAll(why, code)) {
        closeDb();
        return false;
    }
    if (sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)", -1,
                           SQLITE_PREPARE_PERSISTENT, &put, nullptr) != SQLITE_OK) {
        // A read-only file that never had the table: nothing to read, nothing to write.
        put = nullptr;
    }
    return true;
}

bool Settings::Impl::loadAll(std::string* why, int* code) {
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &q, nullptr);
    if (rc != SQLITE_OK) {
        *why = sqlite3_errmsg(db);
        *code = rc & 0xff;
        // A read-only store without the table is simply empty; any other layout is not
        // ours, and counts as damage.
        if (*code == SQLITE_ERROR) {
            if (sqlite3_db_readonly(db, "main") && why->find("no such table") != std::string::npos) return true;
            *code = SQLITE_CORRUPT;
        }
        return false;
    }
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(q, 0);
        if (!k) continue;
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
            if (column == SQLITE_NULL) continue;
            v.type = Value::Type::String;
            const unsigned char* text = sqlite3_column_text(q, 2);
            v.s.assign(text ? reinterpret_cast<const char*>(text) : "",
                       static_cast<size_t>(sqlite3_column_bytes(q, 2)));
        }
        values[std::move(key)] = std::move(v);
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
        *why = sqlite3_errstr(rc);
        *code = rc & 0xff;
        values.clear();
        return false;
    }
    return true;
}

int Settings::Impl::onWalCommit(void* self, sqlite3* db, const char*, int pages) {
    if (pages < kCheckpointPages) return SQLITE_OK;
    Impl& m = *static_cast<Impl*>(self);
    if (pages >= kCheckpointPagesNow) {
        // Sets without a pause never leave the background a moment in which the log
        // is fully copied, and only then can it start over: after this many, copy the
        // rest here, once (with a disk sync).
        m.stopCheckpointer();
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    {
        std::lock_guard<std::mutex> lock(m.checkpointMutex);
        m.checkpointWanted = true;
    }
    if (!m.checkpointer.joinable()) {
        try {
            m.checkpointer = std::thread(&Impl::checkpointLoop, &m, m.path);
        } catch (const std::system_error&) {
            return SQLITE_OK;  // no thread to spare: the log waits for the next flush
        }
    }
    m.checkpointWake.notify_one();
    return SQLITE_OK;
}

void Settings::Impl::checkpointLoop(std::string dbPath) {
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(own);
        own = nullptr;  // the log then waits for the next flush
    }
    if (own) {
        sqlite3_busy_timeout(own, 1000);
        // A new connection finds the log only when it first reads the file.
        sqlite3_exec(own, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    }
    std::unique_lock<std::mutex> lock(checkpointMutex);
    for (;;) {
        checkpointWake.wait(lock, [this] { return checkpointWanted || checkpointStop; });
        if (checkpointStop) break;
        checkpointWanted = false;
        lock.unlock();
        // PASSIVE: copies what it can without holding up the writer; a busy result is
        // simply tried again after later sets.
        if (own) sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    if (own) sqlite3_close_v2(own);
}

void Settings::Impl::stopCheckpointer() {
    if (!checkpointer.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(checkpointMutex);
        checkpointStop = true;
    }
    checkpointWake.notify_one();
    checkpointer.join();
    checkpointStop = checkpointWanted = false;
}

void Settings::Impl::closeDb() {
    stopCheckpointer();
    if (put) sqlite3_finalize(put);
    put = nullptr;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

bool Settings::Impl::write(const std::string& key, const Value& v, std::string* why) {
    if (!put) {
        *why = "the store is read-only";
        return false;
    }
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
    // Outside a transaction the statement commits by itself: once step returns, the
    // value is in the write-ahead log and a crash of the process can't take it back.
    int rc = sqlite3_step(put);
    if (rc != SQLITE_DONE) *why = sqlite3_errmsg(db);
    sqlite3_reset(put);
    sqlite3_clear_bindings(put);  // the bound texts are not copied
    return rc == SQLITE_DONE;
}

void Settings::Impl::logWriteFailure(const char* what, const std::string& why) {
    if (writeFailureLogged) return;
    writeFailureLogged = true;
    // A store opened only for reading fails for the reason found at open, not SQLite's
    // "attempt to write a readonly database".
    ENG_LOGE(kTag, "can't write %s to \"%s\" (%s); values are kept in memory", what, path.c_str(),
             readOnlyWhy.empty() ? why.c_str() : readOnlyWhy.c_str());
}

bool Settings::Impl::writePending(std::string* why) {
    if (!db || pending.empty()) return true;
    if (!put) {
        *why = "the store is read-only";
        return false;
    }
    // One transaction for all of them: the values a batch left here (coins and the
    // prop they bought) reach the file together or not at all.
    if (!exec("BEGIN IMMEDIATE", why)) return false;
    tell(false, pending);
    bool ok = true;
    for (const std::string& key : pending) {
        const Value* v = find(key);
        if (v && !write(key, *v, why)) {
            ok = false;
            break;
        }
    }
    if (ok) ok = exec("COMMIT", why);
    // A failed write or commit may have ended the transaction already (a full disk
    // rolls it back by itself); one still open is rolled back here.
    if (!sqlite3_get_autocommit(db)) exec("ROLLBACK");
    if (ok) {
        tell(true, pending);
        pending.clear();
    }
    return ok;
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
    std::string why;
    if (pending.empty()) {
        // The common case: one statement, committed by itself.
        const std::string keys[] = {key};
        tell(false, keys);
        if (write(key, slot, &why)) {
            tell(true, keys);
            return;
        }
        pending.insert(key);
    } else {
        // Earlier values are still only in memory: they go with this one, or this one
        // would reach the file without them (coins written, the prop bought with them not).
        pending.insert(key);
        if (writePending(&why)) return;
    }
    std::string what = "\"" + key + "\"";
    logWriteFailure(what.c_str(), why);
}

void Settings::Impl::storeMany(std::vector<std::pair<std::string, Value>> changes) {
    if (changes.empty()) return;
    for (auto& [key, v] : changes) values[key] = std::move(v);
    if (!db) {
        logUnopened(changes.front().first);
        return;
    }
    for (const auto& change : changes) pending.insert(change.first);
    std::string why;
    if (writePending(&why)) return;
    std::string what = "\"" + changes.front().first + "\" and " + std::to_string(changes.size() - 1) + " more";
    logWriteFailure(what.c_str(), why);
}

bool Settings::Impl::moveAside(std::string* movedTo, std::string* why) {
    std::time_t now = clock::now();
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string target = path + ".corrupt-" + stamp;
    // Two breakdowns within a second keep both copies.
    for (int n = 2; fileExists(target) || fileExists(target + "-wal"); ++n)
        target = path + ".corrupt-" + stamp + "." + std::to_string(n);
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
    std::string why;
    int code = SQLITE_OK;
    if (m.openDb(Impl::Access::ReadWrite, &why, &code)) {
        // SQLite opens a file it may not write to for reading only: the first write
        // that fails says why, in the player's words.
        if (sqlite3_db_readonly(m.db, "main") == 1) {
            m.readOnlyWhy = accessProblem(path, true);
            if (m.readOnlyWhy.empty()) m.readOnlyWhy = "the store is read-only";
        }
        return true;
    }

    const bool existed = fileExists(path);
    if (existed && (code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_READONLY)) {
        // A file or folder we may not write to: the values can still be read, and the
        // writes that fail are logged then.
        for (Impl::Access access : {Impl::Access::ReadOnly, Impl::Access::Immutable}) {
            std::string readWhy;
            int readCode = SQLITE_OK;
            if (m.openDb(access, &readWhy, &readCode)) {
                // The first write that fails says why, in the player's words.
                m.readOnlyWhy = accessProblem(path, true);
                if (m.readOnlyWhy.empty()) m.readOnlyWhy = why;
                return true;
            }
            if (readCode != SQLITE_CANTOPEN && readCode != SQLITE_READONLY) {
                why = readWhy;
                code = readCode;
                break;
            }
        }
    }
    // Only what SQLite itself finds to be no database, or a damaged one, is of no
    // further use. Anything else (the file system keeps us from the files, a busy lock,
    // an I/O error) says nothing about the file, which is left where it is, so that the
    // next launch that can reach it plays what it holds.
    const bool damaged = existed && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB);
    if (!damaged) {
        const std::string problem = accessProblem(path, false);
        ENG_LOGE(kTag, "can't open the store %s: %s; playing on defaults in memory (nothing is saved now; the store "
                 "is left as it is and used at the next launch that can open it)",
                 quote(path).c_str(), problem.empty() ? why.c_str() : problem.c_str());
        return false;
    }
    std::string movedTo, moveWhy;
    if (!m.moveAside(&movedTo, &moveWhy)) {
        ENG_LOGE(kTag, "store \"%s\" is unusable (%s) and can't be moved aside (%s); running on defaults in memory",
                 path.c_str(), why.c_str(), moveWhy.c_str());
        return false;
    }
    std::string freshWhy;
    int freshCode = SQLITE_OK;
    if (!m.openDb(Impl::Access::ReadWrite, &freshWhy, &freshCode)) {
        ENG_LOGE(kTag, "store \"%s\" is unusable (%s); moved aside to \"%s\", but a fresh one can't be made (%s); "
                 "running on defaults in memory", path.c_str(), why.c_str(), movedTo.c_str(), freshWhy.c_str());
        return false;
    }
    ENG_LOGE(kTag, "store \"%s\" is unusable (%s); moved aside to \"%s\", starting a fresh one with defaults",
             path.c_str(), why.c_str(), movedTo.c_str());
    return true;
}

void Settings::close() {
    Impl& m = *impl_;
    std::string why;
    m.writePending(&why);   // a last try; a failure was logged when the value was set
    m.closeDb();
    m.values.clear();
    m.pending.clear();
    m.path.clear();
    m.writeFailureLogged = false;
    m.unopenedLogged = false;
    m.readOnlyWhy.clear();
}

void Settings::setWriteObserver(WriteObserver observer) { impl_->observer = std::move(observer); }

bool Settings::isOpen() const { return impl_->db != nullptr; }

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
    Impl& m = *impl_;
    if (!m.db) return false;
    std::string pendingWhy;
    m.writePending(&pendingWhy);   // checked below: what is still pending makes flush false
    m.stopCheckpointer();  // the full checkpoint below needs the log to itself
    // The checkpoint copies the log into the database file and syncs both; with
    // synchronous=FULL it is durable through a power loss, not only a crash.
    std::string why;
    bool ok = m.exec("PRAGMA synchronous=FULL", &why);
    int busy = 0;
    if (ok) {
        sqlite3_stmt* q = nullptr;
        int rc = sqlite3_prepare_v2(m.db, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &q, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) busy = sqlite3_column_int(q, 0);
        if (rc != SQLITE_ROW) {
            ok = false;
            why = sqlite3_errmsg(m.db);
        } else if (busy) {
            ok = false;
            why = "checkpoint blocked by another reader";
        }
        sqlite3_finalize(q);
    }
    m.exec("PRAGMA synchronous=NORMAL");
    if (ok) syncDirectoryOf(m.path);
    if (!ok) m.logWriteFailure("a flush", why);
    else if (!m.pending.empty()) ok = false;  // values the store could not take are still in memory only
    return ok;
}

}  // namespace eng
