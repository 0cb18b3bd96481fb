// A player's journey through the real executable, once per row of the switch table:
// the first launch with what the main menu opens, the shop where it comes, runs with
// pick-ups and a prop bought in the shop, each way back from a death, the result
// dialog, a next run, and a second launch a day later on the same data dir.
//
// The game is driven as a person drives it: a script of clicks and taps, the desktop
// host answering as it does headless. What to press next depends on what the game
// shows (a death comes when the track brings it), so each step is found by playing the
// script so far again on a copy of the launch's data (the same options, script and
// data give the same run) with a dump every few frames, until the dump shows what the
// step waits for. The launch then plays for real on the data dir, dumping all the way,
// and the checks read those dumps and the store:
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
#include <vector>

#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using rapidjson::Value;

constexpr long kMenuFrame = 241;      // the first frame that shows the main menu
constexpr long kDumpEvery = 5;        // a taken fruit stays 30 frames: every one is seen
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
    float chunkY;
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

    // Plays the script so far on a copy of the launch's data, until a dump shows what
    // `ready` waits for (at most `limit` frames on); the next step goes there.
    // `first`: the frames of the first look (a death takes a while, a dialog a moment).
    Dump waitFor(const std::string& what, const std::function<bool(const Dump&)>& ready, long limit = 3000,
                 long first = 150) {
        const std::string scratch = work_ + "/probe";
        std::vector<Dump> dumps;
        // Short looks first: most steps come soon, and each look plays the launch again.
        for (long from = now, window = first; from <= now + limit; from += window, window *= 2) {
            fs::remove_all(scratch);
            fs::copy(start_, scratch, fs::copy_options::recursive);
            const long to = std::min(from + window, now + limit);
            std::vector<long> frames;
            for (long f = from; f <= to; f += 10) frames.push_back(f);
            dumps = play(scratch, frames, to + 1);
            for (Dump& d : dumps) {
                if (ready(d)) {
                    now = d.frame;
                    return d;
                }
            }
        }
        ADD_FAILURE() << "frame " << now << ": no " << what << " within " << limit << " frames; the last screen: "
                      << (dumps.empty() ? "none" : dumps.back().top());
        return dumps.empty() ? Dump{} : dumps.back();
    }
    // The first screen from now on with that layer on top and no host placeholder over it.
    Dump waitForTop(const std::string& layer, long limit = 3000) {
        return waitFor(layer, [&](const Dump& d) { return d.top() == layer; }, limit);
    }
    // The cat's death: a way back offered, or the run ended (the sixth death of a day
    // with the host switch at 0 goes straight to the main menu).
    Dump waitForDeath(long limit = 4000) {
        return waitFor("death", [](const Dump& d) {
            return !d.run() || d.death() != "none" || (*d.run())["over"].GetBool();
        }, limit, 1000);
    }

    // Plays the launch for real on its data dir until `end`, dumping every few frames
    // from the main menu on (and every frame where a coin factor changed between two).
    std::vector<Dump> finish(long end) {
        std::vector<long> frames;
        for (long f = kMenuFrame; f <= end; f += kDumpEvery) frames.push_back(f);
        const std::string probe = work_ + "/probe";
        fs::remove_all(probe);
        fs::copy(start_, probe, fs::copy_options::recursive);
        std::vector<Dump> first = play(probe, frames, end + 1);
        // Where the factor changed between two dumps, dump each frame in between.
        std::set<long> more(frames.begin(), frames.end());
        for (std::size_t i = 1; i < first.size(); ++i) {
            const Value* a = first[i - 1].run();
            const Value* b = first[i].run();
            if (a && b && (*a)["coinFactor"].GetInt() != (*b)["coinFactor"].GetInt()) {
                for (long f = first[i - 1].frame; f <= first[i].frame; ++f) more.insert(f);
            }
        }
        return play(dataDir_, std::vector<long>(more.begin(), more.end()), end + 1, &log);
    }

    std::string log;   // the real launch's stderr

