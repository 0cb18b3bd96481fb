// purr_chaos: the real game, headless, on the real packaged assets, through seeded
// sequences of hostile hosts and players. Each sequence is one launch of the game on
// a fresh data folder (sometimes holding extreme coin and prop counts) and a random
// date, played for up to --frames frames by a player that switches between the
// autoplay, random taps and clicks on whatever widget is on screen, the back key,
// sitting idle and going to the background. Meanwhile every one of the host's nine
// callbacks arrives at random frames, several in one frame, with ordinary and extreme
// arguments (INT_MIN, INT_MAX, negatives), on the main loop, from threads of our own
// and, through the JNI bridge, from Java threads of the real JVM; the host's answers to
// the game's own calls come late, twice, wrong or never, and sometimes from inside
// the call.
//
// Checked: no crash and no sanitizer report (the process dies and names the seed),
// coin and prop counts never below zero, the store holding what the game holds when
// a sequence ends, and every run that a revive reached going on: not dead, not over,
// not stuck in a pause, and climbing for 90 frames of the windmill it was revived with.
//
//   purr_chaos [--sequences N] [--seed S] [--frames N] [--assets DIR] [--no-jvm]
//
// Sequence i plays with the seed S + i; a failing one prints its seed, and
// `purr_chaos --seed SEED --sequences 1` plays it again (thread timing aside).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef PURR_CHAOS_JVM
#include <jni.h>

#include "tests/host/JvmStart.h"
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#define PURR_CHAOS_SANITIZED 1
#endif
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "desktop/Autoplay.h"
#include "desktop/SceneDump.h"
#include "engine/audio/Audio.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Widget.h"
#include "game/app/AppDelegate.h"
#include "game/app/MainScene.h"
#include "game/app/SceneManager.h"
#include "game/names/LayerNames.h"
#include "game/names/SettingsKeys.h"
#include "game/run/GameLayer.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/HostBridge.h"
#include "game/state/HostCallbacks.h"
#include "game/state/SoundManager.h"

#if defined(__SANITIZE_ADDRESS__) && defined(PURR_CHAOS_JVM)
// The JVM handles its own SIGSEGV (implicit null checks, safepoints) and leaves memory
// of its own at exit.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libzip.so\n"; }
// Each share's process checks for leaks: the table of the JVM's suppressed ones is noise.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

#if defined(__SANITIZE_THREAD__) && defined(PURR_CHAOS_JVM)
// The JVM's threads hand memory to each other through atomics and fences in code that
// ThreadSanitizer does not instrument: what its interceptors see called from libjvm
// (malloc, memset, its mutexes) is the JVM's business, not a race of ours. Our code,
// also when a Java thread calls into it, is checked as any other.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
#endif

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kReviveProgressFrames = 90;    // frames a revived run must climb (1.5 s of its 5 s windmill)
constexpr int kReviveWatchFrames = 900;      // ... within this many
constexpr int kStuckFrames = 30;             // a run paused with nothing over it, at most

// The callbacks by number, in the order of the host interface (the Java host's
// callFromThreads numbers them the same).
enum Callback { GetSwitch, GetSelfSwitch, Reward, IsAllowShowInstl, CallCloseAd1, CallCloseAd2, SetPlay, Revive,
                CallExit, kCallbacks };

void invoke(int which, int value) {
    switch (which) {
        case GetSwitch: HostCallbacks::getSwitch(value); break;
        case GetSelfSwitch: HostCallbacks::getSelfSwitch(value); break;
        case Reward: HostCallbacks::reward(value); break;
        case IsAllowShowInstl: HostCallbacks::isAllowShowInstl(value); break;
        case CallCloseAd1: HostCallbacks::callCloseAd1(value); break;
        case CallCloseAd2: HostCallbacks::callCloseAd2(); break;
        case SetPlay: HostCallbacks::setPlay(); break;
        case Revive: HostCallbacks::revive(); break;
        case CallExit: HostCallbacks::callExit(); break;
        default: break;
    }
}

// --- what a failure shows: the seed, and the last lines the game logged ---

std::atomic<unsigned long long> g_seed{0};
std::atomic<bool> g_inSequence{false};

std::mutex g_logMutex;
std::deque<std::string> g_lastLines;   // the newest at the back
std::atomic<unsigned long> g_logLines{0};

void keepLog(eng::LogLevel level, const std::string& tag, const std::string& message) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_lastLines.push_back(std::string(1, eng::logLevelLetter(level)) + " " + tag + ": " + message);
    if (g_lastLines.size() > 16) g_lastLines.pop_front();
    ++g_logLines;
}

void printLastLines() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (const std::string& l : g_lastLines) std::fprintf(stderr, "    | %s\n", l.c_str());
}

