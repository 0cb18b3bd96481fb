// The native library in a real JVM: the entry point, the callback table exported
// under the host class's JNI names, each callback's effect, host methods called by
// name and signature (present, missing, throwing), a thread the JVM does not know,
// callbacks from a host thread queued for the main loop, the host class against the
// APK's activity, and the game itself started through SDL_main on a Java thread as
// SDL's activity starts it, played to the main menu and answered by the host.
#include <dlfcn.h>
#include <jni.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "android/JniHostBridge.h"
#include "android/NativeCallbacks.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"
#include "engine/scene/Scene.h"
#include "game/app/MainScene.h"
#include "game/app/SceneManager.h"
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/HostBridge.h"
#include "game/state/SoundManager.h"
#include "tests/host/HostJvm.h"

namespace {

using namespace host_test;

class HostJvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(jvm().host, nullptr) << "the JVM or the host class " << PURR_HOST_CLASS << " could not be had";
        env = jvm().env;
        cls = jvm().host;
        probe = jvm().probe;
        captureLog();
        logLines.clear();
        char tmpl[] = "/tmp/purr-host-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        eng::Director::getInstance().reset();
        eng::Director::getInstance().markMainThread();   // this thread runs the frames
        eng::clock::setFixed(1741604400);       // 10 March 2025
        eng::Settings::getInstance().open(dir + "/settings.db");
        resetGame();
        takeCalls();
    }
    void TearDown() override {
        eng::Director::getInstance().reset();
        resetGame();
        eng::Settings::getInstance().close();
        eng::clock::useSystem();
        eng::setLogSink(nullptr);
        std::filesystem::remove_all(dir);
    }
    static void resetGame() {
        SceneManager::resetInstanceForTests();
        DataManager::resetInstanceForTests();
        GameManager::resetInstanceForTests();
        SoundManager::resetInstanceForTests();
    }

    std::vector<std::string> strings(jobjectArray array) { return host_test::strings(env, array); }
    // Calls the host class's static native method as the host would (or, with `on`,
    // a static method of another class).
    void invoke(const char* name, const char* signature, int value = 0, jclass on = nullptr) {
        jclass target = on ? on : cls;
        jmethodID id = env->GetStaticMethodID(target, name, signature);
        ASSERT_NE(id, nullptr) << name << signature;
        if (std::string(signature) == "(I)V") {
            env->CallStaticVoidMethod(target, id, static_cast<jint>(value));
        } else {
            env->CallStaticVoidMethod(target, id);
        }
        ASSERT_FALSE(env->ExceptionCheck()) << name << signature;
    }

    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jclass probe = nullptr;
    std::string dir;
};

TEST_F(HostJvmTest, LoadingTheLibraryWritesTheEntryLineAndInstallsTheJniBridge) {
    EXPECT_EQ(loadLines, (std::vector<std::string>{"D main: JNI_OnLoad"}));
    EXPECT_FALSE(mainThreadAfterLoad) << "the loading thread is the activity's, not the game's";
    auto* bridge = dynamic_cast<JniHostBridge*>(&HostBridge::get());
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->getClassName(), PURR_HOST_CLASS);
}

TEST_F(HostJvmTest, TheCallbackTableIsTheHostClassesNativeMethodsUnderTheirJniNames) {
    std::size_t count = 0;
    const android_host::NativeCallback* table = android_host::nativeCallbacks(&count);
    std::string prefix = "Java_" + std::string(PURR_HOST_CLASS);
    std::replace(prefix.begin(), prefix.end(), '/', '_');   // the default class has no "_" or "$"
    std::set<std::string> fromTable;
    for (std::size_t i = 0; i < count; ++i) {
        fromTable.insert(std::string(table[i].name) + table[i].signature);
        EXPECT_EQ(dlsym(RTLD_DEFAULT, (prefix + "_" + table[i].name).c_str()), table[i].function) << table[i].name;
    }
    jmethodID natives = env->GetStaticMethodID(probe, "hostMethods", "(Z)[Ljava/lang/String;");
    std::vector<std::string> declared =
        strings(static_cast<jobjectArray>(env->CallStaticObjectMethod(probe, natives, JNI_TRUE)));
    EXPECT_EQ(std::set<std::string>(declared.begin(), declared.end()), fromTable);
    EXPECT_EQ(fromTable, (std::set<std::string>{"getSwitch(I)V", "getSelfSwitch(I)V", "reward(I)V",
                                                "isAllowShowInstl(I)V", "callCloseAd1(I)V", "callCloseAd2()V",
                                                "setPlay()V", "revive()V", "callExit()V"}));
}