private:
    std::vector<Dump> play(const std::string& dataDir, const std::vector<long>& dumpFrames, long frames,
                           std::string* err = nullptr) {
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
        }
        fs::remove_all(dumps);
        return out;
    }

    std::string work_, dataDir_, options_, start_;
    std::vector<std::string> lines_;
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
                const TakenKey key{runSerial, chunk["mapId"].GetInt(), o["id"].GetInt(), chunk["y"].GetFloat()};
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

TEST_F(JourneyTest, Host1Self1_ShopDeathDialogAndResult) {
    const std::string options = std::string(kDay1) + " --host-switch 1 --self-switch 1";
    Launch day1(work("day1"), data(), options);
    // The menu's interstitial, then nothing else on the menu.
    Dump menu = day1.waitFor("the main menu", [](const Dump& d) { return d.top() == "MainLayer"; });
    EXPECT_EQ(menu.layers(), (std::vector<std::string>{"MainLayer"}));
    day1.click("btn_start", 0);
    Dump shop = day1.waitForTop("ShopLayer");
    {   // Mode 1: start and lottery showing, the run paused beneath.
        const Value* s = shop.layer("ShopLayer");
        EXPECT_TRUE(shown(find(*s, "btn_start")));
        EXPECT_TRUE(shown(find(*s, "Button_lottery")));
        EXPECT_TRUE((*shop.run())["paused"].GetBool());
        EXPECT_EQ(textOf(find(*s, "atlasLabel_coin")), "0");
    }
    // A pack (gift 1: 200 coins) pays for a windmill; a prop short of coins asks the host's tip.
    day1.click("btn_item");
    day1.click("btn_item_1");
    day1.click("btn_prop", 10);
    day1.click("btn_prop_4", 10);
    day1.click("btn_prop_4", 10);   // 0 coins left: the host's tip, nothing bought
    // The lottery: ad panel 1, its reward, the reward tip.
    day1.click("Button_lottery", 10);
    Dump tip = day1.waitFor("the reward tip", [](const Dump& d) {
        const Value* t = d.layer("TipLayer");
        return t && !d.hostShowing() && shown(find(*t, "Image_text_2"));
    });
    EXPECT_EQ(textOf(find(*tip.layer("TipLayer"), "AtlasLabel_gold")), "50");
    EXPECT_EQ(textOf(find(*tip.layer("ShopLayer"), "atlasLabel_coin")), "50");
    day1.click("Button_ok");
    day1.click("btn_start", 10);
    // The bought windmill and the stored banana from the HUD.
    day1.click("btn_prop_4", 20);
    day1.click("btn_prop_1", 100);

    // Death 1: the death dialog; its free revive goes through ad panel 2 to a revive.
    Dump dead = day1.waitForDeath();
    EXPECT_EQ(dead.death(), "dialog");
    EXPECT_EQ(dead.top(), "DeadLayer");
    day1.click("Button_free", 20);
    day1.waitFor("the revive", [](const Dump& d) { return d.death() == "none" && !d.has("DeadLayer") && !d.has("TipLayer"); });
    // Death 2: the instant revive.
    dead = day1.waitForDeath();
    EXPECT_EQ(dead.top(), "DeadLayer");
    day1.click("Button_revive", 20);
    day1.waitFor("the revive", [](const Dump& d) { return d.death() == "none" && !d.has("DeadLayer"); });
    // Death 3 left alone: the countdown runs out into the result dialog over the paused run.
    dead = day1.waitForDeath();
    const long diedAt = dead.frame;
    Dump result = day1.waitFor("the result dialog", [](const Dump& d) { return d.has("NewRecordLayer2") && !d.hostShowing(); });
    EXPECT_GE(result.frame - diedAt, 170) << "the countdown is about 3 s";
    EXPECT_LE(result.frame - diedAt, 230);
    EXPECT_EQ(result.layers(), (std::vector<std::string>{"GameLayer", "NewRecordLayer2"}));
    // The first run ever beat the best of 0: the new-record form.
    const Value* form2 = result.layer("NewRecordLayer2");
    EXPECT_EQ(pictureOf(find(*form2, "Image_title")), "text_new.png");
    const std::string bestShown = textOf(find(*form2, "AtlasLabel_record"));
    EXPECT_EQ(textOf(find(*form2, "AtlasLabel_now")), std::to_string((*result.run())["score"].GetInt()));
    // Its lottery, then the next run (behind the shop again), which dies short of the best.
    day1.click("Button_lottery");
    day1.waitFor("the reward tip", [](const Dump& d) {
        const Value* t = d.layer("TipLayer");
        return t && !d.hostShowing() && shown(find(*t, "Image_text_2"));
    });
    day1.click("Button_close");
    day1.click("Button_continue", 10);
    day1.waitForTop("ShopLayer");
    day1.click("btn_start");
    day1.waitForDeath();
    result = day1.waitFor("the second result", [](const Dump& d) { return d.has("NewRecordLayer2") && !d.hostShowing(); });
    const Value* form1 = result.layer("NewRecordLayer2");
    EXPECT_NE(pictureOf(find(*form1, "Image_title")), "text_new.png");
    EXPECT_EQ(textOf(find(*form1, "AtlasLabel_record")), bestShown);
    const long end1 = day1.now + 10;
    const std::vector<Dump> dumps1 = day1.finish(end1);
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
    Books b1{0, t1.collected, 200 + hostRewards(day1.log), kPropCost, s1.coins()};
    EXPECT_EQ(hostRewards(day1.log), 100);   // two lotteries
    checkBooks(b1, t1, "host 1 self 1, day 1");

    // Day 2: ad panel 2 answers "close": the result dialog takes the run's place.
    Launch day2(work("day2"), data(), std::string(kDay2) + " --host-switch 1 --self-switch 1 --host-ad2 close");
    day2.waitFor("the main menu", [](const Dump& d) { return d.top() == "MainLayer"; });
    day2.click("btn_start", 0);
    Dump shop2 = day2.waitForTop("ShopLayer");
    EXPECT_EQ(textOf(find(*shop2.layer("ShopLayer"), "atlasLabel_coin")), std::to_string(s1.coins()));
    EXPECT_EQ(textOf(find(*shop2.layer("ShopLayer"), "AtlasLabel_record")), std::to_string(best));
    day2.click("btn_start");
    day2.waitForDeath();
    day2.click("Button_free", 20);
    Dump closed = day2.waitFor("the result in place of the run", [](const Dump& d) {
        return d.has("NewRecordLayer2") && !d.has("GameLayer") && !d.hostShowing();
    });
    EXPECT_EQ(closed.layers(), (std::vector<std::string>{"NewRecordLayer2"}));
    day2.click("Button_continue");
    Dump again = day2.waitForTop("ShopLayer");
    EXPECT_EQ((*again.run())["distance"].GetInt(), 0);
    const std::vector<Dump> dumps2 = day2.finish(day2.now + 10);
    const Tally t2 = tally(dumps2);
    const Store s2 = readStore(data());
    EXPECT_EQ(s2.best(), best);
    EXPECT_EQ(s2.get("login_day", -1), kDay2OfYear);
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
        }, 5000, 1000);
        if (d.top() != "TianLayer") return d;
        ++*tians;
        l.click("Button_ok");
        l.waitFor("the run going on", [](const Dump& x) { return !x.has("TianLayer"); });
    }
}