void sayWhichSeed() {
    if (!g_inSequence) return;
    char line[160];
    const int n = std::snprintf(line, sizeof line,
                                "chaos: the process died in the sequence of seed %llu (again: purr_chaos --seed %llu "
                                "--sequences 1)\n",
                                g_seed.load(), g_seed.load());
    if (n > 0) (void)!::write(2, line, static_cast<std::size_t>(n));
}

void onAbort(int) {
    sayWhichSeed();
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

// --- the JVM and its host class ---

#ifdef PURR_CHAOS_JVM
struct Jvm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jclass host = nullptr;
    jmethodID takeCalls = nullptr, callFromThreads = nullptr, joinCallers = nullptr;
};

bool startJvm(Jvm* j) {
    if (!host_test::startJvm(PURR_HOST_JAR, PURR_ANDROID_LIBRARY, &j->vm, &j->env)) return false;
    jclass local = j->env->FindClass(PURR_HOST_CLASS);   // loads the library: JNI_OnLoad
    if (!local) {
        j->env->ExceptionDescribe();
        j->env->ExceptionClear();
        return false;
    }
    j->env->DeleteLocalRef(local);
    // The callbacks from Java threads and the record of host calls are the probe's.
    local = j->env->FindClass(PURR_PROBE_CLASS);
    if (!local) {
        j->env->ExceptionDescribe();
        j->env->ExceptionClear();
        return false;
    }
    j->host = static_cast<jclass>(j->env->NewGlobalRef(local));
    j->env->DeleteLocalRef(local);
    j->takeCalls = j->env->GetStaticMethodID(j->host, "takeCalls", "()[Ljava/lang/String;");
    j->callFromThreads = j->env->GetStaticMethodID(j->host, "callFromThreads", "([I[II)V");
    j->joinCallers = j->env->GetStaticMethodID(j->host, "joinCallers", "()V");
    if (!j->takeCalls || !j->callFromThreads || !j->joinCallers) {
        j->env->ExceptionDescribe();
        j->env->ExceptionClear();
        return false;
    }
    return true;
}
#endif

// --- the host: what the game asked for ---

// A host of our own in C++ (the JNI bridge's stand-in): records the calls and, when
// told to, answers from inside them.
class ChaosHost : public HostBridge {
public:
    std::vector<std::string> calls;
    std::function<void(const std::string&)> inside;   // runs inside the call, when set
    void call(const std::string& method) override {
        calls.push_back(method);
        if (inside) inside(method);
    }
    void callInt(const std::string& method, int value) override { call(method); }
};

// --- the run of one sequence ---

struct Totals {
    unsigned long sequences = 0, frames = 0, backgroundFrames = 0, runFrames = 0;
    unsigned long mainCalls = 0, threadCalls = 0, javaCalls = 0, answers = 0, insideAnswers = 0;
    unsigned long runs = 0, deaths = 0, revives = 0, exits = 0, failures = 0;
    std::map<std::string, unsigned long> callsOnTop;   // callbacks sent, by the layer on top
};

struct Pending {
    unsigned long frame;   // sent just before this frame
    int callback;
    int value;
};

class Sequence {
public:
    Sequence(unsigned long long seed, int maxFrames, bool jvm, Totals* totals, void* jvmState)
        : rng_(seed), seed_(seed), maxFrames_(maxFrames), useJvm_(jvm), totals_(totals), jvm_(jvmState) {}

    bool play(HostBridge* jniBridge, const std::string& dataRoot);

private:
    using Rng = std::mt19937_64;
    int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned long long>(n)); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int anyValue();
    void fail(const std::string& what);

    void setUpStore(const std::string& dir);
    void sendStorm();
    void send(int callback, int value, int channel);
    void flushThreadBatch();
    void takeHostCalls();
    void answer(const std::string& method);
    void sendDue();
    void playerInput();
    void tapAt(eng::Vec2 at);
    void clickSomeWidget();
    void check();
    void watchRevive();
    void joinThreads();
    std::string topLayer() const;
    GameLayer* currentRun() const;

    Rng rng_;
    unsigned long long seed_;
    int maxFrames_;
    bool useJvm_;
    Totals* totals_;
    void* jvm_;
    bool failed_ = false;
    unsigned long frame_ = 0;          // frames of the sequence, stepped or in the background

    ChaosHost ownHost_;
    bool jniHost_ = false;             // the JNI bridge answers the game's calls
    double stormChance_ = 0;           // callbacks in a frame, how likely
    std::deque<Pending> due_;          // host answers and late callbacks, by frame
    std::vector<std::pair<int, int>> threadBatch_, javaBatch_;
    std::vector<std::thread> threads_;

    Autoplay autoplay_{true};
    enum class Player { Skilled, Careless, Random, Idle } player_ = Player::Careless;
    unsigned long playerUntil_ = 0;
    unsigned long backgroundUntil_ = 0;
    bool background_ = false;

    // The revive watch.
    const GameLayer* lastRun_ = nullptr;
    bool lastDead_ = false;
    const GameLayer* watched_ = nullptr;
    int watchLeft_ = 0, progress_ = 0, stuck_ = 0, lastDistance_ = 0;
};