TEST_F(HostJvmTest, EachCallbackFromTheHostHasItsEffect) {
    std::vector<std::string> posts;
    for (const char* name : {"REVIVE", "CLOSE_AD_2", "VIDEO_DONE", "DELAY_CLOSE"}) {
        eng::NotificationCenter::getInstance().addObserver(&posts, name,
                                                           [&posts, name](eng::Ref*) { posts.push_back(name); });
    }
    GameManager* game = GameManager::getInstance();
    invoke("getSwitch", "(I)V", 0);
    EXPECT_EQ(game->hostSwitch, 0);
    invoke("getSelfSwitch", "(I)V", 1);
    EXPECT_EQ(game->selfSwitch, 1);
    invoke("isAllowShowInstl", "(I)V", 0);
    EXPECT_FALSE(game->allowInstl);
    invoke("isAllowShowInstl", "(I)V", 1);
    EXPECT_TRUE(game->allowInstl);
    invoke("reward", "(I)V", 120);
    EXPECT_EQ(game->rewardNum, 120);
    EXPECT_EQ(DataManager::getInstance()->getCoinNum(), 120);
    EXPECT_EQ(eng::Settings::getInstance().getInt("coinNum"), 120);
    invoke("callCloseAd1", "(I)V", 1);
    EXPECT_EQ(game->closeAd1Flag, 1);
    EXPECT_EQ(logCount("D host: call close ad 1"), 1);
    invoke("setPlay", "()V");
    invoke("revive", "()V");
    EXPECT_TRUE(takeCalls().empty());
    invoke("callCloseAd2", "()V");
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"closeAd_2()V on main"}));
    EXPECT_EQ(posts, (std::vector<std::string>{"DELAY_CLOSE", "VIDEO_DONE", "REVIVE", "CLOSE_AD_2"}));
    EXPECT_FALSE(eng::Director::getInstance().hasEnded());
    invoke("callExit", "()V");
    EXPECT_TRUE(eng::Director::getInstance().hasEnded());
}

TEST_F(HostJvmTest, HostMethodsAreCalledByNameAndSignatureAndMissingOnesSkipped) {
    GameManager* game = GameManager::getInstance();
    game->showBanner();
    HostBridge::get().call("showMoreGames");   // the host lacks it
    game->hideBanner();
    game->showInstl();
    EXPECT_FALSE(env->ExceptionCheck());
    HostBridge::get().call("showInstl");   // no "()V" form either
    HostBridge::get().callInt("showBanner", 3);
    HostBridge::get().call("closeGift");
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"showBanner()V on main", "hideBanner()V on main",
                                                     "showInstl(I)V 1 on main", "closeGift()V on main"}));
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(HostJvmTest, AnExceptionFromTheHostIsClearedWithOneLine) {
    HostBridge::get().call("showTip");
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(logLines, (std::vector<std::string>{
                            "W host: host method showTip()V threw java.lang.IllegalStateException: no tip panel; ignored"}));
    HostBridge::get().call("exitGame");
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"showTip()V on main", "exitGame()V on main"}));
}

TEST_F(HostJvmTest, AThreadTheJvmDoesNotKnowIsAttachedForItsCallsAndDetachedWhenItEnds) {
    bool attachedAfter = false;
    std::thread([&] {
        HostBridge::get().call("showDead");
        HostBridge::get().call("closeDead");
        JNIEnv* threadEnv = nullptr;
        attachedAfter = jvm().vm->GetEnv(reinterpret_cast<void**>(&threadEnv), JNI_VERSION_1_6) == JNI_OK;
    }).join();
    EXPECT_TRUE(attachedAfter);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"showDead()V on purrdash", "closeDead()V on purrdash"}));
    jmethodID alive = env->GetStaticMethodID(probe, "threadAlive", "(Ljava/lang/String;)Z");
    jstring name = env->NewStringUTF("purrdash");
    EXPECT_FALSE(env->CallStaticBooleanMethod(probe, alive, name));
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(name);
}