TEST_F(JourneyTest, Host0_NoticeTianAndFiveReviveOffersADay) {
    Launch day1(work("day1"), data(), std::string(kDay1) + " --host-switch 0 --self-switch 1");
    Dump notice = day1.waitForTop("NoticeLayer");
    EXPECT_EQ(notice.layers(), (std::vector<std::string>{"MainLayer", "NoticeLayer"}));
    EXPECT_FALSE(notice.hostShowing()) << "no interstitial from the switches";
    day1.click("Button_know");
    day1.click("Button_ok", 10);            // gift 6: two of each prop
    day1.click("btn_start", 10);
    int tians = 0;
    // The in-run shop, mode 2: a pack (gift 2: 666) pays for a helmet.
    day1.click("btn_shop", 60);
    Dump shop = day1.waitForTop("ShopLayer");
    {
        const Value* s = shop.layer("ShopLayer");
        for (const char* hidden : {"btn_start", "Button_lottery", "Image_record", "Image_bg"}) {
            EXPECT_FALSE(shown(find(*s, hidden))) << hidden;
        }
        EXPECT_FALSE((*shop.run())["tianPending"].GetBool()) << "the shop button cancels the tian pop-up";
    }
    day1.click("btn_item");
    day1.click("btn_item_2", 10);
    day1.click("btn_prop", 10);
    day1.click("btn_prop_3", 10);
    day1.click("btn_close", 10);
    day1.click("btn_prop_3", 10);           // the helmet on
    // Death 1: the revive offer; OK revives with three windmills more.
    Dump dead = dieClaimingTian(day1, &tians);
    EXPECT_EQ(dead.death(), "offer");
    EXPECT_EQ(dead.top(), "NewRecordLayer");
    day1.click("Button_ok");
    day1.waitFor("the revive", [](const Dump& d) { return d.death() == "none" && !d.has("NewRecordLayer"); });
    // Death 2 to 5: the offer closed, the main menu (no notice again today), a new run.
    int offers = 1;
    for (;;) {
        dead = dieClaimingTian(day1, &tians);
        if (dead.death() != "offer") break;
        ++offers;
        day1.click("Button_close");
        Dump menu = day1.waitForTop("MainLayer");
        EXPECT_FALSE(menu.has("NoticeLayer"));
        day1.click("btn_start", 10);
        ASSERT_LE(offers, 5);
    }
    // The sixth death of the day: straight to the main menu.
    EXPECT_EQ(offers, 5);
    EXPECT_FALSE(dead.run());
    EXPECT_EQ(dead.layers(), (std::vector<std::string>{"MainLayer"}));
    const std::vector<Dump> dumps1 = day1.finish(day1.now + 10);
    const Tally t1 = tally(dumps1);
    const Store s1 = readStore(data());

    EXPECT_EQ(s1.get("revive_count", -1), 5);
    EXPECT_EQ(s1.get("is_show_song", -1), 1);
    EXPECT_EQ(s1.get("tian_count", -1), std::min(t1.tianScheduled, 4));
    EXPECT_GE(tians, 1) << "this day's seeds give the tian pop-up in some run";
    EXPECT_EQ(s1.best(), *std::max_element(t1.deathScores.begin(), t1.deathScores.end()));
    // Gift 6 (+2 each), a helmet bought and used, gift 5 (+3 windmills).
    EXPECT_EQ(s1.prop(1), 3);
    EXPECT_EQ(s1.prop(2), 3);
    EXPECT_EQ(s1.prop(3), 3);
    EXPECT_EQ(s1.prop(4), 6);
    checkBooks(Books{0, t1.collected, 666 + 1200 * tians, kPropCost, s1.coins()}, t1, "host 0, day 1");

    // Day 2: the notice again (declined), the counters of the day start again.
    Launch day2(work("day2"), data(), std::string(kDay2) + " --host-switch 0 --self-switch 1");
    day2.waitForTop("NoticeLayer");
    day2.click("Button_know");
    day2.click("Button_close", 10);
    day2.waitForTop("MainLayer");            // after the interstitial it asks for
    day2.click("btn_start", 0);
    int tians2 = 0;
    dead = dieClaimingTian(day2, &tians2);
    EXPECT_EQ(dead.death(), "offer") << "the offers are back on a new day";
    day2.click("Button_close");
    Dump menu = day2.waitForTop("MainLayer");
    const std::vector<Dump> dumps2 = day2.finish(day2.now + 10);
    const Tally t2 = tally(dumps2);
    const Store s2 = readStore(data());
    EXPECT_EQ(s2.get("revive_count", -1), 1);
    EXPECT_EQ(s2.get("tian_count", -1), t2.tianScheduled);
    EXPECT_EQ(s2.get("login_day", -1), kDay2OfYear);
    EXPECT_EQ(countOf(day2.log, "showInstl [placeholder"), 1) << "declining the notice asks for one";
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(s2.prop(id), s1.prop(id)) << id;
    checkBooks(Books{s1.coins(), t2.collected, 1200 * tians2, 0, s2.coins()}, t2, "host 0, day 2");
}

