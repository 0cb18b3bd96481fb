// The Android edge's own part of the launch: the application object, the JNI host
// bridge, and the game's run on the thread that SDL starts for SDL_main.
#pragma once

#include <jni.h>

namespace android_host {

// Creates the application object (once per process; later calls do nothing).
void createApplication();

// Installs the JNI host bridge on the host class (once per process; env is the
// loading thread's, whose class loader finds the host class).
void installHostBridge(JavaVM* vm, JNIEnv* env);

// Runs the game on this thread until the host's callExit (or SDL's quit): the asset
// root and the data folder a phone gives, the window platform, then the game's one
// launch path. A second run while one is going, or after one ended in the same
// process, is refused with one log line (the game launches once per process).
//
// The phone's branch (PURR_PHONE) takes the APK's assets and the app's internal storage
// from SDL. Built for a desktop JVM (the host test) without it, the game runs headless on
// the packaged assets of the build; argv may name "--assets DIR" and "--data-dir DIR".
int runGame(int argc, char** argv);

}  // namespace android_host