TEST_F(HostJvmTest, CallbacksFromAHostThreadRunOnTheMainLoopAtTheNextFrame) {
    GameManager* game = GameManager::getInstance();
    invoke("callbacksFromHostThread", "()V", 0, probe);
    EXPECT_EQ(game->hostSwitch, 1);
    EXPECT_EQ(DataManager::getInstance()->getCoinNum(), 0);
    eng::Director::getInstance().step(1.0f / 60);
    EXPECT_EQ(game->hostSwitch, 0);
    EXPECT_EQ(game->rewardNum, 25);
    EXPECT_EQ(DataManager::getInstance()->getCoinNum(), 25);
}

// The recording host stands for the APK's activity only while both have the same
// host methods and native callbacks: the activity's source is read for them.
TEST_F(HostJvmTest, TheHostClassHasTheMethodsOfTheApksActivity) {
    std::ifstream in(PURR_ACTIVITY_SOURCE);
    ASSERT_TRUE(in) << PURR_ACTIVITY_SOURCE;
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    std::set<std::string> activityHosts, activityNatives;
    const std::regex declaration(R"(public\s+static\s+(native\s+)?void\s+(\w+)\s*\(([^)]*)\))");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), declaration); it != std::sregex_iterator(); ++it) {
        const std::string params = (*it)[3];
        std::string sig = (*it)[2].str() + "(";
        if (std::regex_search(params, std::regex(R"(\S)"))) sig += std::regex_match(params, std::regex(R"(\s*int\s+\w+\s*)")) ? "I" : "?";
        sig += ")V";
        ((*it)[1].matched ? activityNatives : activityHosts).insert(sig);
    }
    auto declared = [&](bool natives) {
        jmethodID id = env->GetStaticMethodID(probe, "hostMethods", "(Z)[Ljava/lang/String;");
        std::vector<std::string> v = strings(
            static_cast<jobjectArray>(env->CallStaticObjectMethod(probe, id, natives ? JNI_TRUE : JNI_FALSE)));
        return std::set<std::string>(v.begin(), v.end());
    };
    EXPECT_EQ(activityHosts, declared(false));
    EXPECT_EQ(activityNatives, declared(true));
    EXPECT_EQ(activityHosts, (std::set<std::string>{"startGetSwitch()V", "showBanner()V", "hideBanner()V",
                                                    "showInstl(I)V", "showGift()V", "closeGift()V", "playVideo()V",
                                                    "showTip()V", "exitGame()V", "showDead()V", "closeDead()V",
                                                    "showAd_1()V", "showAd_2()V", "closeAd_2()V"}));
}