int Sequence::anyValue() {
    static const int kValues[] = {0, 1, 2, -1, 3, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1, 100000, 100001, 50};
    switch (below(3)) {
        case 0: return kValues[below(sizeof kValues / sizeof kValues[0])];
        case 1: return below(200) - 50;
        default: return static_cast<int>(static_cast<unsigned>(rng_()));
    }
}

void Sequence::fail(const std::string& what) {
    if (failed_) return;
    failed_ = true;
    ++totals_->failures;
    std::fprintf(stderr, "chaos: FAIL in the sequence of seed %llu at frame %lu (%s on top): %s\n", seed_, frame_,
                 topLayer().c_str(), what.c_str());
    printLastLines();
    std::fprintf(stderr, "chaos: again: purr_chaos --seed %llu --sequences 1\n", seed_);
}

std::string Sequence::topLayer() const {
    eng::Scene* scene = eng::Director::getInstance().getRunningScene();
    if (!scene) return "no scene";
    if (scene != MainScene::g_mainScene) return "the loading scene";
    if (scene->getChildren().empty()) return "an empty root scene";
    return scene->getChildren().back()->getName();
}

GameLayer* Sequence::currentRun() const {
    if (!MainScene::g_mainScene) return nullptr;
    return dynamic_cast<GameLayer*>(MainScene::g_mainScene->getChildByName(LayerName::kGame));
}

void Sequence::setUpStore(const std::string& dir) {
    eng::FileUtils::getInstance().setDataDir(dir);
    eng::Settings& store = eng::Settings::getInstance();
    store.open(dir + "/settings.db");
    // A player who has played a long time, or a store another version wrote.
    if (chance(0.3)) {
        static const int kCounts[] = {0, 1, INT_MAX, INT_MAX - 1, INT_MAX - 3000, 1000000, -1, INT_MIN};
        store.setInt(SettingsKey::kCoinNum, kCounts[below(sizeof kCounts / sizeof kCounts[0])]);
        for (int id = 1; id <= 4; ++id) {
            store.setInt(SettingsKey::daojuNum(id), kCounts[below(sizeof kCounts / sizeof kCounts[0])]);
        }
    }
    // Today's counters and the best score at their ends (the clock is already set: the
    // launch keeps counters of the same day).
    if (chance(0.3)) {
        static const int kDaily[] = {0, 4, 5, 6, -1, INT_MAX, INT_MIN};
        auto any = [&] { return kDaily[below(sizeof kDaily / sizeof kDaily[0])]; };
        store.setInt(SettingsKey::kLoginDay, eng::clock::dayOfYear());
        store.setInt(SettingsKey::kReviveCount, any());
        store.setInt(SettingsKey::kTianCount, any());
        store.setInt(SettingsKey::kOnlineCount, any());
        store.setInt(SettingsKey::kMaxHigh, chance(0.5) ? INT_MAX : any());
        store.setInt(SettingsKey::kKeepDay, any());
    }
}

// Several callbacks in one frame, each by one of the channels.
void Sequence::sendStorm() {
    if (!chance(stormChance_)) return;
    const int n = 1 + below(4);
    for (int i = 0; i < n; ++i) {
        int callback = below(kCallbacks);
        // The application quits on callExit: rarely, so that sequences get somewhere.
        if (callback == CallExit && !chance(0.002)) callback = Revive;
        send(callback, anyValue(), below(useJvm_ ? 3 : 2));
    }
}

// channel 0: on the main loop, now; 1: a thread of ours; 2: a Java thread.
void Sequence::send(int callback, int value, int channel) {
    ++totals_->callsOnTop[topLayer()];
    if (channel == 0) {
        ++totals_->mainCalls;
        invoke(callback, value);
    } else if (channel == 1) {
        ++totals_->threadCalls;
        threadBatch_.emplace_back(callback, value);
    } else {
        ++totals_->javaCalls;
        javaBatch_.emplace_back(callback, value);
    }
}