// --- host not 0, self 0: the gift dialog on every main menu, the revive gift at death ---

// Host 1 asks for an interstitial with each gift dialog (and the run's shop button);
// another host switch, such as 2, asks for none of them.
class GiftJourneyTest : public JourneyTest, public ::testing::WithParamInterface<int> {};

TEST_P(GiftJourneyTest, GiftOnEveryMenuAndTheReviveGift) {
    const int host = GetParam();
    const std::string options = " --host-switch " + std::to_string(host) + " --self-switch 0";
    Launch day1(work("day1"), data(), std::string(kDay1) + options);
    Dump gift = day1.waitForTop("GiftLayer");
    EXPECT_EQ(gift.layers(), (std::vector<std::string>{"MainLayer", "GiftLayer"}));
    EXPECT_EQ(pictureOf(find(*gift.layer("GiftLayer"), "img_gift_title")), "img_gift_title_6.png");
    day1.click("btn_lingqu");               // gift 6: two of each prop
    day1.click("btn_start", 20);
    // The in-run shop: a pack (gift 1: 200) pays for a banana, used at once.
    day1.click("btn_shop", 60);
    Dump shop = day1.waitForTop("ShopLayer");
    EXPECT_FALSE(shown(find(*shop.layer("ShopLayer"), "btn_start")));
    day1.click("btn_item", 10);
    day1.click("btn_item_1", 10);
    day1.click("btn_prop", 10);
    day1.click("btn_prop_1", 10);
    day1.click("btn_close", 10);
    day1.click("btn_prop_1", 10);
    // Death 1: the revive gift (gift 5), claimed: three windmills and the revive.
    Dump dead = day1.waitForDeath();
    EXPECT_EQ(dead.death(), "gift");
    Dump revive = day1.waitForTop("GiftLayer");
    {
        const Value* g = revive.layer("GiftLayer");
        EXPECT_EQ(pictureOf(find(*g, "img_gift_title")), "img_gift_title_5.png");
        EXPECT_EQ(pictureOf(find(*g, "img_tip")), "img/tip_2.png");
        EXPECT_FALSE(shown(find(*g, "Button_play"))) << "no video with the self switch at 0";
    }
    day1.click("btn_lingqu");
    day1.waitFor("the revive", [](const Dump& d) { return d.death() == "none" && !d.has("GiftLayer"); });
    // Death 2: the revive gift closed ends the run; the main menu opens gift 6 again.
    day1.waitForDeath();
    day1.waitForTop("GiftLayer");
    day1.click("btn_close");
    auto menuGift = [](const Dump& d) { return d.has("MainLayer") && d.top() == "GiftLayer"; };
    Dump menu = day1.waitFor("gift 6 on the main menu", menuGift);
    EXPECT_EQ(menu.layers(), (std::vector<std::string>{"MainLayer", "GiftLayer"}));
    day1.click("btn_close");                // declined: nothing granted
    day1.waitForTop("MainLayer");
    // The next run, its revive gift declined too.
    day1.click("btn_start", 10);
    day1.waitForDeath();
    day1.waitForTop("GiftLayer");
    day1.click("btn_close");
    day1.waitFor("gift 6 on the main menu", menuGift);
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
    checkBooks(Books{0, t1.collected, 200, kPropCost, s1.coins()}, t1, "host " + std::to_string(host) + " self 0, day 1");

    // Day 2: gift 6 again on the first menu, claimed; coins and props kept.
    Launch day2(work("day2"), data(), std::string(kDay2) + options);
    day2.waitForTop("GiftLayer");
    day2.click("btn_lingqu");
    day2.click("btn_start", 20);
    Dump run = day2.waitFor("the run", [](const Dump& d) { return d.run() != nullptr; });
    day2.waitForDeath();
    const std::vector<Dump> dumps2 = day2.finish(day2.now + 10);
    const Tally t2 = tally(dumps2);
    const Store s2 = readStore(data());
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(s2.prop(id), s1.prop(id) + 2) << id;
    EXPECT_EQ(s2.get("login_day", -1), kDay2OfYear);
    expectHudShows(run, Store{{{"coinNum", s1.coins()},
                               {"daoju_num_1", s2.prop(1)}, {"daoju_num_2", s2.prop(2)},
                               {"daoju_num_3", s2.prop(3)}, {"daoju_num_4", s2.prop(4)}}},
                   "the HUD of the next day's run");
    checkBooks(Books{s1.coins(), t2.collected, 0, 0, s2.coins()}, t2, "host " + std::to_string(host) + " self 0, day 2");
}