// The game as SDL's activity runs it: SDL_main on a Java thread of its own
// ("SDLThread"), headless on the build's packaged assets, with the data folder it is
// given. A reward sent before it starts is kept for its first frame; the host answers
// "startGetSwitch" at once (host switch 0), so the first main menu opens the daily
// notice; a reward from another thread reaches the game at its next frame; the back
// key makes the menu call "exitGame" (twice, as it is meant to), and the host asks its
// quit question once per press; callExit from another thread ends SDL_main, and the
// coins are in the store.
TEST_F(HostJvmTest, TheGameRunsFromSdlMainToTheMainMenuAndAnswersTheHost) {
    eng::Settings::getInstance().close();   // the game opens its own, in the data folder it is given
    // As just after the library was loaded (JNI_OnLoad): the game's thread has not
    // started, and a reward that comes now waits for the game's first frame.
    eng::Director::getInstance().releaseMainThread();
    invoke("reward", "(I)V", 15);
    EXPECT_EQ(DataManager::getInstance()->getCoinNum(), 0);
    jmethodID answer = env->GetStaticMethodID(probe, "answerSwitches", "(II)V");
    env->CallStaticVoidMethod(probe, answer, 0, 1);
    ASSERT_FALSE(env->ExceptionCheck());
    startGame({"--data-dir", dir});
    auto endGame = [&] {
        invoke("callExit", "()V");   // queued for the game's next frame
        return joinGame(60000);
    };

    std::vector<std::string> calls;
    auto atMenu = [&] { return std::find(calls.begin(), calls.end(), "showBanner()V on SDLThread") != calls.end(); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!atMenu() && std::chrono::steady_clock::now() < deadline && joinGame(0) == -1) {
        for (std::string& c : takeCalls()) calls.push_back(std::move(c));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!atMenu()) {
        const int code = endGame();
        FAIL() << "no main menu; SDL_main returned " << code << "; logged: "
               << (logLines.empty() ? std::string("nothing") : logLines.back());
    }
    struct Screen {
        std::vector<std::string> layers;
        bool rootRunning = false;
        bool onMainThread = false;
    };
    const Screen menu = onGameThread([] {
        Screen s;
        if (MainScene* root = MainScene::g_mainScene) {
            for (eng::Node* child : root->getChildren()) s.layers.push_back(child->getName());
            s.rootRunning = eng::Director::getInstance().getRunningScene() == root;
        }
        s.onMainThread = eng::Director::getInstance().isMainThread();
        return s;
    });
    for (std::string& c : takeCalls()) calls.push_back(std::move(c));
    // Host switch 0: the menu asks for no interstitial (with the switches unanswered it
    // would: "showInstl(I)V 1"), and opens the notice rather than the gift dialog.
    EXPECT_EQ(calls, (std::vector<std::string>{"startGetSwitch()V on SDLThread", "showBanner()V on SDLThread"}));
    EXPECT_TRUE(menu.rootRunning);
    EXPECT_TRUE(menu.onMainThread);
    EXPECT_EQ(menu.layers, (std::vector<std::string>{"MainLayer", "NoticeLayer"}));

    EXPECT_EQ(onGameThread([] { return DataManager::getInstance()->getCoinNum(); }), 15);
    invoke("reward", "(I)V", 40);   // from this thread, not the game's
    EXPECT_EQ(onGameThread([] { return DataManager::getInstance()->getCoinNum(); }), 55);

    // The back key as the platform queues it on the game's thread: the menu asks the
    // host to exit (this host does not answer; callExit below is the answer).
    auto pressBack = [] {
        onGameThread([] {
            eng::Director::getInstance().queueKey(eng::KeyCode::Back, true);
            eng::Director::getInstance().queueKey(eng::KeyCode::Back, false);
            return true;
        });
        // A frame's queued callbacks run before its input: the callback of the next
        // frame returns before that frame delivers the keys, the one after that only after it.
        onGameThread([] { return true; });
        onGameThread([] { return true; });
    };
    const std::vector<std::string> twice{"exitGame()V on SDLThread", "exitGame()V on SDLThread"};
    pressBack();
    // Twice, as the menu is meant to: its keypad and its own listener both hear the key.
    // The host asks once for the press.
    EXPECT_EQ(takeCalls(), twice);
    EXPECT_EQ(probeInt("quitQuestionsShown"), 1);
    pressBack();   // with the question up (on a phone its dialog takes the key first)
    EXPECT_EQ(takeCalls(), twice);
    EXPECT_EQ(probeInt("quitQuestionsShown"), 1);
    probeVoid("answerQuitQuestion");   // "Play on"
    pressBack();
    EXPECT_EQ(takeCalls(), twice);
    EXPECT_EQ(probeInt("quitQuestionsShown"), 2);

    ASSERT_EQ(endGame(), 0) << "SDL_main returns when the host calls callExit";
    EXPECT_NE(dynamic_cast<JniHostBridge*>(&HostBridge::get()), nullptr) << "the bridge stays for the process";
    ASSERT_TRUE(eng::Settings::getInstance().open(dir + "/settings.db"));
    EXPECT_EQ(eng::Settings::getInstance().getInt("coinNum"), 55);

    // The game launches once per process: a second SDL_main is refused in one line.
    logLines.clear();
    char name[] = "purrdash";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(SDL_main(1, argv), 1);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0].rfind("E main: SDL_main called again", 0), 0u) << logLines[0];
}

}  // namespace