// The batches of the frame start on their threads, to arrive while the frame runs.
void Sequence::flushThreadBatch() {
    if (!threadBatch_.empty()) {
        const unsigned delayUs = static_cast<unsigned>(below(3000));
        threads_.emplace_back([batch = std::move(threadBatch_), delayUs] {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            for (const auto& [callback, value] : batch) invoke(callback, value);
        });
        threadBatch_.clear();
        if (threads_.size() > 16) joinThreads();
    }
#ifdef PURR_CHAOS_JVM
    if (!javaBatch_.empty()) {
        auto* j = static_cast<Jvm*>(jvm_);
        const jsize n = static_cast<jsize>(javaBatch_.size());
        std::vector<jint> calls(n), values(n);
        for (jsize i = 0; i < n; ++i) {
            calls[i] = javaBatch_[i].first;
            values[i] = javaBatch_[i].second;
        }
        jintArray jc = j->env->NewIntArray(n), jv = j->env->NewIntArray(n);
        j->env->SetIntArrayRegion(jc, 0, n, calls.data());
        j->env->SetIntArrayRegion(jv, 0, n, values.data());
        j->env->CallStaticVoidMethod(j->host, j->callFromThreads, jc, jv, static_cast<jint>(1 + below(3)));
        if (j->env->ExceptionCheck()) {
            j->env->ExceptionDescribe();
            j->env->ExceptionClear();
            fail("the Java host could not start its callers");
        }
        j->env->DeleteLocalRef(jc);
        j->env->DeleteLocalRef(jv);
    }
#endif
    javaBatch_.clear();
}

void Sequence::joinThreads() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
#ifdef PURR_CHAOS_JVM
    if (useJvm_) {
        auto* j = static_cast<Jvm*>(jvm_);
        j->env->CallStaticVoidMethod(j->host, j->joinCallers);
        if (j->env->ExceptionCheck()) {
            j->env->ExceptionDescribe();
            j->env->ExceptionClear();
        }
    }
#endif
}

// What the game asked of the host since the last look: the JNI host class's record
// ("showAd_2()V on main") or our own host's.
void Sequence::takeHostCalls() {
    std::vector<std::string> methods;
#ifdef PURR_CHAOS_JVM
    if (useJvm_) {
        auto* j = static_cast<Jvm*>(jvm_);
        auto array = static_cast<jobjectArray>(j->env->CallStaticObjectMethod(j->host, j->takeCalls));
        if (j->env->ExceptionCheck()) {
            j->env->ExceptionDescribe();
            j->env->ExceptionClear();
            array = nullptr;
        }
        for (jsize i = 0, n = array ? j->env->GetArrayLength(array) : 0; i < n; ++i) {
            auto s = static_cast<jstring>(j->env->GetObjectArrayElement(array, i));
            const char* chars = j->env->GetStringUTFChars(s, nullptr);
            if (jniHost_) {
                std::string call(chars);
                methods.push_back(call.substr(0, call.find('(')));
            }
            j->env->ReleaseStringUTFChars(s, chars);
            j->env->DeleteLocalRef(s);
        }
        if (array) j->env->DeleteLocalRef(array);
    }
#endif
    for (std::string& m : ownHost_.calls) methods.push_back(std::move(m));
    ownHost_.calls.clear();
    for (const std::string& m : methods) answer(m);
}

// A host that answers like a phone's, mostly: late, sometimes twice, sometimes with
// the other answer, sometimes not at all.
void Sequence::answer(const std::string& method) {
    std::vector<std::pair<int, int>> replies;
    if (method == "startGetSwitch") {
        if (chance(0.9)) replies = {{GetSwitch, below(3)}, {GetSelfSwitch, below(2)}};
        if (chance(0.1)) replies = {{GetSwitch, anyValue()}, {GetSelfSwitch, anyValue()}};
    } else if (method == "playVideo") {
        if (chance(0.8)) replies = {{Reward, chance(0.8) ? 50 : anyValue()}, {SetPlay, 0}};
    } else if (method == "showAd_1") {
        if (chance(0.8)) replies = {{Reward, chance(0.8) ? 50 : anyValue()}, {CallCloseAd1, chance(0.8) ? 1 : anyValue()}};
    } else if (method == "showAd_2") {
        const int pick = below(10);
        if (pick < 5) replies = {{Revive, 0}};
        else if (pick < 8) replies = {{CallCloseAd2, 0}};
        else if (pick < 9) replies = {{Revive, 0}, {CallCloseAd2, 0}};
    } else if (method == "showInstl") {
        if (chance(0.5)) replies = {{IsAllowShowInstl, below(2)}};
    } else if (method == "exitGame") {
        if (chance(0.1)) replies = {{CallExit, 0}};
    }
    if (replies.empty()) return;
    if (chance(0.1)) replies.insert(replies.end(), replies.begin(), replies.end());   // twice
    const unsigned long at = frame_ + 1 + static_cast<unsigned long>(chance(0.3) ? below(5) : below(180));
    for (const auto& [callback, value] : replies) {
        due_.push_back(Pending{at, callback, value});
        ++totals_->answers;
    }
}

