// The settings store: typed values across a reopen, conversions between types, a
// writer killed mid-burst, damaged files moved aside, writes that fail, values set
// together in one transaction; values changed on disk, a log SQLite would read only in
// part, a read-only spell, a full drive, and one game per data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/settings/SessionLock.h"
#include "engine/settings/Settings.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// File permissions bind root only without CAP_DAC_OVERRIDE / CAP_DAC_READ_SEARCH:
// this drops both from the effective set for its lifetime (a no-op for other users).
class WithoutFileOverride {
public:
    WithoutFileOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutFileOverride() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = temp_.path();
        path_ = (dir_ / "settings.db").string();
        eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& msg) {
            lines_.push_back(tag + ": " + msg);
        });
    }
    void TearDown() override {
        store_.close();
        eng::setLogSink(nullptr);
        eng::clock::useSystem();
    }

    // Files in the store's folder other than the store itself and its -wal/-shm.
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name.find(".corrupt-") != std::string::npos) out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string joinedLines() const {
        std::string out;
        for (const std::string& l : lines_) out += l + "\n";
        return out;
    }

    TempDir temp_{"settings"};   // removed after the store has closed
    fs::path dir_;
    std::string path_;
    eng::Settings store_;
    std::vector<std::string> lines_;
};

TEST_F(SettingsTest, TypedValuesSurviveAReopen) {
    const std::string trickyKey = "k'); DROP TABLE settings; --";
    ASSERT_TRUE(store_.open(path_));
    EXPECT_FALSE(store_.has("coinNum"));
    EXPECT_EQ(store_.getInt("coinNum", 42), 42);
    EXPECT_EQ(store_.getString("name", "cat"), "cat");
    store_.setBool("isMusic", false);
    store_.setInt("coinNum", 1200);
    store_.setInt("min", INT_MIN);
    store_.setInt("max", INT_MAX);
    store_.setFloat("volume", 0.3f);
    store_.setString("name", "ninja \xe7\x8c\xab");
    store_.setString("empty", "");
    store_.setString(trickyKey, "still a key");
    store_.setInt("coinNum", 1300);  // the last set wins
    store_.close();
    EXPECT_FALSE(store_.has("coinNum")) << "a closed store holds nothing";

    ASSERT_TRUE(store_.open(path_));
    EXPECT_FALSE(store_.getBool("isMusic", true));
    EXPECT_EQ(store_.getInt("coinNum"), 1300);
    EXPECT_EQ(store_.getInt("min"), INT_MIN);
    EXPECT_EQ(store_.getInt("max"), INT_MAX);
    EXPECT_EQ(store_.getFloat("volume"), 0.3f);
    EXPECT_EQ(store_.getString("name"), "ninja \xe7\x8c\xab");
    EXPECT_TRUE(store_.has("empty"));
    EXPECT_EQ(store_.getString("empty", "default"), "");
    EXPECT_EQ(store_.getString(trickyKey), "still a key");
    EXPECT_FALSE(store_.has("daoju_num_1"));
    EXPECT_EQ(store_.getInt("daoju_num_1", 1), 1);
    EXPECT_TRUE(lines_.empty());
}

