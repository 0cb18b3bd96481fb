// A player's journey through the real executable, once per row of the switch table:
// the first launch with what the main menu opens, the shop where it comes, runs with
// pick-ups and a prop bought in the shop, each way back from a death, the result
// dialog, a next run, and a second launch a day later on the same data dir.
//
// The game is driven as a person drives it: a script of clicks, the desktop host
// answering as it does headless. Most steps wait a known time (a dialog's pop-in, the
// host's 30 frames); a death comes when the track brings it, so it is found by playing
// the script so far again on a copy of the launch's data (the same options, script and
// data give the same run) with a dump every few frames, until a dump shows it. The
// launch then plays for real on the data dir, dumping all the way; the looks at the
// screen along the way, and the checks at the end, read those dumps and the store:
//
//   coins at start + collected + rewards - spent = coins at end, with the collected
//   coins counted from the fruit the dumps show taken (2 each, times the run's coin
//   factor), the rewards from the gifts claimed and the host's reward lines, and the
//   spending from the props bought; the best score, the prop counts and the daily
//   counters as stored.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using rapidjson::Value;

constexpr long kMenuFrame = 241;      // the first frame that shows the main menu
// A taken fruit stays 30 frames, and its chunk at least 15 more (at the windmill's
// speed): every one is seen.
constexpr long kDumpEvery = 10;
constexpr long kDeathLook = 20;       // how soon a step sees a death (the countdown is 179)
constexpr long kSettle = 30;          // a dialog's pop-in, before a click on it
constexpr int kPropCost = 200;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- the dumps ---

struct Dump {
    long frame = 0;
    std::shared_ptr<rapidjson::Document> doc;

    const Value& scene() const { return (*doc)["scene"]; }
    // The root scene's layers, bottom first.
    std::vector<std::string> layers() const {
        std::vector<std::string> names;
        for (const Value& c : scene()["children"].GetArray()) names.push_back(c["name"].GetString());
        return names;
    }
    std::string top() const {
        const std::vector<std::string> names = layers();
        return names.empty() ? "" : names.back();
    }
    bool has(const std::string& layer) const {
        const std::vector<std::string> names = layers();
        return std::find(names.begin(), names.end(), layer) != names.end();
    }
    const Value* layer(const std::string& name) const {
        for (const Value& c : scene()["children"].GetArray()) {
            if (name == c["name"].GetString()) return &c;
        }
        return nullptr;
    }
    const Value* run() const {
        const Value* game = layer("GameLayer");
        return game && game->HasMember("run") ? &(*game)["run"] : nullptr;
    }
    std::string death() const { return run() ? (*run())["death"].GetString() : "none"; }
    bool hostShowing() const { return has("HostOverlay"); }
};

// The first node of that name under `n`, depth first.
const Value* find(const Value& n, const std::string& name) {
    if (name == n["name"].GetString()) return &n;
    for (const Value& c : n["children"].GetArray()) {
        if (const Value* f = find(c, name)) return f;
    }
    return nullptr;
}

std::string textOf(const Value* n) { return n && n->HasMember("text") ? (*n)["text"].GetString() : ""; }
std::string pictureOf(const Value* n) { return n && n->HasMember("picture") ? (*n)["picture"].GetString() : ""; }
bool shown(const Value* n) { return n && (*n)["visible"].GetBool(); }

// --- the store ---

struct Store {
    std::map<std::string, long long> values;
    long long get(const std::string& key, long long fallback) const {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
    int coins() const { return static_cast<int>(get("coinNum", 0)); }
    int prop(int id) const { return static_cast<int>(get("daoju_num_" + std::to_string(id), 1)); }
    int best() const { return static_cast<int>(get("MAX_HIGH", 0)); }
};

Store readStore(const std::string& dataDir) {
    Store store;
    sqlite3* db = nullptr;
    const std::string path = dataDir + "/settings.db";
    if (!fs::exists(path)) return store;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << path << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return store;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            store.values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int64(st, 1);
        }
    } else {
        ADD_FAILURE() << path << ": " << sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return store;
}

// --- what a launch did, counted from its dumps ---

struct Tally {
    int collected = 0;        // coins from fruit, as the runs counted them
    int ambiguous = 0;        // fruit taken in the very frame the coin factor changed
    int fruit = 0, pickups = 0, smashed = 0;
    int tianScheduled = 0;    // runs that drew the tian pop-up
    std::vector<int> deathScores;
    std::vector<std::string> deathRoutes;
    std::vector<std::string> dialogsSeen;   // every layer that came on top, in order
};

struct TakenKey {
    int run, map, id;
    bool operator<(const TakenKey& o) const {
        return std::tie(run, map, id) < std::tie(o.run, o.map, o.id);
    }
};

// --- one launch of the executable ---

class Launch {
public:
    Launch(const std::string& work, const std::string& dataDir, const std::string& options)
        : work_(work), dataDir_(dataDir), options_(options) {
        fs::create_directories(dataDir_);
        start_ = work_ + "/start";
        fs::remove_all(start_);
        fs::copy(dataDir_, start_, fs::copy_options::recursive);
    }

    long now = kMenuFrame;   // the frame the next step is placed at

    // A script line at this frame (a click, a tap, a host callback...).
    void at(long frame, const std::string& line) {
        ASSERT_GE(frame, now - 1) << line;
        lines_.push_back(std::to_string(frame) + " " + line);
        now = frame + 1;
    }
    // A click after the screen has settled.
    void click(const std::string& name, long settle = kSettle) { at(now + settle, "click " + name); }
    void wait(long frames) { now += frames; }
    // A look at the screen at this frame, made on the launch's real dumps when it has
    // played (what comes at a known time: a dialog, the host's answer, a revive).
    void check(const std::string& what, std::function<void(const Dump&)> look) {
        checks_.push_back({now, what, std::move(look)});
    }