void Sequence::sendDue() {
    std::stable_sort(due_.begin(), due_.end(), [](const Pending& a, const Pending& b) { return a.frame < b.frame; });
    while (!due_.empty() && due_.front().frame <= frame_) {
        const Pending p = due_.front();
        due_.pop_front();
        send(p.callback, p.value, below(useJvm_ ? 3 : 2));
    }
}

void Sequence::tapAt(eng::Vec2 at) {
    eng::Director& director = eng::Director::getInstance();
    director.queueTouch(eng::TouchPhase::Began, 0, at);
    director.queueTouch(eng::TouchPhase::Ended, 0, at);
}

void Sequence::clickSomeWidget() {
    eng::Scene* scene = eng::Director::getInstance().getRunningScene();
    if (!scene) return;
    std::vector<eng::Widget*> found;
    std::vector<eng::Node*> stack{scene};
    while (!stack.empty()) {
        eng::Node* n = stack.back();
        stack.pop_back();
        if (!n->isVisible()) continue;
        if (auto* w = dynamic_cast<eng::Widget*>(n); w && w->isTouchEnabled() && w->isEnabled()) found.push_back(w);
        for (eng::Node* c : n->getChildren()) stack.push_back(c);
    }
    if (!found.empty()) tapAt(worldCentre(found[static_cast<std::size_t>(below(static_cast<int>(found.size())))]));
}

void Sequence::playerInput() {
    if (frame_ >= playerUntil_) {
        const int pick = below(10);
        player_ = pick < 1 ? Player::Skilled : pick < 6 ? Player::Careless : pick < 9 ? Player::Random : Player::Idle;
        playerUntil_ = frame_ + 30 + static_cast<unsigned long>(below(600));
    }
    GameLayer* run = currentRun();
    const bool playing = run && !run->isPaused() && !run->isDead() && topLayer() == LayerName::kGame;
    // A revived run dashes with its windmill: taps do nothing then, and nobody clicks.
    const Player now = watched_ ? Player::Idle : player_;
    // The skilled player is the autoplay throughout; the careless one lets it through the
    // menus and leaps at random in the run.
    if (now == Player::Skilled || (now == Player::Careless && !playing) || (watched_ && !playing)) {
        autoplay_.setEnabled(true);
        autoplay_.beforeFrame(eng::Director::getInstance().getFrameCount());
        return;
    }
    if (now == Player::Idle) return;
    if (chance(0.1)) tapAt(eng::Vec2(static_cast<float>(below(541)), static_cast<float>(below(961))));
    if (now == Player::Careless) return;
    // In a run that plays the HUD's buttons now and then; elsewhere whatever is on screen.
    if (chance(playing ? 0.003 : 0.05)) clickSomeWidget();
    if (chance(0.005)) {
        eng::Director& director = eng::Director::getInstance();
        director.queueKey(eng::KeyCode::Back, true);
        director.queueKey(eng::KeyCode::Back, false);
    }
}

void Sequence::check() {
    DataManager* data = DataManager::getInstance();
    if (data->getCoinNum() < 0) fail("the coin count is " + std::to_string(data->getCoinNum()));
    for (int id = 1; id <= 4; ++id) {
        if (data->getDaojuNum(id) < 0) {
            fail("prop " + std::to_string(id) + "'s count is " + std::to_string(data->getDaojuNum(id)));
        }
    }
    watchRevive();
}

// A run the player died in and that a revive reached must go on: from the frame the
// cat is back it climbs, not dead and not over, for kReviveProgressFrames frames of
// progress (it may be paused under a pop-up for a while, never on its own).
void Sequence::watchRevive() {
    GameLayer* run = currentRun();
    if (run && run != lastRun_) ++totals_->runs;
    if (run && !run->isPaused()) ++totals_->runFrames;
    if (run && run->isDead() && !(run == lastRun_ && lastDead_)) ++totals_->deaths;
    if (run && run == lastRun_ && lastDead_ && !run->isDead()) {
        ++totals_->revives;
        watched_ = run;
        watchLeft_ = kReviveWatchFrames;
        progress_ = stuck_ = 0;
        lastDistance_ = run->getDistance();
    } else if (watched_) {
        if (run != watched_) {
            fail("the revived run left the screen after " + std::to_string(progress_) + " frames of progress");
            watched_ = nullptr;
        } else if (run->isDead() || run->isOver()) {
            fail(std::string("the revived run ") + (run->isOver() ? "is over" : "died again") + " after " +
                 std::to_string(progress_) + " frames of progress, with the windmill " +
                 (run->isPropActive(4) ? "running" : "gone"));
            watched_ = nullptr;
        } else {
            if (!run->isPaused() && run->getDistance() > lastDistance_) ++progress_;
            stuck_ = run->isPaused() && topLayer() == LayerName::kGame ? stuck_ + 1 : 0;
            lastDistance_ = run->getDistance();
            if (stuck_ > kStuckFrames) {
                fail("the revived run is paused with nothing over it");
                watched_ = nullptr;
            } else if (progress_ >= kReviveProgressFrames) {
                watched_ = nullptr;   // it goes on
            } else if (--watchLeft_ <= 0) {
                fail("the revived run climbed " + std::to_string(progress_) + " frames in " +
                     std::to_string(kReviveWatchFrames));
                watched_ = nullptr;
            }
        }
    }
    lastRun_ = run;
    lastDead_ = run && run->isDead();
}