TEST_F(SettingsTest, GetsOfAnotherTypeConvertOrGiveTheDefault) {
    ASSERT_TRUE(store_.open(path_));
    store_.setBool("b", true);
    store_.setInt("zero", 0);
    store_.setInt("i", 7);
    store_.setFloat("f", 2.6f);
    store_.setString("s_int", "12");
    store_.setString("s_real", "0.5");
    store_.setString("s_true", "true");
    store_.setString("s_word", "abc");
    store_.close();
    ASSERT_TRUE(store_.open(path_));  // the types come back from the file, not from memory

    struct Case {
        const char* key;
        bool asBool;   // with default false ...
        int asInt;     // ... -1 ...
        float asFloat; // ... -1 ...
        const char* asString;
    };
    const Case cases[] = {
        {"b", true, 1, 1.0f, "true"},
        {"zero", false, 0, 0.0f, "0"},
        {"i", true, 7, 7.0f, "7"},
        {"f", true, 3, 2.6f, "2.6"},
        {"s_int", false, 12, 12.0f, "12"},
        {"s_real", false, -1, 0.5f, "0.5"},
        {"s_true", true, -1, -1.0f, "true"},
        {"s_word", false, -1, -1.0f, "abc"},
        {"absent", false, -1, -1.0f, "dflt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store_.getBool(c.key, false), c.asBool) << c.key;
        EXPECT_EQ(store_.getInt(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(store_.getFloat(c.key, -1.0f), c.asFloat) << c.key;
        EXPECT_EQ(store_.getString(c.key, "dflt"), c.asString) << c.key;
    }
    // Defaults that differ show that "true"/"0" really were read, not defaulted.
    EXPECT_TRUE(store_.getBool("s_true", false));
    store_.setString("s_zero", "0");
    EXPECT_FALSE(store_.getBool("s_zero", true));
}

TEST_F(SettingsTest, AKilledWriterLosesNoAcknowledgedSet) {
    int ack[2];
    ASSERT_EQ(::pipe(ack), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes as fast as it can and reports each set once it has returned.
        ::close(ack[0]);
        eng::Settings writer;
        if (!writer.open(path_)) ::_exit(2);
        for (int i = 0;; ++i) {
            writer.setInt("key_" + std::to_string(i), i);
            writer.setInt("counter", i);
            if (::write(ack[1], &i, sizeof i) != sizeof i) ::_exit(3);
        }
    }
    ::close(ack[1]);
    std::vector<int> acked;
    int i;
    while (acked.size() < 400 && ::read(ack[0], &i, sizeof i) == sizeof i) acked.push_back(i);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(ack[0], &i, sizeof i) == sizeof i) acked.push_back(i);  // sent before it died
    ::close(ack[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
    ASSERT_GE(acked.size(), 400u);

    ASSERT_TRUE(store_.open(path_));
    EXPECT_TRUE(lines_.empty()) << joinedLines();
    for (int k : acked) ASSERT_EQ(store_.getInt("key_" + std::to_string(k), -1), k) << "key " << k;
    // The key written over and over holds the last acknowledged value or the one after.
    EXPECT_GE(store_.getInt("counter", -1), acked.back());
    EXPECT_LE(store_.getInt("counter", -1), acked.back() + 1);
}

TEST_F(SettingsTest, ALongBurstKeepsTheLogBoundedAndAFlushPutsEverythingInTheFile) {
    ASSERT_TRUE(store_.open(path_));
    // Every set appends a page to the log; past 16000 of them without a pause the
    // log is copied into the file and starts over.
    for (int n = 0; n < 20000; ++n) store_.setInt("coinNum", n);
    EXPECT_LT(fs::file_size(path_ + "-wal"), 16500u * 1024u);
    EXPECT_TRUE(store_.flush());
    EXPECT_TRUE(store_.waitForFlush());
    // The file alone, without its log (what survives if the log is lost), holds the last value.
    const fs::path copy = dir_ / "copy.db";
    fs::copy_file(path_, copy);
    {
        eng::Settings fileAlone;
        ASSERT_TRUE(fileAlone.open(copy.string()));
        EXPECT_EQ(fileAlone.getInt("coinNum"), 19999);
    }
    store_.setInt("coinNum", 7);
    store_.close();
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInt("coinNum"), 7);
    EXPECT_TRUE(lines_.empty()) << joinedLines();
}

struct Damage {
    const char* name;
    void (*apply)(const std::string& path);
};

void writeGarbage(const std::string& path) {
    std::string junk;
    for (int n = 0; n < 3000; ++n) junk += static_cast<char>((n * 131 + 7) & 0xff);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << junk;
}

void truncateStore(const std::string& path) {
    {
        eng::Settings s;
        s.open(path);
        for (int n = 0; n < 400; ++n) s.setString("key_" + std::to_string(n), std::string(40, 'x'));
        s.close();
    }
    fs::resize_file(path, fs::file_size(path) / 2);
}

// A store whose header gives a schema format SQLite does not know (bytes 44 to 47).
void unknownFormat(const std::string& path) {
    {
        eng::Settings s;
        s.open(path);
        s.setInt("coinNum", 5);
        s.close();
    }
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(44);
    f.put(0).put(0).put(0).put(9);
}

// A table page overwritten mid-file: the integrity check reports it over several lines.
void smashedPage(const std::string& path) {
    {
        eng::Settings s;
        s.open(path);
        for (int n = 0; n < 400; ++n) s.setString("key_" + std::to_string(n), std::string(40, 'x'));
        s.close();
    }
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(fs::file_size(path) / 2));
    for (int n = 0; n < 600; ++n) f.put(static_cast<char>((n * 37 + 11) & 0xff));
}

// The table's name and its schema overwritten with control bytes and a byte that is
// no UTF-8, which SQLite's message quotes.
void controlBytesInSchema(const std::string& path) {
    {
        eng::Settings s;
        s.open(path);
        s.setInt("coinNum", 5);
        s.close();
    }
    std::string bytes = readAll(path);
    for (const char* text : {"settingssettings", "CREATE TABLE settings"}) {
        const std::size_t at = bytes.find(text);
        ASSERT_NE(at, std::string::npos) << text;
        bytes[at + std::strlen(text) - 6] = '\x0c';
        bytes[at + std::strlen(text) - 5] = '\x16';
        bytes[at + std::strlen(text) - 4] = '\xff';
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class DamagedStoreTest : public SettingsTest, public ::testing::WithParamInterface<Damage> {};

// The copies kept beside the store ("settings.db.corrupt-<stamp>"), without their logs.
std::vector<std::string> keptCopies(const std::vector<std::string>& aside) {
    std::vector<std::string> out;
    for (const std::string& name : aside)
        if (name.size() < 4 || (name.compare(name.size() - 4, 4, "-wal") != 0 && name.compare(name.size() - 4, 4, "-shm") != 0))
            out.push_back(name);
    return out;
}

TEST_P(DamagedStoreTest, IsMovedAsideWithOneLineAndAFreshStoreIsUsed) {
    GetParam().apply(path_);
    std::ofstream(path_ + "-wal", std::ios::binary) << "stale log";
    const std::string damaged = readAll(path_);
    // The game's clock is a year off (a --clock): the copy is named after the real time.
    std::time_t when = 0;
    ASSERT_TRUE(eng::clock::parse("2026-03-14 09:05:07", &when));
    eng::clock::setFixed(when);
    lines_.clear();

    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(store_.open(path_));
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(lines_.size(), 1u) << joinedLines();
    EXPECT_NE(lines_[0].find("moved aside"), std::string::npos) << lines_[0];
    EXPECT_TRUE(std::none_of(lines_[0].begin(), lines_[0].end(), [](char c) { return c >= 0 && c < ' '; }))
        << "one line: " << lines_[0];
    EXPECT_EQ(lines_[0].find('\xff'), std::string::npos) << "text: " << lines_[0];
    // The store and its log move together (SQLite's index, "-shm", goes along if present).
    const std::vector<std::string> firstCopy = keptCopies(asideFiles());
    ASSERT_EQ(firstCopy.size(), 1u);
    const std::string aside = firstCopy[0];
    bool named = false;
    for (std::time_t t = before; t <= after; ++t) {
        char stamp[32];
        std::tm local{};
        localtime_r(&t, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        named |= aside == std::string("settings.db.corrupt-") + stamp;
    }
    EXPECT_TRUE(named) << aside << " is not named after the time it was moved";
    EXPECT_NE(lines_[0].find(aside), std::string::npos) << "the line names the copy: " << lines_[0];
    EXPECT_EQ(readAll(dir_ / aside), damaged) << "the damaged file is kept as it was";
    EXPECT_EQ(readAll(dir_ / (aside + "-wal")), "stale log");
    // What the fresh store holds passed its checks: exactly as it was stored.
    EXPECT_EQ(store_.getInt("coinNum", 0), 0);
    for (int n = 0; n < 400; ++n) {
        const std::string key = "key_" + std::to_string(n);
        if (store_.has(key)) {
            EXPECT_EQ(store_.getString(key), std::string(40, 'x')) << key;
        }
    }

    store_.setInt("coinNum", 50);
    store_.close();
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInt("coinNum"), 50);
    EXPECT_EQ(lines_.size(), 1u);

    // Damaged again (within the same second, or not): both copies are kept.
    store_.close();
    GetParam().apply(path_);
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(keptCopies(asideFiles()).size(), 2u);
    EXPECT_EQ(readAll(dir_ / aside), damaged);
    EXPECT_EQ(lines_.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStoreTest,
                         ::testing::Values(Damage{"garbage", writeGarbage}, Damage{"truncated", truncateStore},
                                           Damage{"unknown_format", unknownFormat}, Damage{"smashed_page", smashedPage},
                                           Damage{"control_bytes_in_schema", controlBytesInSchema}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ReadOnly {
    const char* name;
    fs::perms dirPerms, filePerms;
    const char* says;   // in the line of the first write that fails
};

class ReadOnlyStoreTest : public SettingsTest, public ::testing::WithParamInterface<ReadOnly> {};

TEST_P(ReadOnlyStoreTest, AFailingWriteIsLoggedOnceAndPlayGoesOn) {
    ASSERT_TRUE(store_.open(path_));
    store_.setInt("coinNum", 5);
    store_.close();
    {
        WithoutFileOverride unprivileged;
        fs::permissions(path_, GetParam().filePerms);
        fs::permissions(dir_, GetParam().dirPerms);
        store_.open(path_);
        EXPECT_EQ(store_.getInt("coinNum"), 5) << "what was stored is still read\n" << joinedLines();
        for (int coins = 6; coins <= 8; ++coins) store_.setInt("coinNum", coins);
        EXPECT_EQ(store_.getInt("coinNum"), 8) << "the value lives on in memory";
        EXPECT_FALSE(store_.flush());
        ASSERT_EQ(lines_.size(), 1u) << joinedLines();
        EXPECT_NE(lines_[0].find(GetParam().says), std::string::npos) << lines_[0];
        store_.close();
        fs::permissions(dir_, fs::perms::owner_all);
        fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    }
    lines_.clear();
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInt("coinNum"), 5);
    EXPECT_TRUE(asideFiles().empty()) << "a read-only store is not damaged";
    EXPECT_TRUE(lines_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadOnlyStoreTest,
    ::testing::Values(ReadOnly{"file", fs::perms::owner_all, fs::perms::owner_read, "(permission denied)"},
                      ReadOnly{"directory", fs::perms::owner_read | fs::perms::owner_exec,
                               fs::perms::owner_read | fs::perms::owner_write, "(the folder \"/tmp/purr-settings-"}),
    [](const auto& p) { return std::string(p.param.name); });

// A store the file system keeps us from (permissions, a link to a drive not mounted
// yet, a folder in a file's place) is not damaged: it stays where it is, one line says
// what is wrong, play goes on in memory, and the next launch that can open it uses it.
struct Unopenable {
    const char* name;
    // Makes the store at `dir`/data/settings.db unopenable, and openable again.
    void (*block)(const fs::path& dir);
    void (*unblock)(const fs::path& dir);
    const char* says;          // in the one line
    bool needsPermissions;     // only binds a process that file permissions bind
    bool readable = false;     // the values can still be read (as from a read-only store)
};

// Every path of the case's own files, with what each was: the same afterwards.
std::vector<std::string> snapshot(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::none); it != fs::end(it); ++it) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(it->path(), ec);
        std::string kind = fs::is_symlink(st) ? "link to " + fs::read_symlink(it->path()).string()
                           : fs::is_directory(st) ? "folder"
                                                  : "file";
        out.push_back(fs::relative(it->path(), dir).string() + ": " + kind);
        if (fs::is_symlink(st) || !fs::is_directory(st)) continue;
        if ((fs::status(it->path(), ec).permissions() & fs::perms::owner_exec) == fs::perms::none)
            it.disable_recursion_pending();
    }
    std::sort(out.begin(), out.end());
    return out;
}

class UnopenableStoreTest : public SettingsTest, public ::testing::WithParamInterface<Unopenable> {};

TEST_P(UnopenableStoreTest, IsLeftWhereItIsAndUsedAgainOnceItOpens) {
    const Unopenable& c = GetParam();
    const fs::path data = dir_ / "data";
    fs::create_directories(data);
    const std::string store = (data / "settings.db").string();
    ASSERT_TRUE(store_.open(store));
    store_.setInt("coinNum", 5);
    store_.close();
    lines_.clear();
    {
        WithoutFileOverride unprivileged;
        c.block(dir_);
        if (c.needsPermissions && ::access(store.c_str(), F_OK) == 0 && std::ifstream(store).good()) {
            c.unblock(dir_);
            GTEST_SKIP() << "file permissions do not bind this process (root without a way to drop "
                            "CAP_DAC_OVERRIDE): the permission case can't be shown here";
        }
        const std::vector<std::string> before = snapshot(dir_);
        EXPECT_EQ(store_.open(store), c.readable);
        EXPECT_EQ(store_.getInt("coinNum", 0), c.readable ? 5 : 0);
        // Play goes on in memory, and nothing on disk moves; the line comes at open, or
        // at the first write when the values could be read.
        store_.setInt("coinNum", 9);
        ASSERT_EQ(lines_.size(), 1u) << joinedLines();
        EXPECT_NE(lines_[0].find(c.says), std::string::npos) << lines_[0];
        EXPECT_EQ(lines_[0].find("moved aside"), std::string::npos) << lines_[0];
        EXPECT_NE(lines_[0].find("in memory"), std::string::npos) << lines_[0];
        EXPECT_EQ(store_.getInt("coinNum"), 9);
        EXPECT_FALSE(store_.flush());
        store_.close();
        EXPECT_EQ(snapshot(dir_), before);
        EXPECT_EQ(lines_.size(), 1u) << joinedLines();
        c.unblock(dir_);
    }
    // The cause fixed, the next launch plays what was stored.
    lines_.clear();
    ASSERT_TRUE(store_.open(store)) << joinedLines();
    EXPECT_EQ(store_.getInt("coinNum"), 5);
    EXPECT_TRUE(lines_.empty()) << joinedLines();
    for (const auto& e : fs::recursive_directory_iterator(dir_))
        EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
}

// The data folder, moved to a drive that is mounted later: data -> drive/purrdash.
void linkDataToDrive(const fs::path& dir) {
    fs::create_directories(dir / "drive");
    fs::rename(dir / "data", dir / "drive/purrdash");
    fs::create_directory_symlink(dir / "drive/purrdash", dir / "data");
    fs::rename(dir / "drive", dir / "unmounted");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnopenableStoreTest,
    ::testing::Values(
        Unopenable{"unreadable", [](const fs::path& d) { fs::permissions(d / "data/settings.db", fs::perms::none); },
                   [](const fs::path& d) {
                       fs::permissions(d / "data/settings.db", fs::perms::owner_read | fs::perms::owner_write);
                   },
                   "permission denied", true},
        Unopenable{"folder_unreadable",
                   [](const fs::path& d) { fs::permissions(d / "data", fs::perms::none); },
                   [](const fs::path& d) { fs::permissions(d / "data", fs::perms::owner_all); }, "permission denied",
                   true},
        Unopenable{"link_to_a_missing_target",
                   [](const fs::path& d) {
                       fs::create_directories(d / "drive");
                       fs::rename(d / "data/settings.db", d / "drive/settings.db");
                       fs::create_symlink(d / "drive/settings.db", d / "data/settings.db");
                       fs::rename(d / "drive", d / "unmounted");
                   },
                   [](const fs::path& d) { fs::rename(d / "unmounted", d / "drive"); }, "is missing", false},
        Unopenable{"data_folder_on_a_missing_drive", linkDataToDrive,
                   [](const fs::path& d) { fs::rename(d / "unmounted", d / "drive"); }, "is missing", false},
        Unopenable{"file_in_the_data_folders_place",
                   [](const fs::path& d) {
                       fs::rename(d / "data", d / "data.kept");
                       std::ofstream(d / "data") << "notes";
                   },
                   [](const fs::path& d) {
                       fs::remove(d / "data");
                       fs::rename(d / "data.kept", d / "data");
                   },
                   "data\" is not a folder", false},
        Unopenable{"folder_in_its_place",
                   [](const fs::path& d) {
                       fs::rename(d / "data/settings.db", d / "settings.db.kept");
                       fs::create_directories(d / "data/settings.db/photos");
                   },
                   [](const fs::path& d) {
                       fs::remove_all(d / "data/settings.db");
                       fs::rename(d / "settings.db.kept", d / "data/settings.db");
                   },
                   "is a folder", false},
        Unopenable{"log_is_a_folder",
                   [](const fs::path& d) { fs::create_directories(d / "data/settings.db-wal/x"); },
                   [](const fs::path& d) { fs::remove_all(d / "data/settings.db-wal"); }, "settings.db-wal\" is a folder",
                   false, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsTest, ABatchIsOneTransactionThatAFullDiskDefersWhole) {
    ASSERT_TRUE(store_.open(path_));
    store_.setMany(eng::Settings::Batch().setInt("coinNum", 1000).setInt("daoju_num_1", 1).setString("who", "cat"));
    ASSERT_TRUE(store_.flush());   // the log starts empty: any commit has to grow it
    // What the file holds, read by a second connection while the first is open.
    auto onFile = [this](const char* key) {
        eng::Settings reader;
        reader.open(path_);
        return reader.getInt(key, -1);
    };
    // The write observer (a crash harness's view of the file): each transaction told
    // before it starts, and once more only when it has committed.
    std::vector<std::string> told;
    store_.setWriteObserver([&](bool committed, const std::vector<eng::Settings::Written>& values) {
        std::string line = committed ? "stored" : "begin";
        for (const auto& [key, value] : values) line += " " + key + "=" + value;
        told.push_back(line);
    });
    {
        FullDisk full;
        store_.setMany(eng::Settings::Batch().setInt("coinNum", 800).setInt("daoju_num_1", 2));
        store_.setInt("coinNum", 805);   // still full: no second line
    }
    // One line, naming what was not saved.
    ASSERT_EQ(lines_.size(), 1u) << joinedLines();
    EXPECT_NE(lines_[0].find("\"coinNum\" and \"daoju_num_1\" not saved"), std::string::npos) << lines_[0];
    EXPECT_EQ(store_.unsavedKeys(), (std::vector<std::string>{"coinNum", "daoju_num_1"}));
    EXPECT_EQ(store_.getInt("coinNum"), 805) << "memory has the new values";
    EXPECT_EQ(store_.getInt("daoju_num_1"), 2);
    EXPECT_EQ(onFile("coinNum"), 1000) << "the file has neither half of the batch";
    EXPECT_EQ(onFile("daoju_num_1"), 1);

    // Room again: the next set carries the batch's prop along with it.
    store_.setInt("coinNum", 810);
    EXPECT_EQ(onFile("coinNum"), 810);
    EXPECT_EQ(onFile("daoju_num_1"), 2);
    store_.setWriteObserver(nullptr);
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[0].rfind("begin ", 0), 0u) << "a failed transaction: told, never stored";
    EXPECT_EQ(told[1].rfind("begin ", 0), 0u);
    const std::string& last = told[2];
    EXPECT_NE(last.find("coinNum=int:810"), std::string::npos) << last;
    EXPECT_NE(last.find("daoju_num_1=int:2"), std::string::npos) << last;
    EXPECT_EQ(told[3], "stored" + last.substr(5));
    EXPECT_EQ(store_.getString("who"), "cat");
    EXPECT_TRUE(store_.unsavedKeys().empty());
    EXPECT_TRUE(store_.flush());
    EXPECT_TRUE(store_.waitForFlush());
    ASSERT_EQ(lines_.size(), 2u) << joinedLines();
    EXPECT_NE(lines_[1].find("can be written again"), std::string::npos) << lines_[1];
}

TEST_F(SettingsTest, SetsBeforeAnyOpenStayInMemoryWithOneLine) {
    store_.setInt("coinNum", 3);
    store_.setInt("coinNum", 4);
    EXPECT_EQ(store_.getInt("coinNum"), 4);
    EXPECT_FALSE(store_.isOpen());
    EXPECT_FALSE(store_.flush());
    EXPECT_EQ(lines_.size(), 1u);
}

// A writer killed with its values still in the log (nothing copied into the file):
// `write` runs in a child that never closes the store.
template <typename Write>
void killedWriter(const std::string& path, Write write) {
    const pid_t child = ::fork();
    if (child == 0) {
        eng::setLogSink([](eng::LogLevel, const std::string&, const std::string&) {});
        eng::Settings s;
        if (!s.open(path)) ::_exit(2);
        write(s);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

void flipByte(const std::string& path, std::size_t at, unsigned char mask) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekg(static_cast<std::streamoff>(at));
    const int c = f.get();
    f.seekp(static_cast<std::streamoff>(at));
    f.put(static_cast<char>(c ^ mask));
}

// A player's store: a balance of 1442, a best of 114, the music off.
void storeAPlayer(const std::string& path) {
    eng::Settings s;
    s.open(path);
    s.setInt("coinNum", 1442);
    s.setInt("MAX_HIGH", 114);
    s.setBool("isMusic", false);
    s.close();
}

struct ChangedOnDisk {
    const char* name;
    const char* find;      // bytes of the file to change ...
    std::size_t offset;    // ... the byte at this distance from them ...
    unsigned char mask;    // ... flipped so
};

class ChangedOnDiskTest : public SettingsTest, public ::testing::WithParamInterface<ChangedOnDisk> {};

// A byte that changes a value (or its key) on disk passes SQLite's checks; the check
// kept with the value catches it. The other values are kept; the changed one starts
// again from its default, and the line names it.
TEST_P(ChangedOnDiskTest, IsNeverPlayedAndTheRestIsKept) {
    storeAPlayer(path_);
    std::string bytes = readAll(path_);
    const std::size_t at = bytes.find(GetParam().find);
    ASSERT_NE(at, std::string::npos);
    flipByte(path_, at + GetParam().offset, GetParam().mask);
    const std::string damaged = readAll(path_);

    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInt("coinNum", 0), 0) << "the changed balance is not played";
    EXPECT_EQ(store_.getInt("MAX_HIGH"), 114);
    EXPECT_FALSE(store_.getBool("isMusic", true));
    ASSERT_EQ(lines_.size(), 1u) << joinedLines();
    EXPECT_NE(lines_[0].find("moved aside"), std::string::npos) << lines_[0];
    EXPECT_NE(lines_[0].find(GetParam().name[0] == 'k' ? "\"9oinNum\"" : "\"coinNum\""), std::string::npos) << lines_[0];
    const std::vector<std::string> copies = keptCopies(asideFiles());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readAll(dir_ / copies[0]), damaged);
    store_.close();
    lines_.clear();
    ASSERT_TRUE(store_.open(path_));   // the fresh store holds what was kept, checked
    EXPECT_EQ(store_.getInt("MAX_HIGH"), 114);
    EXPECT_TRUE(lines_.empty()) << joinedLines();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChangedOnDiskTest,
                         ::testing::Values(
                             // 1442 is the two bytes 05 a2 after "coinNumint": 05 -> 09 makes it 2466.
                             ChangedOnDisk{"value", "coinNumint", 10, 0x0c},
                             // "coinNum" -> "9oinNum": the balance seems missing, and the default 0 would be played.
                             ChangedOnDisk{"key", "coinNumint", 0, 0x5a}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsTest, AStoreOfAnEarlierBuildIsReadAsItIsAndGetsItsChecks) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT "
                           "NOT NULL, value) WITHOUT ROWID; INSERT INTO settings VALUES('coinNum', 'int', 1442), "
                           "('isMusic', 'bool', 0)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInt("coinNum"), 1442);
    EXPECT_FALSE(store_.getBool("isMusic", true));
    store_.close();
    EXPECT_TRUE(lines_.empty()) << joinedLines();
    // Checked from now on: a change on disk is caught.
    const std::size_t at = readAll(path_).find("coinNumint");
    ASSERT_NE(at, std::string::npos);
    flipByte(path_, at + 10, 0x0c);
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInt("coinNum", 0), 0);
    EXPECT_FALSE(store_.getBool("isMusic", true));
    EXPECT_EQ(lines_.size(), 1u) << joinedLines();
}

// The log as a kill leaves it: coins one by one, then a trade big enough to take
// several pages of the log.
void killedRun(const std::string& path) {
    killedWriter(path, [](eng::Settings& s) {
        for (int coins = 1444; coins <= 1460; coins += 2) s.setInt("coinNum", coins);
        s.setMany(eng::Settings::Batch()
                      .setInt("coinNum", 1260)
                      .setString("a", std::string(900, 'a'))
                      .setString("b", std::string(900, 'b'))
                      .setString("c", std::string(900, 'c')));
    });
}

struct DamagedLog {
    const char* name;
    std::size_t at;       // in the fourth frame (of 24 + 1024 bytes): SQLite would stop there;
                          // 0: the last balance in the log (the trade's)
    unsigned char mask;
    int coins;            // what the store then holds
    const char* says;
};

class DamagedLogTest : public SettingsTest, public ::testing::WithParamInterface<DamagedLog> {};

// A log that SQLite would read only in part is kept as a copy first. When every value
// in it still passes its check, they are all read back; when one fails, what SQLite can
// read is played and the player is told what was lost, and from when.
TEST_P(DamagedLogTest, IsCopiedAsideAndThePlayerTold) {
    storeAPlayer(path_);
    killedRun(path_);
    const std::string wal = path_ + "-wal";
    const std::size_t frame = 24 + 1024;
    ASSERT_GT(fs::file_size(wal), 32 + 10 * frame);
    const std::size_t lastBalance = readAll(wal).rfind("coinNumint");
    ASSERT_NE(lastBalance, std::string::npos);
    flipByte(wal, GetParam().at ? 32 + 3 * frame + GetParam().at : lastBalance + 10, GetParam().mask);
    const std::string damagedLog = readAll(wal);
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInt("coinNum"), GetParam().coins);
    EXPECT_EQ(store_.getInt("MAX_HIGH"), 114);
    // The trade comes back whole or not at all.
    EXPECT_EQ(store_.getString("a"), GetParam().coins == 1260 ? std::string(900, 'a') : "");
    ASSERT_EQ(lines_.size(), 1u) << joinedLines();
    EXPECT_NE(lines_[0].find(GetParam().says), std::string::npos) << lines_[0];
    EXPECT_NE(lines_[0].find("saved after "), std::string::npos) << lines_[0];
    const std::vector<std::string> copies = keptCopies(asideFiles());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readAll(dir_ / (copies[0] + "-wal")), damagedLog) << "the log is kept as it was found";
    EXPECT_NE(lines_[0].find(copies[0]), std::string::npos) << lines_[0];
    // What the store holds now is on file: the next launch says nothing.
    store_.close();
    lines_.clear();
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInt("coinNum"), GetParam().coins);
    EXPECT_TRUE(lines_.empty()) << joinedLines();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedLogTest,
    ::testing::Values(
        // A byte of the frame's checksum: the values themselves are whole, and all come back.
        DamagedLog{"checksum", 16, 0x01, 1260, "read again value by value"},
        // A byte of the trade's balance: SQLite reads up to the set before the trade, and
        // nothing of the trade comes back (its other values pass their checks, but half a
        // trade is no trade).
        DamagedLog{"value", 0, 0x01, 1460, "could not be read back: what was saved after "}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsTest, ATransactionAKillCutOffIsNoLoss) {
    storeAPlayer(path_);
    killedRun(path_);
    const std::string wal = path_ + "-wal";
    // The trade's last frame (its commit) never reached the log: the trade never happened.
    fs::resize_file(wal, fs::file_size(wal) - (24 + 1024));
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInt("coinNum"), 1460);
    EXPECT_FALSE(store_.has("a"));
    EXPECT_TRUE(lines_.empty()) << joinedLines();
    EXPECT_TRUE(asideFiles().empty());
}

