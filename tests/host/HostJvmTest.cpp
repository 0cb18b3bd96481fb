// The native library in a real JVM: the entry point, the callback table exported
// under the host class's JNI names, each callback's effect, host methods called by
// name and signature (present, missing, throwing), a thread the JVM does not know,
// and callbacks from a host thread queued for the main loop.
#include <dlfcn.h>
#include <jni.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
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
#include "game/state/DataManager.h"
#include "game/state/GameManager.h"
#include "game/state/HostBridge.h"
#include "game/state/SoundManager.h"

#ifdef __SANITIZE_ADDRESS__
// The JVM handles its own SIGSEGV (implicit null checks, safepoints), and leaves
// memory of its own at exit.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libzip.so\n"; }
#endif

namespace {

std::vector<std::string> logLines;   // "<level letter> <tag>: <message>"
std::vector<std::string> loadLines;  // what was logged while the JVM loaded the library

void captureLog() {
    eng::setLogSink([](eng::LogLevel level, const std::string& tag, const std::string& message) {
        logLines.push_back(std::string(1, eng::logLevelLetter(level)) + " " + tag + ": " + message);
    });
}

// One JVM per process (a second JNI_CreateJavaVM fails): made on first use, with the
// host class loaded (which loads the library).
struct Jvm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jclass host = nullptr;   // global reference
};

Jvm& jvm() {
    static Jvm j = [] {
        Jvm made;
        std::string classPath = std::string("-Djava.class.path=") + PURR_HOST_JAR;
        std::string library = std::string("-Dpurrdash.library=") + PURR_ANDROID_LIBRARY;
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>(library.c_str()), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr},
                                  {const_cast<char*>("-Xcheck:jni"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        if (JNI_CreateJavaVM(&made.vm, reinterpret_cast<void**>(&made.env), &args) != JNI_OK) return made;
        captureLog();
        logLines.clear();
        jclass local = made.env->FindClass(PURR_HOST_CLASS);   // runs JNI_OnLoad
        loadLines = logLines;
        if (!local) {
            made.env->ExceptionDescribe();
            made.env->ExceptionClear();
            return made;
        }
        made.host = static_cast<jclass>(made.env->NewGlobalRef(local));
        made.env->DeleteLocalRef(local);
        return made;
    }();
    return j;
}

class HostJvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(jvm().host, nullptr) << "the JVM or the host class " << PURR_HOST_CLASS << " could not be had";
        env = jvm().env;
        cls = jvm().host;
        captureLog();
        logLines.clear();
        char tmpl[] = "/tmp/purr-host-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        eng::Director::getInstance().reset();   // this thread runs the frames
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
        DataManager::resetInstanceForTests();
        GameManager::resetInstanceForTests();
        SoundManager::resetInstanceForTests();
    }

    // The host's calls recorded since the last take: "showInstl(I)V 1 on main".
    std::vector<std::string> takeCalls() {
        jmethodID take = env->GetStaticMethodID(cls, "takeCalls", "()[Ljava/lang/String;");
        return strings(static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, take)));
    }
    std::vector<std::string> strings(jobjectArray array) {
        std::vector<std::string> out;
        EXPECT_FALSE(env->ExceptionCheck());
        for (jsize i = 0, n = array ? env->GetArrayLength(array) : 0; i < n; ++i) {
            auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
            const char* chars = env->GetStringUTFChars(s, nullptr);
            out.emplace_back(chars);
            env->ReleaseStringUTFChars(s, chars);
            env->DeleteLocalRef(s);
        }
        if (array) env->DeleteLocalRef(array);
        return out;
    }
    // Calls the host class's static native method as the host would.
    void invoke(const char* name, const char* signature, int value = 0) {
        jmethodID id = env->GetStaticMethodID(cls, name, signature);
        ASSERT_NE(id, nullptr) << name << signature;
        if (std::string(signature) == "(I)V") {
            env->CallStaticVoidMethod(cls, id, static_cast<jint>(value));
        } else {
            env->CallStaticVoidMethod(cls, id);
        }
        ASSERT_FALSE(env->ExceptionCheck()) << name << signature;
    }
    int logCount(const std::string& text) const {
        return static_cast<int>(std::count_if(logLines.begin(), logLines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    std::string dir;
};

TEST_F(HostJvmTest, LoadingTheLibraryWritesTheEntryLineAndInstallsTheJniBridge) {
    EXPECT_EQ(loadLines, (std::vector<std::string>{"D main: JNI_OnLoad"}));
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
    jmethodID natives = env->GetStaticMethodID(cls, "nativeMethods", "()[Ljava/lang/String;");
    std::vector<std::string> declared = strings(static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, natives)));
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
    game->hideBanner();   // the host lacks it
    game->showInstl();
    EXPECT_FALSE(env->ExceptionCheck());
    HostBridge::get().call("showInstl");   // no "()V" form either
    HostBridge::get().callInt("showBanner", 3);
    HostBridge::get().call("closeGift");
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"showBanner()V on main", "showInstl(I)V 1 on main",
                                                     "closeGift()V on main"}));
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
    jmethodID alive = env->GetStaticMethodID(cls, "threadAlive", "(Ljava/lang/String;)Z");
    jstring name = env->NewStringUTF("purrdash");
    EXPECT_FALSE(env->CallStaticBooleanMethod(cls, alive, name));
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(name);
}

TEST_F(HostJvmTest, CallbacksFromAHostThreadRunOnTheMainLoopAtTheNextFrame) {
    GameManager* game = GameManager::getInstance();
    invoke("callbacksFromHostThread", "()V");
    EXPECT_EQ(game->hostSwitch, 1);
    EXPECT_EQ(DataManager::getInstance()->getCoinNum(), 0);
    eng::Director::getInstance().step(1.0f / 60);
    EXPECT_EQ(game->hostSwitch, 0);
    EXPECT_EQ(game->rewardNum, 25);
    EXPECT_EQ(DataManager::getInstance()->getCoinNum(), 25);
}

}  // namespace