bool Sequence::play(HostBridge* jniBridge, const std::string& dataRoot) {
    g_seed = seed_;
    g_inSequence = true;
    const std::string dir = dataRoot + "/" + std::to_string(seed_);
    std::filesystem::create_directories(dir);

    // The date: any day of three years, sometimes just before midnight (the daily reset).
    const std::time_t start = 1704067200 + static_cast<std::time_t>(below(3 * 365)) * 86400 +
                              (chance(0.2) ? 86400 - 1 - below(120) : below(86400));
    eng::clock::setFixed(start);
    setUpStore(dir);
    stormChance_ = std::vector<double>{0.002, 0.02, 0.1, 0.5}[static_cast<std::size_t>(below(4))];

    // Our own host now and then, answering from inside the game's calls at times.
    jniHost_ = jniBridge && chance(0.7);
    HostBridge::set(jniHost_ ? jniBridge : &ownHost_);
    if (!jniHost_ && chance(0.5)) {
        ownHost_.inside = [this](const std::string& method) {
            if (!chance(0.3)) return;
            ++totals_->insideAnswers;
            if (method == "showAd_2") invoke(chance(0.7) ? Revive : CallCloseAd2, 0);
            if (method == "playVideo") { invoke(Reward, 50); invoke(SetPlay, 0); }
            if (method == "showAd_1") { invoke(Reward, 50); invoke(CallCloseAd1, 1); }
            if (method == "startGetSwitch") { invoke(GetSwitch, below(3)); invoke(GetSelfSwitch, below(2)); }
        };
    } else {
        ownHost_.inside = nullptr;
    }

    AppDelegate* app = AppDelegate::create();
    eng::Director& director = eng::Director::getInstance();
    app->applicationDidFinishLaunching();

    const int frames = 240 + below(std::max(1, maxFrames_ - 240));
    for (frame_ = 0; frame_ < static_cast<unsigned long>(frames) && !failed_; ++frame_) {
        takeHostCalls();
        sendDue();
        sendStorm();
        if (background_) {
            ++totals_->backgroundFrames;
            if (frame_ >= backgroundUntil_) {
                background_ = false;
                app->applicationWillEnterForeground();
            }
            flushThreadBatch();
            continue;
        }
        if (!watched_ && chance(0.0005)) {
            background_ = true;
            backgroundUntil_ = frame_ + 10 + static_cast<unsigned long>(below(200));
            app->applicationDidEnterBackground();
            flushThreadBatch();
            continue;
        }
        playerInput();
        flushThreadBatch();
        if (director.isAnimating()) {
            director.step(kFrame);
            eng::clock::advance(kFrame);
            ++totals_->frames;
        }
        check();
        if (director.hasEnded()) {
            ++totals_->exits;
            break;
        }
    }

    // What is still on its way arrives, and the main loop takes it.
    joinThreads();
    if (!director.hasEnded() && !failed_) {
        if (background_) app->applicationWillEnterForeground();
        for (int i = 0; i < 3; ++i) director.step(kFrame);
        watched_ = nullptr;
        check();
    }
    // Nothing the player earned is lost: a launch after this one reads from the store
    // what the game holds now.
    eng::Settings& store = eng::Settings::getInstance();
    const int coins = DataManager::getInstance()->getCoinNum();
    int props[4];
    for (int id = 1; id <= 4; ++id) props[id - 1] = DataManager::getInstance()->getDaojuNum(id);
    DataManager::resetInstanceForTests();
    DataManager* relaunched = DataManager::getInstance();
    if (!failed_ && relaunched->getCoinNum() != coins) {
        fail("the next launch reads " + std::to_string(relaunched->getCoinNum()) + " coins, the game held " +
             std::to_string(coins));
    }
    for (int id = 1; id <= 4 && !failed_; ++id) {
        if (relaunched->getDaojuNum(id) != props[id - 1]) {
            fail("the next launch reads " + std::to_string(relaunched->getDaojuNum(id)) + " of prop " +
                 std::to_string(id) + ", the game held " + std::to_string(props[id - 1]));
        }
    }

    // The process ends here on a phone; here the next launch starts afresh.
    director.reset();
    DataManager::resetInstanceForTests();
    GameManager::resetInstanceForTests();
    SoundManager::resetInstanceForTests();
    SceneManager::resetInstanceForTests();
    store.close();
    HostBridge::set(jniBridge);
    ownHost_.inside = nullptr;
    takeHostCalls();   // the Java host's record of this sequence goes with it
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    g_inSequence = false;
    ++totals_->sequences;
    return !failed_;
}

