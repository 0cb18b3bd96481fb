// storesweep: every byte of a settings store, and of its write-ahead log, flipped in
// turn (three patterns each), then opened by the store as the game opens it; a table
// of what each flip led to. The one outcome that must never happen: a value that
// differs from what was stored, with no line said ("silently wrong").
//
//   storesweep [--stride N] [--patterns N] [--keep]
//
// --stride N flips every Nth byte of the pages only, and every byte of the headers
// (the test suite's short form); --patterns 1 uses the first pattern only. Exit status 1 when any flip was silently wrong, 2 for a
// bad command line.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/settings/Settings.h"
#include "game/names/SettingsKeys.h"

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, std::string>;   // key -> what getString gives

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// What the game keeps, with a float and a string beside (the store's other types).
void storeAGame(eng::Settings& s, int coins) {
    s.setBool(SettingsKey::kIsMusic, false);
    s.setInt(SettingsKey::kKeepDay, 68);
    s.setInt(SettingsKey::kCoinNum, coins);
    for (int id = 1; id <= 4; ++id) s.setInt(SettingsKey::daojuNum(id), id + 1);
    s.setInt(SettingsKey::kMaxHigh, 114);
    s.setInt(SettingsKey::kLoginDay, 68);
    s.setInt(SettingsKey::kReviveCount, 2);
    s.setInt(SettingsKey::kTianCount, 1);
    s.setInt(SettingsKey::kOnlineCount, 0);
    s.setBool(SettingsKey::kIsShowSong, true);
    s.setFloat("volume", 0.75f);
    s.setString("name", "ninja cat");
}

Values read(const eng::Settings& s, const Values& keys) {
    Values out;
    for (const auto& [key, _] : keys)
        if (s.has(key)) out[key] = s.getString(key);
    return out;
}

struct Fixture {
    std::string name;       // "store" or "log"
    fs::path dir;           // settings.db (and settings.db-wal)
    std::string target;     // the file whose bytes are flipped
    Values stored;          // what the store was told to keep
    int pageSize = 1024;
};

// The store as a clean exit leaves it: one file, no log.
Fixture makeStore(const fs::path& root) {
    Fixture f{"store", root / "store", "settings.db", {}};
    fs::create_directories(f.dir);
    eng::Settings s;
    s.open((f.dir / "settings.db").string());
    storeAGame(s, 1442);
    Values keys = {{"volume", ""}, {"name", ""}};
    for (const char* key : {SettingsKey::kIsMusic, SettingsKey::kKeepDay, SettingsKey::kCoinNum, SettingsKey::kMaxHigh,
                            SettingsKey::kLoginDay, SettingsKey::kReviveCount, SettingsKey::kTianCount,
                            SettingsKey::kOnlineCount, SettingsKey::kIsShowSong}) {
        keys[key] = "";
    }
    for (int id = 1; id <= 4; ++id) keys[SettingsKey::daojuNum(id)] = "";
    f.stored = read(s, keys);
    s.close();
    return f;
}