    // Plays the script so far on a copy of the launch's data, until a dump shows what
    // `ready` waits for (at most `limit` frames on); the next step goes there.
    // `first`: the frames of the first look (a death takes a while, a dialog a moment).
    Dump waitFor(const std::string& what, const std::function<bool(const Dump&)>& ready, long limit = 3000,
                 long first = 150, long every = 10) {
        const std::string scratch = work_ + "/probe";
        std::vector<Dump> dumps;
        // Short looks first: most steps come soon, and each look plays the launch again.
        for (long from = now, window = first; from <= now + limit; from += window, window *= 2) {
            fs::remove_all(scratch);
            fs::copy(start_, scratch, fs::copy_options::recursive);
            const long to = std::min(from + window, now + limit);
            std::vector<long> frames;
            for (long f = from; f <= to; f += every) frames.push_back(f);
            dumps = play(scratch, frames, to + 1, nullptr, ready);
            if (!dumps.empty() && ready(dumps.back())) {
                now = dumps.back().frame;
                return dumps.back();
            }
        }
        ADD_FAILURE() << "frame " << now << ": no " << what << " within " << limit << " frames; the last screen: "
                      << (dumps.empty() ? "none" : dumps.back().top());
        return dumps.empty() ? Dump{} : dumps.back();
    }
    // The cat's death: a way back offered, or the run ended (the sixth death of a day
    // with the host switch at 0 goes straight to the main menu).
    Dump waitForDeath(long limit = 4000) {
        return waitFor("death", [](const Dump& d) {
            return !d.run() || d.death() != "none" || (*d.run())["over"].GetBool();
        }, limit, 1000, kDeathLook);
    }

    // Plays the launch for real on its data dir until `end`, dumping every few frames
    // from the main menu on, and makes the checks. Where the coin factor changed between
    // two dumps, the launch is played again on a copy with a dump at each frame between
    // them, so that every fruit is counted at its factor.
    std::vector<Dump> finish(long end) {
        std::set<long> frames;
        for (long f = kMenuFrame; f <= end; f += kDumpEvery) frames.insert(f);
        for (const Check& c : checks_) frames.insert(c.frame);
        std::vector<Dump> dumps = play(dataDir_, std::vector<long>(frames.begin(), frames.end()), end + 1, &log);
        for (const Check& c : checks_) {
            SCOPED_TRACE("frame " + std::to_string(c.frame) + ": " + c.what);
            auto it = std::find_if(dumps.begin(), dumps.end(), [&](const Dump& d) { return d.frame == c.frame; });
            if (it == dumps.end()) {
                ADD_FAILURE() << "no dump";
                continue;
            }
            c.look(*it);
        }
        std::vector<long> between;
        for (std::size_t i = 1; i < dumps.size(); ++i) {
            const Value* a = dumps[i - 1].run();
            const Value* b = dumps[i].run();
            if (a && b && (*a)["coinFactor"].GetInt() != (*b)["coinFactor"].GetInt()) {
                for (long f = dumps[i - 1].frame + 1; f < dumps[i].frame; ++f) between.push_back(f);
            }
        }
        if (between.empty()) return dumps;
        const std::string probe = work_ + "/probe";
        fs::remove_all(probe);
        fs::copy(start_, probe, fs::copy_options::recursive);
        for (Dump& d : play(probe, between, between.back() + 1)) dumps.push_back(std::move(d));
        std::sort(dumps.begin(), dumps.end(), [](const Dump& x, const Dump& y) { return x.frame < y.frame; });
        return dumps;
    }

    std::string log;   // the real launch's stderr

private:
    // Plays the script with dumps at those frames; the dumps are read in frame order
    // until `enough` says so.
    std::vector<Dump> play(const std::string& dataDir, const std::vector<long>& dumpFrames, long frames,
                           std::string* err = nullptr,
                           const std::function<bool(const Dump&)>& enough = nullptr) {
        const std::string dumps = work_ + "/dumps";
        fs::remove_all(dumps);
        fs::create_directories(dumps);
        std::vector<std::pair<long, std::string>> events;
        for (const std::string& l : lines_) events.push_back({std::stol(l), l});
        for (long f : dumpFrames) {
            char name[64];
            std::snprintf(name, sizeof name, "/%08ld.json", f);
            events.push_back({f, std::to_string(f) + " dump " + dumps + name});
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::ofstream script(work_ + "/script.txt");
        for (const auto& e : events) script << e.second << "\n";
        script.close();
        const std::string command = std::string(PURR_EXECUTABLE) + " --headless --assets " + PURR_TEST_ASSETS +
                                    " --data-dir " + dataDir + " --script " + work_ + "/script.txt --frames " +
                                    std::to_string(frames) + " " + options_ + " 2>" + work_ + "/stderr.txt";
        const int rc = std::system(command.c_str());
        const std::string stderrText = readFile(work_ + "/stderr.txt");
        if (err) *err = stderrText;
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << command << "\n" << stderrText;
        std::vector<Dump> out;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dumps)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& p : files) {
            Dump d;
            d.doc = std::make_shared<rapidjson::Document>();
            const std::string text = readFile(p.string());
            if (d.doc->Parse(text.c_str()).HasParseError()) {
                ADD_FAILURE() << p << " is no JSON";
                continue;
            }
            d.frame = (*d.doc)["frame"].GetInt64();
            out.push_back(std::move(d));
            if (enough && enough(out.back())) break;
        }
        fs::remove_all(dumps);
        return out;
    }

    struct Check {
        long frame;
        std::string what;
        std::function<void(const Dump&)> look;
    };
    std::string work_, dataDir_, options_, start_;
    std::vector<std::string> lines_;
    std::vector<Check> checks_;
};