struct Args {
    unsigned long long sequences = 100;
    unsigned long long seed = 0;
    bool seedGiven = false;
    int frames = 3000;
    int jobs = 1;
    std::string assets = PURR_CHAOS_ASSETS;
    bool jvm = true;
};

const char* const kUsage =
    "usage: purr_chaos [--sequences N] [--seed S] [--frames N] [--jobs N] [--assets DIR] [--no-jvm]\n";

bool parseArgs(int argc, char** argv, Args* a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-jvm") {
            a->jvm = false;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s", kUsage);
            return false;
        }
        const char* v = argv[++i];
        if (arg == "--sequences") {
            a->sequences = std::strtoull(v, nullptr, 10);
        } else if (arg == "--seed") {
            a->seed = std::strtoull(v, nullptr, 10);
            a->seedGiven = true;
        } else if (arg == "--frames") {
            a->frames = std::max(241, std::atoi(v));
        } else if (arg == "--jobs") {
            a->jobs = std::max(1, std::atoi(v));
        } else if (arg == "--assets") {
            a->assets = v;
        } else {
            std::fprintf(stderr, "%s", kUsage);
            return false;
        }
    }
    return true;
}

// The totals as "name value" lines, for a share's process to hand to the first one.
std::string writeTotals(const Totals& t, unsigned long logLines) {
    std::string out;
    auto put = [&](const char* name, unsigned long v) { out += std::string(name) + " " + std::to_string(v) + "\n"; };
    put("sequences", t.sequences);
    put("frames", t.frames);
    put("backgroundFrames", t.backgroundFrames);
    put("runFrames", t.runFrames);
    put("mainCalls", t.mainCalls);
    put("threadCalls", t.threadCalls);
    put("javaCalls", t.javaCalls);
    put("answers", t.answers);
    put("insideAnswers", t.insideAnswers);
    put("runs", t.runs);
    put("deaths", t.deaths);
    put("revives", t.revives);
    put("exits", t.exits);
    put("failures", t.failures);
    put("logLines", logLines);
    for (const auto& [layer, n] : t.callsOnTop) out += "top " + std::to_string(n) + " " + layer + "\n";
    return out;
}

void addTotals(const std::string& text, Totals* t, unsigned long* logLines) {
    std::map<std::string, unsigned long*> fields = {
        {"sequences", &t->sequences},     {"frames", &t->frames},         {"backgroundFrames", &t->backgroundFrames},
        {"runFrames", &t->runFrames},     {"mainCalls", &t->mainCalls},   {"threadCalls", &t->threadCalls},
        {"javaCalls", &t->javaCalls},     {"answers", &t->answers},       {"insideAnswers", &t->insideAnswers},
        {"runs", &t->runs},               {"deaths", &t->deaths},         {"revives", &t->revives},
        {"exits", &t->exits},             {"failures", &t->failures},     {"logLines", logLines}};
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string name = line.substr(0, space);
        if (name == "top") {
            const std::size_t second = line.find(' ', space + 1);
            if (second == std::string::npos) continue;
            t->callsOnTop[line.substr(second + 1)] += std::strtoul(line.c_str() + space + 1, nullptr, 10);
        } else if (auto f = fields.find(name); f != fields.end()) {
            *f->second += std::strtoul(line.c_str() + space + 1, nullptr, 10);
        }
    }
}

// Sequences first .. first + count - 1 in this process; false if it could not start.
bool runShare(const Args& args, unsigned long long first, unsigned long long count, bool progress,
              Totals* totals) {
    eng::setLogSink(keepLog);
    HostBridge* jniBridge = nullptr;
#ifdef PURR_CHAOS_JVM
    Jvm jvm;
    if (args.jvm) {
        if (!startJvm(&jvm)) {
            std::fprintf(stderr, "purr_chaos: the JVM or its host class %s could not be had\n", PURR_HOST_CLASS);
            return false;
        }
        jniBridge = &HostBridge::get();   // JNI_OnLoad installed it
    }
    void* jvmState = &jvm;
#else
    void* jvmState = nullptr;
#endif
    eng::FileUtils::getInstance().setAssetRoot(args.assets);
    eng::Audio::setBackend(nullptr);
    char tmpl[] = "/tmp/purr-chaos-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::perror("purr_chaos: mkdtemp");
        return false;
    }
    const std::string dataRoot = tmpl;
    for (unsigned long long i = 0; i < count; ++i) {
        Sequence(args.seed + first + i, args.frames, args.jvm, totals, jvmState).play(jniBridge, dataRoot);
        if ((i + 1) % (progress ? 500 : 250) == 0) {
            std::printf("chaos: %llu of the %llu sequences from seed %llu played, %lu failed\n", i + 1, count,
                        args.seed + first, totals->failures);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dataRoot, ec);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parseArgs(argc, argv, &args)) return 2;
    if (!args.seedGiven) args.seed = static_cast<unsigned long long>(std::time(nullptr)) * 100000ULL;
