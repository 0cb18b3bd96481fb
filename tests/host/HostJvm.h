// The JVM of the host tests (HostJvmTest, phone/PhoneBranchJvmTest): one per process,
// made on first use with the recording host class loaded (which loads the library
// under test, PURR_ANDROID_LIBRARY), the log captured, and the probe's helpers.
#pragma once

#include <jni.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Director.h"

// The entry point SDL's activity calls (android/SdlMain.cpp).
extern "C" int SDL_main(int argc, char* argv[]);

namespace host_test {

struct Jvm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;   // the test's thread
    jclass host = nullptr;   // global references; null if the JVM or the classes could not be had
    jclass probe = nullptr;
};
Jvm& jvm();

extern std::vector<std::string> logLines;   // "<level letter> <tag>: <message>"
extern std::vector<std::string> loadLines;  // what was logged while the JVM loaded the library
extern bool mainThreadAfterLoad;            // whether the loading thread was the game's main loop thread then
void captureLog();
int logCount(const std::string& text);

// The strings of a Java String[] (the local reference is deleted).
std::vector<std::string> strings(JNIEnv* env, jobjectArray array);
// The host's calls recorded since the last take: "showInstl(I)V 1 on main".
std::vector<std::string> takeCalls();
// A static method of the probe: ()I, ()V.
int probeInt(const char* name);
void probeVoid(const char* name);

// SDL_main on a Java thread named "SDLThread", as SDL's activity starts it.
void startGame(const std::vector<std::string>& args);
// Waits for SDL_main to return (at most millis; 0: only looks): its result, or -1.
int joinGame(long millis);

// Runs fn on the game's thread at its next frame and waits for its result.
template <class Fn>
auto onGameThread(Fn fn, std::chrono::seconds patience = std::chrono::seconds(60)) {
    using Result = decltype(fn());
    auto done = std::make_shared<std::promise<Result>>();
    std::future<Result> result = done->get_future();
    eng::Director::getInstance().runOnMainLoop([done, fn] { done->set_value(fn()); });
    if (result.wait_for(patience) != std::future_status::ready) {
        ADD_FAILURE() << "the game's thread ran no frame";
        return Result{};
    }
    return result.get();
}

}  // namespace host_test