// What a read-only spell finds and leaves. Each case: a store whose last values are
// still in the log (a kill), then a launch in the case's state, then one with the store
// writable as before.
struct ReadOnlySpell {
    const char* name;
    const char* file;      // made read-only for the spell: "settings.db", "" (the folder), or "settings.db-shm"
    bool saysNotKept;      // the spell's line says this session's progress won't be kept
};

class ReadOnlySpellTest : public SettingsTest, public ::testing::WithParamInterface<ReadOnlySpell> {};

TEST_P(ReadOnlySpellTest, ReadsTheLogAndLeavesNothingThatStopsLaterSaves) {
    const ReadOnlySpell& c = GetParam();
    storeAPlayer(path_);
    killedWriter(path_, [](eng::Settings& s) { s.setInt("coinNum", 2480); });
    const fs::path target = *c.file ? dir_ / c.file : dir_;
    const fs::perms was = fs::status(target).permissions();
    {
        WithoutFileOverride unprivileged;
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_exec |
                                    (*c.file ? fs::perms::none : fs::perms::owner_exec));
        if (c.saysNotKept && ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) == 0 && *c.file) {
            fs::permissions(target, was);
            GTEST_SKIP() << "file permissions do not bind this process";
        }
        ASSERT_TRUE(store_.open(path_));
        EXPECT_EQ(store_.getInt("coinNum"), 2480) << "the log is read\n" << joinedLines();
        EXPECT_EQ(store_.getInt("MAX_HIGH"), 114);
        store_.setInt("coinNum", 2490);
        EXPECT_EQ(store_.getInt("coinNum"), 2490);
        EXPECT_EQ(store_.isReadOnly(), c.saysNotKept);
        store_.close();
        if (c.saysNotKept) {
            ASSERT_EQ(lines_.size(), 1u) << joinedLines();
            EXPECT_NE(lines_[0].find("this session's progress will not be kept"), std::string::npos) << lines_[0];
        }
        if (fs::exists(target)) fs::permissions(target, was);
    }
    // Nothing left read-only beside the store.
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path side = path_ + suffix;
        if (fs::exists(side)) {
            EXPECT_NE(fs::status(side).permissions() & fs::perms::owner_write, fs::perms::none) << side;
        }
    }
    lines_.clear();
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInt("coinNum"), c.saysNotKept ? 2480 : 2490);
    store_.setInt("coinNum", 2500);
    store_.close();
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getInt("coinNum"), 2500);
    EXPECT_TRUE(lines_.empty()) << joinedLines();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadOnlySpellTest,
                         ::testing::Values(ReadOnlySpell{"store_file", "settings.db", true},
                                           ReadOnlySpell{"folder", "", true},
                                           // what an earlier build left after a read-only spell
                                           ReadOnlySpell{"index_left_read_only", "settings.db-shm", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// A drive that fills up (a small tmpfs of its own, in a mount namespace of a child):
// the reserve is given back and the next commits land; once that room is used, one
// line names what is not saved; with room again every value kept in memory is saved.
TEST_F(SettingsTest, AFullDriveGivesBackTheReserveThenNamesWhatIsNotSaved) {
    const fs::path drive = dir_ / "drive";
    fs::create_directories(drive);
    const std::string report = (dir_ / "report.txt").string();
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (uid != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        } else if (::unshare(CLONE_NEWNS) != 0) {
            ::_exit(77);
        }
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", drive.c_str(), "tmpfs", 0, "size=640k") != 0)
            ::_exit(77);
        std::vector<std::string> lines;
        eng::setLogSink([&](eng::LogLevel, const std::string&, const std::string& msg) { lines.push_back(msg); });
        const std::string path = (drive / "settings.db").string();
        eng::Settings s;
        s.open(path);
        s.setInt("coinNum", 100);
        s.flush();
        s.waitForFlush();   // the reserve is made on the store's thread before the flush is done
        const bool reserveMade = fs::exists(path + ".reserve");
        {
            std::ofstream filler(drive / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), block.size()) && filler.flush()) {
            }
        }
        int coins = 100, lastStored = 100;
        std::size_t reserveLine = 0, fullLine = 0;
        for (int n = 0; n < 2000 && !fullLine; ++n) {
            s.setString("notes_" + std::to_string(n), std::string(600, 'n'));   // fills the log quickly
            s.setInt("coinNum", ++coins);
            if (s.unsavedKeys().empty()) lastStored = coins;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (!reserveLine && lines[i].find("reserve") != std::string::npos) reserveLine = i + 1;
                if (!fullLine && lines[i].find("not saved") != std::string::npos) fullLine = i + 1;
            }
        }
        const bool storedAfterReserve = lastStored > 101;
        fs::remove(drive / "filler");
        s.setInt("coinNum", ++coins);
        const bool savedAgain = s.unsavedKeys().empty();
        s.close();
        eng::Settings reader;
        reader.open(path);
        {
            std::ofstream out(report);
            out << reserveMade << " " << reserveLine << " " << fullLine << " " << storedAfterReserve << " "
                << savedAgain << " " << (reader.getInt("coinNum") == coins) << "\n";
            for (const std::string& l : lines) out << l << "\n";
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a small drive here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(report);
    int reserveMade = 0, storedAfterReserve = 0, savedAgain = 0, readBack = 0;
    std::size_t reserveLine = 0, fullLine = 0;
    in >> reserveMade >> reserveLine >> fullLine >> storedAfterReserve >> savedAgain >> readBack;
    const std::string said = readAll(report);
    EXPECT_TRUE(reserveMade) << said;
    ASSERT_GT(reserveLine, 0u) << "the reserve was given back, and said\n" << said;
    EXPECT_TRUE(storedAfterReserve) << "commits landed in the room it gave\n" << said;
    ASSERT_GT(fullLine, reserveLine) << "then one line names what is not saved\n" << said;
    EXPECT_TRUE(savedAgain) << said;
    EXPECT_TRUE(readBack) << "the last balance is in the file\n" << said;
}