#ifndef PURR_CHAOS_JVM
    args.jvm = false;
#endif
#ifdef PURR_CHAOS_SANITIZED
    __sanitizer_set_death_callback(sayWhichSeed);
#endif
    std::signal(SIGABRT, onAbort);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int jobs = static_cast<int>(std::min<unsigned long long>(args.jobs, std::max(1ULL, args.sequences)));
    std::printf("chaos: %llu sequences from seed %llu, up to %d frames each, %d %s, %s\n", args.sequences, args.seed,
                args.frames, jobs, jobs == 1 ? "process" : "processes",
                args.jvm ? "callbacks also from Java threads of the JVM" : "no JVM");

    Totals totals;
    unsigned long logLines = 0;
    int crashed = 0;
    const auto began = std::chrono::steady_clock::now();
    if (jobs == 1) {
        if (!runShare(args, 0, args.sequences, true, &totals)) return 1;
        logLines = g_logLines;
    } else {
        // One process a share, each with its own JVM (one per process), forked before any is made.
        struct Child {
            pid_t pid;
            int fd;
            std::string out;
        };
        std::vector<Child> children;
        for (int k = 0; k < jobs; ++k) {
            const unsigned long long first = args.sequences * k / jobs, next = args.sequences * (k + 1) / jobs;
            int fds[2];
            if (::pipe(fds) != 0) {
                std::perror("purr_chaos: pipe");
                return 1;
            }
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                Totals mine;
                bool ran = runShare(args, first, next - first, false, &mine);
#ifdef __SANITIZE_ADDRESS__
                // _exit skips LeakSanitizer's check at exit: the share's process asks for it.
                if (__lsan_do_recoverable_leak_check() != 0) ran = false;
#endif
                const std::string text = writeTotals(mine, g_logLines);
                for (std::size_t done = 0; ran && done < text.size();) {
                    const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
                    if (n <= 0) break;
                    done += static_cast<std::size_t>(n);
                }
                std::fflush(nullptr);
                ::_exit(ran ? 0 : 1);
            }
            ::close(fds[1]);
            children.push_back(Child{pid, fds[0], ""});
        }
        for (Child& c : children) {
            char buf[4096];
            for (ssize_t n; (n = ::read(c.fd, buf, sizeof buf)) > 0;) c.out.append(buf, static_cast<std::size_t>(n));
            ::close(c.fd);
            int status = 0;
            ::waitpid(c.pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || c.out.empty()) ++crashed;
            addTotals(c.out, &totals, &logLines);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    std::printf("chaos: %lu sequences in %.1f s: %lu frames stepped (%.0f a second), %lu of them in a run that "
                "played, %lu in the background\n",
                totals.sequences, seconds, totals.frames, totals.frames / std::max(seconds, 1e-9), totals.runFrames,
                totals.backgroundFrames);
    std::printf("chaos: callbacks %lu on the main loop, %lu from our threads, %lu from Java threads; %lu host "
                "answers, %lu from inside the call\n",
                totals.mainCalls, totals.threadCalls, totals.javaCalls, totals.answers, totals.insideAnswers);
    std::string where;
    for (const auto& [layer, n] : totals.callsOnTop) where += " " + layer + " " + std::to_string(n) + ",";
    if (!where.empty()) where.pop_back();
    std::printf("chaos: callbacks by what was on top:%s\n", where.c_str());
    std::printf("chaos: %lu runs, %lu deaths, %lu revives reached (each watched), %lu exits by callExit; %lu log "
                "lines\n",
                totals.runs, totals.deaths, totals.revives, totals.exits, logLines);
    if (crashed) std::printf("chaos: %d of %d processes died (their seed is printed above)\n", crashed, jobs);
    const bool passed = totals.failures == 0 && crashed == 0;
    std::printf("chaos: %s: %lu of %lu sequences failed\n", passed ? "passed" : "FAILED", totals.failures,
                totals.sequences);
    return passed ? 0 : 1;
}