INSTANTIATE_TEST_SUITE_P(HostSwitch, GiftJourneyTest, ::testing::Values(1, 2));

// --- host 2, self 1: nothing on the menu, no pre-run shop, the death dialog ---

TEST_F(JourneyTest, Host2Self1_DeathDialogWithoutTheHost1Extras) {
    // The script answers ad panel 2 itself.
    const std::string options = " --host-switch 2 --self-switch 1 --host-answer none";
    Launch day1(work("day1"), data(), std::string(kDay1) + options);
    Dump menu = day1.waitFor("the main menu", [](const Dump& d) { return d.top() == "MainLayer"; });
    EXPECT_EQ(menu.frame, kMenuFrame) << "nothing comes over the menu";
    day1.click("btn_start", 0);
    Dump run = day1.waitFor("the run", [](const Dump& d) { return d.run() != nullptr; });
    EXPECT_EQ(run.layers(), (std::vector<std::string>{"GameLayer"})) << "no pre-run shop";
    EXPECT_FALSE((*run.run())["paused"].GetBool());
    // A pack of 1200 (gift 3) in the in-run shop; a pear bought and used.
    day1.click("btn_shop", 30);
    day1.click("btn_item");
    day1.click("btn_item_3", 10);
    day1.click("btn_prop", 10);
    day1.click("btn_prop_2", 10);
    day1.click("btn_close", 10);
    day1.click("btn_prop_2", 10);
    // Death 1: the instant revive. Death 2: the countdown, into the new-record result.
    Dump dead = day1.waitForDeath();
    EXPECT_EQ(dead.top(), "DeadLayer");
    day1.click("Button_revive", 20);
    day1.waitFor("the revive", [](const Dump& d) { return d.death() == "none" && !d.has("DeadLayer"); });
    day1.waitForDeath();
    Dump result = day1.waitForTop("NewRecordLayer2");
    EXPECT_EQ(pictureOf(find(*result.layer("NewRecordLayer2"), "Image_title")), "text_new.png");
    day1.click("Button_continue");
    run = day1.waitFor("the next run", [](const Dump& d) { return d.run() && !(*d.run())["paused"].GetBool(); });
    EXPECT_EQ(run.layers(), (std::vector<std::string>{"GameLayer"}));
    // Death 3: the free revive's tip dialog closed: the run ends on the main menu.
    day1.waitForDeath();
    day1.click("Button_free", 20);
    Dump tip = day1.waitForTop("TipLayer");
    EXPECT_TRUE(shown(find(*tip.layer("TipLayer"), "Image_text_3")));
    day1.click("Button_close");
    Dump end = day1.waitForTop("MainLayer");
    EXPECT_EQ(end.layers(), (std::vector<std::string>{"MainLayer"}));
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
    day2.waitFor("the main menu", [](const Dump& d) { return d.top() == "MainLayer"; });
    day2.click("btn_start", 0);
    day2.waitForDeath();
    day2.click("Button_free", 20);
    day2.waitForTop("TipLayer");
    day2.click("Button_ok", 10);            // an interstitial; the tip stays
    day2.at(day2.now + 30, "host revive");
    day2.waitFor("the revive", [](const Dump& d) { return d.death() == "none" && !d.has("DeadLayer") && !d.has("TipLayer"); });
    day2.waitForDeath();
    result = day2.waitForTop("NewRecordLayer2");
    EXPECT_NE(pictureOf(find(*result.layer("NewRecordLayer2"), "Image_title")), "text_new.png");
    EXPECT_EQ(textOf(find(*result.layer("NewRecordLayer2"), "AtlasLabel_record")), std::to_string(s1.best()));
    const std::vector<Dump> dumps2 = day2.finish(day2.now + 10);
    const Tally t2 = tally(dumps2);
    const Store s2 = readStore(data());
    EXPECT_EQ(s2.best(), std::max(s1.best(), *std::max_element(t2.deathScores.begin(), t2.deathScores.end())));
    checkBooks(Books{s1.coins(), t2.collected, 0, 0, s2.coins()}, t2, "host 2 self 1, day 2");
}

}  // namespace