// What the dumps of a launch show the runs did.
Tally tally(const std::vector<Dump>& dumps) {
    Tally t;
    int runSerial = 0;
    int lastDistance = -1;
    std::set<TakenKey> before;          // destroyed objects in the previous dump
    int factorBefore = 1;
    std::string topBefore;
    bool deadBefore = false;
    for (const Dump& d : dumps) {
        if (d.top() != topBefore) {
            topBefore = d.top();
            t.dialogsSeen.push_back(topBefore);
        }
        const Value* run = d.run();
        if (!run) {
            before.clear();
            lastDistance = -1;
            deadBefore = false;
            continue;
        }
        const int distance = (*run)["distance"].GetInt();
        if (distance < lastDistance || lastDistance < 0) {
            ++runSerial;
            before.clear();
            deadBefore = false;
            if ((*run)["tianPending"].GetBool()) ++t.tianScheduled;
        }
        lastDistance = distance;
        const int factor = (*run)["coinFactor"].GetInt();
        std::set<TakenKey> now;
        for (const Value& chunk : (*run)["chunks"].GetArray()) {
            for (const Value& o : chunk["objects"].GetArray()) {
                if (!o["destroyed"].GetBool()) continue;
                const TakenKey key{runSerial, chunk["mapId"].GetInt(), o["id"].GetInt()};
                now.insert(key);
                if (before.count(key)) continue;
                const int type = o["type"].GetInt();
                if (type >= 4 && type <= 6) {
                    ++t.fruit;
                    t.collected += 2 * factor;
                    if (factor != factorBefore) ++t.ambiguous;
                } else if (type >= 1 && type <= 3) {
                    ++t.pickups;
                } else {
                    ++t.smashed;
                }
            }
        }
        before = std::move(now);
        factorBefore = factor;
        const std::string death = (*run)["death"].GetString();
        const bool dead = death != "none" || (*run)["over"].GetBool();
        if (dead && !deadBefore) {
            t.deathScores.push_back((*run)["score"].GetInt());
            t.deathRoutes.push_back(death);
        }
        deadBefore = dead;
    }
    return t;
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The coins the desktop host granted (its placeholders' reward lines), 50 each by default.
int hostRewards(const std::string& log, int each = 50) {
    return each * countOf(log, "ended [placeholder]: reward(");
}

// One launch's books, for the report and the checks.
struct Books {
    int start = 0, collected = 0, rewards = 0, spent = 0, end = 0;
    std::string line(const std::string& what) const {
        return what + ": start " + std::to_string(start) + ", collected " + std::to_string(collected) +
               ", rewards " + std::to_string(rewards) + ", spent " + std::to_string(spent) + ", end " +
               std::to_string(end);
    }
};

void checkBooks(const Books& b, const Tally& t, const std::string& what) {
    std::printf("[journey] %s (fruit %d, pick-ups %d, smashed %d, deaths at %s)\n", b.line(what).c_str(), t.fruit,
                t.pickups, t.smashed, [&] {
                    std::string s;
                    for (int x : t.deathScores) s += (s.empty() ? "" : ", ") + std::to_string(x);
                    return s;
                }().c_str());
    const int balance = b.start + b.collected + b.rewards - b.spent;
    if (t.ambiguous) std::printf("[journey] %d fruit taken as the coin factor changed\n", t.ambiguous);
    if (t.ambiguous == 0) {
        EXPECT_EQ(b.end, balance) << b.line(what);
    } else {
        // A fruit taken in the frame a banana began or ended counts once or twice.
        EXPECT_GE(b.end, balance - 2 * t.ambiguous) << b.line(what);
        EXPECT_LE(b.end, balance) << b.line(what);
    }
}

class JourneyTest : public ::testing::Test {
protected:
    TempDir dir_{"journey"};
    std::string data() const { return dir_ / "data"; }
    std::string work(const std::string& name) const {
        fs::create_directories(dir_ / name);
        return dir_ / name;
    }
};

constexpr const char* kDay1 = "--clock '2025-03-10 12:00:00'";
constexpr const char* kDay2 = "--clock '2025-03-11 12:00:00'";
constexpr int kDay1OfYear = 68, kDay2OfYear = 69;

// The run's HUD agrees with the store at a dump: coins and the four prop counts.
void expectHudShows(const Dump& d, const Store& s, const std::string& when) {
    const Value* game = d.layer("GameLayer");
    ASSERT_TRUE(game) << when;
    EXPECT_EQ(textOf(find(*game, "atlasLabel_coin")), std::to_string(s.coins())) << when;
    for (int id = 1; id <= 4; ++id) {
        EXPECT_EQ(textOf(find(*game, "atlasLabel_prop_" + std::to_string(id))), std::to_string(s.prop(id)))
            << when << ", prop " << id;
    }
}

// --- host 1, self 1: the pre-run shop, the death dialog's three ways, the result dialog ---

// The frames the game's own timing takes, which the steps wait out.
constexpr long kHostAnswer = 32;     // a placeholder's 30 frames, and the answer's frame
constexpr long kCountdown = 179;     // the death dialog's
constexpr long kGiftClose = 30;      // a gift dialog's shrink and delay (0.4 s), and a frame more

bool rewardTipShown(const Dump& d) {
    const Value* t = d.layer("TipLayer");
    return t && shown(find(*t, "Image_text_2"));
}

TEST_F(JourneyTest, Host1Self1_ShopDeathDialogAndResult) {
    const std::string options = std::string(kDay1) + " --host-switch 1 --self-switch 1";
    Launch day1(work("day1"), data(), options);
    day1.check("the menu's interstitial", [](const Dump& d) {
        EXPECT_EQ(d.layers(), (std::vector<std::string>{"MainLayer", "HostOverlay"}));
    });
    day1.click("btn_start", 39);
    day1.wait(5);
    day1.check("the pre-run shop", [](const Dump& d) {
        ASSERT_EQ(d.top(), "ShopLayer");
        const Value* s = d.layer("ShopLayer");
        EXPECT_TRUE(shown(find(*s, "btn_start")));
        EXPECT_TRUE(shown(find(*s, "Button_lottery")));
        EXPECT_TRUE((*d.run())["paused"].GetBool());
        EXPECT_EQ(textOf(find(*s, "atlasLabel_coin")), "0");
    });
    // A pack (gift 1: 200 coins) pays for a windmill; a prop short of coins asks the host's tip.
    day1.click("btn_item");
    day1.click("btn_item_1");
    day1.click("btn_prop", 10);
    day1.click("btn_prop_4", 10);
    day1.click("btn_prop_4", 10);   // 0 coins left: the host's tip, nothing bought
    // The lottery: ad panel 1, its reward, the reward tip.
    day1.click("Button_lottery", 10);
    day1.wait(kHostAnswer + 10);
    day1.check("the reward tip over the shop", [](const Dump& d) {
        ASSERT_TRUE(rewardTipShown(d));
        EXPECT_EQ(textOf(find(*d.layer("TipLayer"), "AtlasLabel_gold")), "50");
        EXPECT_EQ(textOf(find(*d.layer("ShopLayer"), "atlasLabel_coin")), "50");
    });
    day1.click("Button_ok", 10);
    day1.click("btn_start", 10);
    // The bought windmill and the stored banana from the HUD.
    day1.click("btn_prop_4", 20);
    day1.wait(5);
    day1.check("the windmill", [](const Dump& d) { EXPECT_TRUE((*d.run())["props"]["4"].GetBool()); });
    day1.click("btn_prop_1", 100);

    // Death 1: the death dialog; its free revive goes through ad panel 2 to a revive.
    Dump dead = day1.waitForDeath();
    EXPECT_EQ(dead.death(), "dialog");
    EXPECT_EQ(dead.top(), "DeadLayer");
    day1.click("Button_free", 20);
    day1.wait(5);
    day1.check("ad panel 2 over the tip", [](const Dump& d) {
        EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer", "DeadLayer", "TipLayer", "HostOverlay"}));
    });
    day1.wait(kHostAnswer);
    day1.check("the revive", [](const Dump& d) {
        EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer"}));
        EXPECT_EQ(d.death(), "none");
        EXPECT_TRUE((*d.run())["props"]["4"].GetBool()) << "a revive runs the windmill";
    });
    // Death 2: the instant revive.
    dead = day1.waitForDeath();
    EXPECT_EQ(dead.top(), "DeadLayer");
    day1.click("Button_revive", 20);
    day1.wait(5);
    day1.check("the revive", [](const Dump& d) { EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer"})); });
    // Death 3 left alone: the countdown runs out into the result dialog over the paused run.
    dead = day1.waitForDeath();
    const int lastScore = (*dead.run())["score"].GetInt();
    day1.wait(kCountdown - 20);
    day1.check("the countdown", [](const Dump& d) { EXPECT_EQ(d.top(), "DeadLayer"); });
    day1.wait(20 + kHostAnswer + 10);
    std::string bestShown;
    day1.check("the new-record result", [&bestShown, lastScore](const Dump& d) {
        // The first run ever beat the best of 0: the new-record form.
        ASSERT_EQ(d.layers(), (std::vector<std::string>{"GameLayer", "NewRecordLayer2"}));
        const Value* form2 = d.layer("NewRecordLayer2");
        EXPECT_EQ(pictureOf(find(*form2, "Image_title")), "text_new.png");
        EXPECT_EQ(textOf(find(*form2, "AtlasLabel_now")), std::to_string(lastScore));
        bestShown = textOf(find(*form2, "AtlasLabel_record"));
    });
    // Its lottery, then the next run (behind the shop again), which dies short of the best.
    day1.click("Button_lottery", 0);
    day1.wait(kHostAnswer + 10);
    day1.check("the result's reward tip", [](const Dump& d) { EXPECT_TRUE(rewardTipShown(d)); });
    day1.click("Button_close", 0);
    day1.click("Button_continue", 10);
    day1.wait(5);
    day1.check("the next run behind the shop", [&bestShown](const Dump& d) {
        EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer", "ShopLayer"}));
        EXPECT_EQ((*d.run())["distance"].GetInt(), 0);
        EXPECT_EQ(textOf(find(*d.layer("GameLayer"), "atlasLabel_juli_max")), bestShown) << "the HUD's best";
        EXPECT_EQ(textOf(find(*d.layer("ShopLayer"), "AtlasLabel_record")), bestShown) << "the shop's best";
    });
    day1.click("btn_start");
    day1.waitForDeath();
    day1.wait(kCountdown + kHostAnswer + 10);
    day1.check("the ordinary result", [&bestShown](const Dump& d) {
        const Value* form1 = d.layer("NewRecordLayer2");
        ASSERT_TRUE(form1);
        EXPECT_NE(pictureOf(find(*form1, "Image_title")), "text_new.png");
        EXPECT_EQ(textOf(find(*form1, "AtlasLabel_record")), bestShown);
    });
    const std::vector<Dump> dumps1 = day1.finish(day1.now + 10);
    const Tally t1 = tally(dumps1);
    const Store s1 = readStore(data());

    EXPECT_EQ(t1.deathRoutes, (std::vector<std::string>{"dialog", "dialog", "dialog", "dialog"}));
    ASSERT_EQ(t1.deathScores.size(), 4u);
    const int best = *std::max_element(t1.deathScores.begin(), t1.deathScores.end());
    EXPECT_EQ(s1.best(), best);
    EXPECT_EQ(bestShown, std::to_string(best));
    EXPECT_LT(t1.deathScores.back(), best);
    EXPECT_GT(t1.fruit, 0);
    EXPECT_EQ(countOf(day1.log, "showTip [placeholder"), 1);
    EXPECT_EQ(countOf(day1.log, "showAd_2 [placeholder"), 1);
    EXPECT_EQ(countOf(day1.log, "showDead [placeholder"), 4);
    EXPECT_EQ(countOf(day1.log, "closeDead [placeholder"), 4);
    // Windmill: 1 + 1 bought - 1 used; banana: 1 - 1 used; the others untouched.
    EXPECT_EQ(s1.prop(4), 1);
    EXPECT_EQ(s1.prop(1), 0);
    EXPECT_EQ(s1.prop(2), 1);
    EXPECT_EQ(s1.prop(3), 1);
    EXPECT_EQ(s1.get("login_day", -1), kDay1OfYear);
    EXPECT_EQ(s1.get("revive_count", 0), 0);   // counted for the revive offer only
    EXPECT_EQ(hostRewards(day1.log), 100);      // two lotteries
    // Interstitials: the main menu's, and one each time the result dialog opens.
    EXPECT_EQ(countOf(day1.log, "showInstl [placeholder"), 3);
    checkBooks(Books{0, t1.collected, 200 + hostRewards(day1.log), kPropCost, s1.coins()}, t1,
               "host 1 self 1, day 1");

    // Day 2: ad panel 2 answers "close": the result dialog takes the run's place.
    Launch day2(work("day2"), data(), std::string(kDay2) + " --host-switch 1 --self-switch 1 --host-ad2 close");
    day2.click("btn_start", 39);
    day2.wait(5);
    day2.check("the shop of the next day", [&](const Dump& d) {
        const Value* shop = d.layer("ShopLayer");
        ASSERT_TRUE(shop);
        EXPECT_EQ(textOf(find(*shop, "atlasLabel_coin")), std::to_string(s1.coins()));
        EXPECT_EQ(textOf(find(*shop, "AtlasLabel_record")), std::to_string(best));
    });
    day2.click("btn_start");
    day2.waitForDeath();
    day2.click("Button_free", 20);
    day2.wait(kHostAnswer + kHostAnswer + 10);   // ad panel 2, then the result's interstitial
    day2.check("the result in place of the run", [](const Dump& d) {
        EXPECT_EQ(d.layers(), (std::vector<std::string>{"NewRecordLayer2"}));
    });
    day2.click("Button_continue", 0);
    day2.wait(5);
    day2.check("a new run", [](const Dump& d) {
        EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer", "ShopLayer"}));
        EXPECT_EQ((*d.run())["distance"].GetInt(), 0);
    });
    const std::vector<Dump> dumps2 = day2.finish(day2.now + 10);
    const Tally t2 = tally(dumps2);
    const Store s2 = readStore(data());
    EXPECT_EQ(s2.best(), best);
    EXPECT_EQ(s2.get("login_day", -1), kDay2OfYear);
    EXPECT_EQ(countOf(day2.log, "showInstl [placeholder"), 2);
    EXPECT_EQ(countOf(day2.log, "closeAd_2 [placeholder"), 1);
    checkBooks(Books{s1.coins(), t2.collected, hostRewards(day2.log), 0, s2.coins()}, t2, "host 1 self 1, day 2");
    expectHudShows(dumps2.back(), s2, "the next run's HUD");
}

// --- host 0: the daily notice, the tian pop-up, the revive offer and its five a day ---

// A run with no taps until its cat dies, claiming each tian pop-up that comes first.
// Returns the dump of the death (or of the main menu the run gave way to).
Dump dieClaimingTian(Launch& l, int* tians) {
    for (;;) {
        Dump d = l.waitFor("a death or the tian pop-up", [](const Dump& x) {
            return !x.run() || x.death() != "none" || x.top() == "TianLayer";
        }, 5000, 1000, kDeathLook);
        if (d.top() != "TianLayer") return d;
        ++*tians;
        l.click("Button_ok");
    }
}

TEST_F(JourneyTest, Host0_NoticeTianAndFiveReviveOffersADay) {
    Launch day1(work("day1"), data(), std::string(kDay1) + " --host-switch 0 --self-switch 1");
    day1.check("the daily notice", [](const Dump& d) {
        EXPECT_EQ(d.layers(), (std::vector<std::string>{"MainLayer", "NoticeLayer"}));
    });
    day1.click("Button_know");
    day1.click("Button_ok", 10);            // gift 6: two of each prop
    day1.click("btn_start", 10);
    // The in-run shop, mode 2: a pack (gift 2: 666) pays for a helmet.
    day1.click("btn_shop", 60);
    day1.wait(5);
    day1.check("the in-run shop", [](const Dump& d) {
        ASSERT_EQ(d.top(), "ShopLayer");
        const Value* s = d.layer("ShopLayer");
        for (const char* hidden : {"btn_start", "Button_lottery", "Image_record", "Image_bg"}) {
            EXPECT_FALSE(shown(find(*s, hidden))) << hidden;
        }
        EXPECT_FALSE((*d.run())["tianPending"].GetBool()) << "the shop button cancels the tian pop-up";
    });
    day1.click("btn_item");
    day1.click("btn_item_2", 10);
    day1.click("btn_prop", 10);
    day1.click("btn_prop_3", 10);
    day1.click("btn_close", 10);
    day1.wait(5);
    day1.check("the HUD after the shop", [](const Dump& d) {
        EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer"}));
        EXPECT_FALSE((*d.run())["paused"].GetBool());
        Store s{{{"coinNum", 466}, {"daoju_num_1", 3}, {"daoju_num_2", 3}, {"daoju_num_3", 4}, {"daoju_num_4", 3}}};
        expectHudShows(d, s, "666 from the pack, 200 for a helmet");
    });
    day1.click("btn_prop_3", 10);           // the helmet on
    int tians = 0;
    // Death 1: the revive offer; OK revives with three windmills more.
    Dump dead = dieClaimingTian(day1, &tians);
    EXPECT_EQ(dead.death(), "offer");
    EXPECT_EQ(dead.top(), "NewRecordLayer");
    day1.click("Button_ok");
    day1.wait(5);
    day1.check("the revive", [](const Dump& d) { EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer"})); });
    // Deaths 2 to 5: the offer closed, the main menu (no notice again today), a new run.
    int offers = 1;
    for (;;) {
        dead = dieClaimingTian(day1, &tians);
        if (dead.death() != "offer") break;
        ++offers;
        day1.click("Button_close");
        day1.wait(5);
        day1.check("the main menu", [](const Dump& d) {
            EXPECT_EQ(d.layers(), (std::vector<std::string>{"MainLayer"}));
        });
        day1.click("btn_start", 10);
        ASSERT_LE(offers, 5);
    }
    // The sixth death of the day: straight to the main menu.
    EXPECT_EQ(offers, 5);
    EXPECT_EQ(dead.layers(), (std::vector<std::string>{"MainLayer"}));
    const std::vector<Dump> dumps1 = day1.finish(day1.now + 10);
    const Tally t1 = tally(dumps1);
    const Store s1 = readStore(data());

    EXPECT_EQ(s1.get("revive_count", -1), 5);
    EXPECT_EQ(s1.get("is_show_song", -1), 1);
    EXPECT_EQ(s1.get("tian_count", -1), std::min(t1.tianScheduled, 4));
    EXPECT_GE(tians, 1) << "this day's seeds give the tian pop-up in some run";
    EXPECT_EQ(countOf(day1.log, "showInstl [placeholder"), 0) << "no interstitial with host 0";
    EXPECT_EQ(s1.best(), *std::max_element(t1.deathScores.begin(), t1.deathScores.end()));
    // Gift 6 (+2 each), a helmet bought and used, gift 5 (+3 windmills).
    EXPECT_EQ(s1.prop(1), 3);
    EXPECT_EQ(s1.prop(2), 3);
    EXPECT_EQ(s1.prop(3), 3);
    EXPECT_EQ(s1.prop(4), 6);
    checkBooks(Books{0, t1.collected, 666 + 1200 * tians, kPropCost, s1.coins()}, t1, "host 0, day 1");

    // The same day again: no notice, and the five offers stay spent.
    Launch again(work("again"), data(), "--clock '2025-03-10 18:00:00' --host-switch 0 --self-switch 1");
    again.check("no notice", [](const Dump& d) { EXPECT_EQ(d.layers(), (std::vector<std::string>{"MainLayer"})); });
    again.click("btn_start", 10);
    int tiansAgain = 0;
    dead = dieClaimingTian(again, &tiansAgain);
    EXPECT_EQ(dead.layers(), (std::vector<std::string>{"MainLayer"})) << "no sixth offer after a relaunch";
    const Tally ta = tally(again.finish(again.now + 10));
    const Store sa = readStore(data());
    EXPECT_EQ(sa.get("revive_count", -1), 5);
    EXPECT_EQ(sa.get("tian_count", -1), std::min(s1.get("tian_count", 0) + ta.tianScheduled, 4LL));
    checkBooks(Books{s1.coins(), ta.collected, 1200 * tiansAgain, 0, sa.coins()}, ta, "host 0, day 1 again");

    // Day 2: the notice again (declined), the counters of the day start again.
    Launch day2(work("day2"), data(), std::string(kDay2) + " --host-switch 0 --self-switch 1");
    day2.check("the notice of the new day", [](const Dump& d) { EXPECT_EQ(d.top(), "NoticeLayer"); });
    day2.click("Button_know");
    day2.click("Button_close", 10);         // declined: an interstitial
    day2.click("btn_start", kHostAnswer + 10);
    int tians2 = 0;
    dead = dieClaimingTian(day2, &tians2);
    EXPECT_EQ(dead.death(), "offer") << "the offers are back on a new day";
    day2.click("Button_close");
    const std::vector<Dump> dumps2 = day2.finish(day2.now + 10);
    const Tally t2 = tally(dumps2);
    const Store s2 = readStore(data());
    EXPECT_EQ(s2.get("revive_count", -1), 1);
    EXPECT_EQ(s2.get("tian_count", -1), t2.tianScheduled);
    EXPECT_EQ(s2.get("login_day", -1), kDay2OfYear);
    EXPECT_EQ(countOf(day2.log, "showInstl [placeholder"), 1) << "declining the notice asks for one";
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(s2.prop(id), s1.prop(id)) << id;
    checkBooks(Books{sa.coins(), t2.collected, 1200 * tians2, 0, s2.coins()}, t2, "host 0, day 2");
}

// --- host not 0, self 0: the gift dialog on every main menu, the revive gift at death ---

// Host 1 asks for an interstitial with each gift dialog (and the run's shop button);
// another host switch, such as 2, asks for none of them.
class GiftJourneyTest : public JourneyTest, public ::testing::WithParamInterface<int> {};

bool giftOnTheMenu(const Dump& d) {
    return d.layers() == std::vector<std::string>{"MainLayer", "GiftLayer"} &&
           pictureOf(find(*d.layer("GiftLayer"), "img_gift_title")) == "img_gift_title_6.png";
}

TEST_P(GiftJourneyTest, GiftOnEveryMenuAndTheReviveGift) {
    const int host = GetParam();
    const long overlay = host == 1 ? kHostAnswer : 0;   // the interstitial's wait
    const std::string options = " --host-switch " + std::to_string(host) + " --self-switch 0";
    Launch day1(work("day1"), data(), std::string(kDay1) + options);
    day1.wait(overlay + 10);
    day1.check("gift 6 on the first menu", [](const Dump& d) { EXPECT_TRUE(giftOnTheMenu(d)); });
    day1.click("btn_lingqu", 10);           // gift 6: two of each prop
    day1.click("btn_start", kGiftClose);
    // The in-run shop: a pack (gift 1: 200) pays for a banana, used at once.
    day1.click("btn_shop", 60);
    day1.wait(overlay + 10);
    day1.check("the in-run shop", [](const Dump& d) {
        ASSERT_EQ(d.top(), "ShopLayer");
        EXPECT_FALSE(shown(find(*d.layer("ShopLayer"), "btn_start")));
    });
    day1.click("btn_item", 0);
    day1.click("btn_item_1", 10);
    day1.click("btn_prop", 10);
    day1.click("btn_prop_1", 10);
    day1.click("btn_close", 10);
    day1.click("btn_prop_1", 10);
    // Death 1: the revive gift (gift 5), claimed: three windmills and the revive.
    Dump dead = day1.waitForDeath();
    EXPECT_EQ(dead.death(), "gift");
    day1.wait(overlay + 10);
    day1.check("the revive gift", [](const Dump& d) {
        ASSERT_EQ(d.top(), "GiftLayer");
        const Value* g = d.layer("GiftLayer");
        EXPECT_EQ(pictureOf(find(*g, "img_gift_title")), "img_gift_title_5.png");
        EXPECT_EQ(pictureOf(find(*g, "img_tip")), "img/tip_2.png");
        EXPECT_FALSE(shown(find(*g, "Button_play"))) << "no video with the self switch at 0";
    });
    day1.click("btn_lingqu", 10);
    day1.wait(kGiftClose);
    day1.check("the revive", [](const Dump& d) { EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer"})); });
    // Death 2: the revive gift closed ends the run; the main menu opens gift 6 again.
    day1.waitForDeath();
    day1.click("btn_close", overlay + 10);
    day1.wait(kGiftClose + overlay + 10);
    day1.check("gift 6 on the menu after the run", [](const Dump& d) { EXPECT_TRUE(giftOnTheMenu(d)); });
    day1.click("btn_close", 0);             // declined: nothing granted
    // The next run, its revive gift declined too.
    day1.click("btn_start", kGiftClose);
    day1.waitForDeath();
    day1.click("btn_close", overlay + 10);
    day1.wait(kGiftClose + overlay + 10);
    day1.check("gift 6 on the menu again", [](const Dump& d) { EXPECT_TRUE(giftOnTheMenu(d)); });
    const std::vector<Dump> dumps1 = day1.finish(day1.now + 10);
    const Tally t1 = tally(dumps1);
    const Store s1 = readStore(data());
    EXPECT_EQ(t1.deathRoutes, (std::vector<std::string>{"gift", "gift", "gift"}));
    EXPECT_EQ(s1.best(), *std::max_element(t1.deathScores.begin(), t1.deathScores.end()));
    EXPECT_EQ(s1.prop(1), 3);               // 1 + 2 + 1 bought - 1 used
    EXPECT_EQ(s1.prop(2), 3);
    EXPECT_EQ(s1.prop(3), 3);
    EXPECT_EQ(s1.prop(4), 6);               // 1 + 2 + 3
    EXPECT_EQ(s1.get("revive_count", 0), 0);
    EXPECT_EQ(s1.get("is_show_song", 0), 0) << "the daily notice is host 0's";
    // Six gift dialogs (three of gift 6, three of gift 5), each told to the host as it
    // opens and closes (the last as the game ends); an interstitial with each and with
    // the shop button, with host 1 only.
    EXPECT_EQ(countOf(day1.log, "showGift [placeholder"), 6);
    EXPECT_EQ(countOf(day1.log, "closeGift [placeholder"), 6);
    EXPECT_EQ(countOf(day1.log, "showInstl [placeholder"), host == 1 ? 7 : 0);
    const std::string name = "host " + std::to_string(host) + " self 0";
    checkBooks(Books{0, t1.collected, 200, kPropCost, s1.coins()}, t1, name + ", day 1");

    // Day 2: gift 6 again on the first menu, claimed; coins and props kept. A run on the
    // other wall, with a pause; the next one left from the pause panel.
    Launch day2(work("day2"), data(), std::string(kDay2) + options);
    day2.click("btn_lingqu", overlay + 10);
    day2.click("btn_start", kGiftClose);
    day2.wait(10);
    Store kept = s1;
    for (int id = 1; id <= 4; ++id) kept.values["daoju_num_" + std::to_string(id)] = s1.prop(id) + 2;
    day2.check("the HUD of the next day's run", [kept](const Dump& d) { expectHudShows(d, kept, "the HUD"); });
    day2.at(day2.now + 50, "tap 270 600");
    day2.wait(5);
    day2.check("a leap", [](const Dump& d) { EXPECT_TRUE((*d.run())["cat"]["jumping"].GetBool()); });
    day2.click("btn_pause", 40);
    day2.wait(overlay + 10);
    day2.check("the pause panel", [](const Dump& d) {
        EXPECT_TRUE((*d.run())["paused"].GetBool());
        EXPECT_TRUE(shown(find(*d.layer("GameLayer"), "panel_pause")));
    });
    day2.click("btn_continue", 0);
    day2.wait(20);
    day2.check("going on", [](const Dump& d) {
        EXPECT_FALSE((*d.run())["paused"].GetBool());
        EXPECT_FALSE(shown(find(*d.layer("GameLayer"), "panel_pause")));
    });
    day2.waitForDeath();
    day2.click("btn_close", overlay + 10);    // the revive gift declined: the main menu
    day2.click("btn_close", kGiftClose + overlay + 10);   // and its gift 6
    day2.click("btn_start", kGiftClose);
    day2.click("btn_pause", 60);
    day2.click("btn_main", overlay + 10);
    day2.wait(overlay + 10);
    day2.check("the run left for the menu", [](const Dump& d) { EXPECT_TRUE(giftOnTheMenu(d)); });
    const std::vector<Dump> dumps2 = day2.finish(day2.now + 10);
    const Tally t2 = tally(dumps2);
    const Store s2 = readStore(data());
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(s2.prop(id), s1.prop(id) + 2) << id;
    EXPECT_EQ(s2.get("login_day", -1), kDay2OfYear);
    EXPECT_EQ(s2.best(), std::max(s1.best(), t2.deathScores.at(0)));
    // Gift 6 three times, gift 5 once, the pause button twice.
    EXPECT_EQ(countOf(day2.log, "showInstl [placeholder"), host == 1 ? 6 : 0);
    checkBooks(Books{s1.coins(), t2.collected, 0, 0, s2.coins()}, t2, name + ", day 2");
}

INSTANTIATE_TEST_SUITE_P(HostSwitch, GiftJourneyTest, ::testing::Values(1, 2));

// --- host 2, self 1: nothing on the menu, no pre-run shop, the death dialog ---

TEST_F(JourneyTest, Host2Self1_DeathDialogWithoutTheHost1Extras) {
    // The script answers ad panel 2 itself.
    const std::string options = " --host-switch 2 --self-switch 1 --host-answer none";
    Launch day1(work("day1"), data(), std::string(kDay1) + options);
    day1.check("nothing over the menu", [](const Dump& d) {
        EXPECT_EQ(d.layers(), (std::vector<std::string>{"MainLayer"}));
    });
    day1.click("btn_start", 10);
    day1.wait(5);
    day1.check("no pre-run shop", [](const Dump& d) {
        EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer"}));
        EXPECT_FALSE((*d.run())["paused"].GetBool());
    });
    // A pack of 1200 (gift 3) in the in-run shop; a pear bought and used.
    day1.click("btn_shop", 30);
    day1.click("btn_item");
    day1.click("btn_item_3", 10);
    day1.click("btn_prop", 10);
    day1.click("btn_prop_2", 10);
    day1.click("btn_close", 10);
    day1.click("btn_prop_2", 10);
    day1.wait(5);
    day1.check("the pear", [](const Dump& d) {
        EXPECT_TRUE((*d.run())["props"]["2"].GetBool());
        EXPECT_EQ((*d.run())["speed"].GetFloat(), 180.0f);
    });
    // Death 1: the instant revive. Death 2: the countdown, into the new-record result.
    Dump dead = day1.waitForDeath();
    EXPECT_EQ(dead.top(), "DeadLayer");
    day1.click("Button_revive", 20);
    day1.wait(5);
    day1.check("the revive", [](const Dump& d) { EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer"})); });
    day1.waitForDeath();
    day1.wait(kCountdown + 20);
    day1.check("the new-record result", [](const Dump& d) {
        ASSERT_EQ(d.top(), "NewRecordLayer2");
        EXPECT_EQ(pictureOf(find(*d.layer("NewRecordLayer2"), "Image_title")), "text_new.png");
    });
    day1.click("Button_continue", 0);
    day1.wait(5);
    day1.check("the next run, no shop", [](const Dump& d) {
        EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer"}));
        EXPECT_FALSE((*d.run())["paused"].GetBool());
    });
    // Death 3: the free revive's tip dialog closed: the run ends on the main menu.
    day1.waitForDeath();
    day1.click("Button_free", 20);
    day1.wait(10);
    day1.check("ad panel 2's tip", [](const Dump& d) {
        ASSERT_EQ(d.top(), "TipLayer");
        EXPECT_TRUE(shown(find(*d.layer("TipLayer"), "Image_text_3")));
    });
    day1.click("Button_close", 10);
    day1.wait(5);
    day1.check("the main menu", [](const Dump& d) { EXPECT_EQ(d.layers(), (std::vector<std::string>{"MainLayer"})); });
    const std::vector<Dump> dumps1 = day1.finish(day1.now + 10);
    const Tally t1 = tally(dumps1);
    const Store s1 = readStore(data());
    EXPECT_EQ(t1.deathRoutes, (std::vector<std::string>{"dialog", "dialog", "dialog"}));
    EXPECT_EQ(s1.best(), *std::max_element(t1.deathScores.begin(), t1.deathScores.end()));
    EXPECT_EQ(s1.prop(2), 1);               // 1 + 1 bought - 1 used
    EXPECT_EQ(s1.prop(4), 1);
    // The result dialog asks for its interstitial whatever the switches; nothing else does.
    EXPECT_EQ(countOf(day1.log, "showInstl [placeholder"), 1);
    checkBooks(Books{0, t1.collected, 1200, kPropCost, s1.coins()}, t1, "host 2 self 1, day 1");

    // Day 2: the free revive answered by the host's revive; then the countdown into the
    // ordinary result.
    Launch day2(work("day2"), data(), std::string(kDay2) + options);
    day2.click("btn_start", 10);
    day2.waitForDeath();
    day2.click("Button_free", 20);
    day2.click("Button_ok", 20);            // an interstitial; the tip stays
    day2.wait(5);
    day2.check("the tip stays", [](const Dump& d) { EXPECT_EQ(d.top(), "TipLayer"); });
    day2.at(day2.now + 20, "host revive");
    day2.wait(5);
    day2.check("the revive", [](const Dump& d) { EXPECT_EQ(d.layers(), (std::vector<std::string>{"GameLayer"})); });
    day2.waitForDeath();
    day2.wait(kCountdown + 20);
    const int bestBefore = s1.best();
    day2.check("the ordinary result", [bestBefore](const Dump& d) {
        const Value* result = d.layer("NewRecordLayer2");
        ASSERT_TRUE(result);
        EXPECT_NE(pictureOf(find(*result, "Image_title")), "text_new.png");
        EXPECT_EQ(textOf(find(*result, "AtlasLabel_record")), std::to_string(bestBefore));
    });
    const std::vector<Dump> dumps2 = day2.finish(day2.now + 10);
    const Tally t2 = tally(dumps2);
    const Store s2 = readStore(data());
    EXPECT_EQ(s2.best(), std::max(s1.best(), *std::max_element(t2.deathScores.begin(), t2.deathScores.end())));
    checkBooks(Books{s1.coins(), t2.collected, 0, 0, s2.coins()}, t2, "host 2 self 1, day 2");
}

}  // namespace
