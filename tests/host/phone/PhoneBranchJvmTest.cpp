// The edge's phone branch in a real JVM: the library built once more for the desktop
// with PURR_PHONE on, against a stand-in for SDL's Android functions
// (android/host/SdlAndroidStandIn). SDL_main, on a Java thread named "SDLThread" as
// SDL's activity runs it, takes what a phone gives it: the APK's assets through SDL's
// file streams by relative name (here the packaged tree is the working folder, as the
// APK's assets folder is SDL's), the app's internal storage for the store, portrait and
// the back key kept for the game, and a window (SDL's dummy video driver here); SDL's
// life-cycle events stop the frames, start them again and end the game.
#include <SDL.h>
#include <jni.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "android/host/SdlAndroidStandIn.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/settings/Settings.h"
#include "game/state/DataManager.h"
#include "tests/host/HostJvm.h"

namespace {

using namespace host_test;

// The game launches once per process; ctest runs each test in a process of its own.
bool launchedHere = false;

class PhoneBranchJvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(jvm().host, nullptr) << "the JVM or the host class " << PURR_HOST_CLASS << " could not be had";
        if (launchedHere) GTEST_SKIP() << "the game has run in this process already (run this test alone)";
        env = jvm().env;
        char tmpl[] = "/tmp/purr-phone-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        storage = tmpl;
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        previousDir = cwd;
        // The APK's assets are what SDL opens by relative name.
        ASSERT_EQ(::chdir(PURR_PHONE_ASSETS), 0) << PURR_PHONE_ASSETS;
        // No display and no sound card here: SDL's dummy drivers, which the window
        // platform takes when they are asked for.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        captureLog();
        logLines.clear();
        takeCalls();
        eng::Settings::getInstance().close();
        eng::Director::getInstance().releaseMainThread();   // as just after JNI_OnLoad
    }
    void TearDown() override {
        if (!previousDir.empty()) {
            EXPECT_EQ(::chdir(previousDir.c_str()), 0);
        }
        eng::Settings::getInstance().close();
        eng::setLogSink(nullptr);
        if (!storage.empty()) std::filesystem::remove_all(storage);
    }

    void callback(const char* name, const char* signature, int value = 0) {
        jmethodID id = env->GetStaticMethodID(jvm().host, name, signature);
        ASSERT_NE(id, nullptr) << name;
        if (std::strcmp(signature, "(I)V") == 0) {
            env->CallStaticVoidMethod(jvm().host, id, static_cast<jint>(value));
        } else {
            env->CallStaticVoidMethod(jvm().host, id);
        }
        ASSERT_FALSE(env->ExceptionCheck()) << name;
    }
    static void lifeCycle(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Launches SDL_main as the activity does (no arguments) and waits for the main menu.
    bool launchToMainMenu() {
        launchedHere = true;
        JNIEnv* e = env;
        jmethodID answer = e->GetStaticMethodID(jvm().probe, "answerSwitches", "(II)V");
        e->CallStaticVoidMethod(jvm().probe, answer, 0, 1);
        EXPECT_FALSE(e->ExceptionCheck());
        startGame({});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline && joinGame(0) == -1) {
            for (const std::string& c : takeCalls()) {
                calls.push_back(c);
                if (c == "showBanner()V on SDLThread") return true;   // the main menu asks for its banner
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int coins() {
        return onGameThread([] { return DataManager::getInstance()->getCoinNum(); });
    }

    JNIEnv* env = nullptr;
    std::string storage, previousDir;
    std::vector<std::string> calls;
};

TEST_F(PhoneBranchJvmTest, TheGameTakesThePhonesFoldersAndHintsAndFollowsItsLifeCycle) {
    purr_standin_setInternalStoragePath(storage.c_str());
    if (!launchToMainMenu()) {
        lifeCycle(SDL_APP_TERMINATING);
        FAIL() << "no main menu; SDL_main returned " << joinGame(60000) << "; logged: "
               << (logLines.empty() ? std::string("nothing") : logLines.back());
    }
    EXPECT_EQ(calls.front(), "startGetSwitch()V on SDLThread");

    struct Seen {
        bool packaged = false;
        std::string assetRoot, dataDir;
        bool window = false;
    };
    const Seen seen = onGameThread([] {
        Seen s;
        eng::FileUtils& files = eng::FileUtils::getInstance();
        s.packaged = files.usesPackagedAssets();
        s.assetRoot = files.getAssetRoot();
        s.dataDir = files.getDataDir();
        s.window = SDL_GetWindowFromID(1) != nullptr;
        return s;
    });
    EXPECT_TRUE(seen.packaged) << "the assets are read through SDL's streams by relative name";
    EXPECT_EQ(seen.assetRoot, "");
    EXPECT_EQ(seen.dataDir, storage);
    EXPECT_TRUE(seen.window) << "a phone's game has a window, not the headless platform";
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), "Portrait");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON), "1");

    callback("reward", "(I)V", 40);
    EXPECT_EQ(coins(), 40);

    // The app leaves the screen: no frame runs, so a callback waits for the return. The
    // loop takes the event at its next pass; one frame may still run before that.
    lifeCycle(SDL_APP_WILLENTERBACKGROUND);
    auto queueCoins = [] {
        auto ran = std::make_shared<std::promise<int>>();
        eng::Director::getInstance().runOnMainLoop(
            [ran] { ran->set_value(DataManager::getInstance()->getCoinNum()); });
        return ran->get_future();
    };
    std::future<int> inBackground = queueCoins();
    if (inBackground.wait_for(std::chrono::seconds(1)) == std::future_status::ready) inBackground = queueCoins();
    callback("reward", "(I)V", 5);
    std::future<int> afterReward = queueCoins();
    EXPECT_EQ(afterReward.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "a frame ran in the background";
    EXPECT_TRUE(std::filesystem::exists(storage + "/settings.db")) << "the store is in the internal storage";

    lifeCycle(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_EQ(afterReward.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "no frame after the return";
    EXPECT_EQ(afterReward.get(), 45);

    // The system ends the app: the game ends, SDL_main returns, the coins are stored.
    lifeCycle(SDL_APP_TERMINATING);
    ASSERT_EQ(joinGame(60000), 0);
    for (const std::string& line : logLines) {
        EXPECT_FALSE(line.rfind("W files", 0) == 0 || line.rfind("E files", 0) == 0) << line;
    }
    ASSERT_TRUE(eng::Settings::getInstance().open(storage + "/settings.db"));
    EXPECT_EQ(eng::Settings::getInstance().getInt("coinNum"), 45);
}

// SDL gives no internal storage (the activity had none): one line, and the game plays on
// with the player's data in memory.
TEST_F(PhoneBranchJvmTest, WithoutInternalStorageTheGamePlaysOnInMemory) {
    purr_standin_setInternalStoragePath(nullptr);
    ASSERT_TRUE(launchToMainMenu());
    callback("reward", "(I)V", 30);
    EXPECT_EQ(coins(), 30);
    lifeCycle(SDL_APP_TERMINATING);
    ASSERT_EQ(joinGame(60000), 0);
    EXPECT_EQ(logCount("E main: no internal storage (no internal storage path"), 1)
        << (logLines.empty() ? std::string("nothing logged") : logLines.front());
    EXPECT_TRUE(std::filesystem::is_empty(storage));
}

}  // namespace