// The store as a kill leaves it: a run's coins one by one, a trade, a new best, all in
// the log, none copied into the file yet.
Fixture makeLog(const fs::path& root, const Fixture& store) {
    Fixture f{"log", root / "log", "settings.db-wal", store.stored};
    fs::create_directories(f.dir);
    fs::copy_file(store.dir / "settings.db", f.dir / "settings.db");
    const pid_t child = ::fork();
    if (child == 0) {
        eng::Settings s;
        if (!s.open((f.dir / "settings.db").string())) ::_exit(2);
        for (int n = 1; n <= 6; ++n) s.setInt(SettingsKey::kCoinNum, 1442 + 2 * n);
        s.setMany(eng::Settings::Batch().setInt(SettingsKey::kCoinNum, 1254).setInt(SettingsKey::daojuNum(2), 4));
        s.setInt(SettingsKey::kMaxHigh, 240);
        ::_exit(0);   // killed: nothing closed, the log stays
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    f.stored[SettingsKey::kCoinNum] = "1254";
    f.stored[SettingsKey::daojuNum(2)] = "4";
    f.stored[SettingsKey::kMaxHigh] = "240";
    return f;
}

// Where a byte lies, for the table's rows.
std::string region(const Fixture& f, std::size_t at) {
    if (f.name == "store") {
        if (at < 100) return "store: file header";
        const std::size_t page = at / f.pageSize + 1;
        return page == 1 ? "store: page 1 (the schema)" : "store: page " + std::to_string(page) + " (the values)";
    }
    if (at < 32) return "log: header";
    const std::size_t inFrame = (at - 32) % (24 + f.pageSize);
    return inFrame < 24 ? "log: frame headers" : "log: frame pages";
}

struct Row {
    int flips = 0, harmless = 0, toldRight = 0, toldChanged = 0, silent = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::size_t stride = 1;
    int patternCount = 3;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--stride" && i + 1 < argc) {
            stride = std::strtoul(argv[++i], nullptr, 10);
        } else if (a == "--patterns" && i + 1 < argc) {
            patternCount = std::atoi(argv[++i]);
        } else if (a == "--keep") {
            keep = true;
        } else {
            std::fprintf(stderr, "usage: storesweep [--stride N] [--patterns 1..3] [--keep]\n");
            return 2;
        }
    }
    if (stride == 0 || patternCount < 1 || patternCount > 3) {
        std::fprintf(stderr, "storesweep: --stride takes 1 or more, --patterns 1 to 3\n");
        return 2;
    }
    // Three patterns: the lowest bit, the highest bit, every bit.
    const unsigned char patterns[] = {0x01, 0x80, 0xff};

    char tmpl[] = "/tmp/purr-storesweep-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::perror("storesweep: a work folder");
        return 1;
    }
    const fs::path root = tmpl;
    std::vector<std::string> lines;
    eng::setLogSink([&lines](eng::LogLevel, const std::string& tag, const std::string& msg) {
        lines.push_back(tag + ": " + msg);
    });
    const Fixture store = makeStore(root);
    const Fixture log = makeLog(root, store);

    std::map<std::string, Row> rows;
    std::vector<std::string> silentCases;
    int cases = 0;
    for (const Fixture* f : {&store, &log}) {
        const std::string clean = readAll(f->dir / f->target);
        if (clean.empty()) {
            std::fprintf(stderr, "storesweep: the %s fixture has no %s\n", f->name.c_str(), f->target.c_str());
            return 1;
        }
        for (std::size_t at = 0; at < clean.size(); ++at) {
            // --stride thins out the pages; the headers (the file's, the log's, each frame's) are flipped whole.
            const std::string where = region(*f, at);
            if (at % stride != 0 && where.find("header") == std::string::npos) continue;
            for (int p = 0; p < patternCount; ++p) {
                const fs::path work = root / ("case-" + std::to_string(cases++));
                fs::create_directories(work);
                for (const char* name : {"settings.db", "settings.db-wal"})
                    if (fs::exists(f->dir / name)) fs::copy_file(f->dir / name, work / name);
                std::string bytes = clean;
                bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ patterns[p]);
                writeAll(work / f->target, bytes);

                lines.clear();
                Values found;
                {
                    eng::Settings s;
                    s.open((work / "settings.db").string());
                    found = read(s, f->stored);
                }
                Row& row = rows[where];
                ++row.flips;
                const bool right = found == f->stored;
                if (lines.empty()) {
                    if (right) {
                        ++row.harmless;
                    } else {
                        ++row.silent;
                        std::string what;
                        for (const auto& [key, want] : f->stored) {
                            auto it = found.find(key);
                            const std::string got = it == found.end() ? "(missing)" : it->second;
                            if (got != want) what += " " + key + "=" + got + " (stored " + want + ")";
                        }
                        char head[96];
                        std::snprintf(head, sizeof head, "%s byte %zu ^ 0x%02x:", f->target.c_str(), at, patterns[p]);
                        silentCases.push_back(head + what);
                    }
                } else {
                    ++(right ? row.toldRight : row.toldChanged);
                }
                if (!keep) fs::remove_all(work);
            }
        }
    }
    eng::setLogSink(nullptr);

    std::printf("| where the byte was | flips | no change, nothing said | said, values right | said, values "
                "lost or reset | silently wrong |\n|---|---|---|---|---|---|\n");
    Row total;
    for (const auto& [name, r] : rows) {
        std::printf("| %s | %d | %d | %d | %d | %d |\n", name.c_str(), r.flips, r.harmless, r.toldRight, r.toldChanged,
                    r.silent);
        total.flips += r.flips;
        total.harmless += r.harmless;
        total.toldRight += r.toldRight;
        total.toldChanged += r.toldChanged;
        total.silent += r.silent;
    }
    std::printf("| all | %d | %d | %d | %d | %d |\n", total.flips, total.harmless, total.toldRight, total.toldChanged,
                total.silent);
    const std::string which =
        stride == 1 ? "every byte" : "every byte of the headers and every " + std::to_string(stride) + "th of the pages";
    std::printf("(a store of %zu bytes and a log of %zu bytes, %s, %d pattern%s)\n",
                readAll(store.dir / "settings.db").size(), readAll(log.dir / "settings.db-wal").size(), which.c_str(),
                patternCount, patternCount == 1 ? "" : "s");
    for (const std::string& c : silentCases) std::printf("SILENTLY WRONG %s\n", c.c_str());
    if (!keep) fs::remove_all(root);
    else std::printf("cases kept in %s\n", root.c_str());
    return total.silent > 0 ? 1 : 0;
}