// What a full drive still holds when the game ends is named, value by value.
TEST_F(SettingsTest, ValuesStillUnsavedAtCloseAreNamedAsLost) {
    ASSERT_TRUE(store_.open(path_));
    store_.setInt("coinNum", 1000);
    ASSERT_TRUE(store_.flush());
    {
        FullDisk full;
        store_.setInt("coinNum", 1538);
        lines_.clear();
        store_.close();
    }
    ASSERT_EQ(lines_.size(), 1u) << joinedLines();
    EXPECT_NE(lines_[0].find("\"coinNum\" = 1538 could not be saved and is lost"), std::string::npos) << lines_[0];
}

TEST(SessionLockTest, OneHolderOfAFolderAtATime) {
    TempDir dir("session-lock");
    eng::SessionLock first, second;
    EXPECT_EQ(first.acquire(dir.path()), eng::SessionLock::Result::Held);
    EXPECT_EQ(second.acquire(dir.path()), eng::SessionLock::Result::Busy);
    EXPECT_FALSE(second.isHeld());
    first.release();
    EXPECT_EQ(second.acquire(dir.path()), eng::SessionLock::Result::Held);
    EXPECT_EQ(first.acquire(dir / "missing"), eng::SessionLock::Result::Unavailable);
}

}  // namespace
