// The native entry point: the JVM calls JNI_OnLoad when the host activity loads the
// library. It writes its one line, installs the JNI host bridge and creates the
// application object. The game itself starts later, in SDL_main (SdlMain.cpp).
#include <jni.h>

#include "engine/base/Log.h"

#include "android/Application.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    ENG_LOGD("main", "JNI_OnLoad");   // on a phone the engine's log is the platform log
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;

    android_host::installHostBridge(vm, env);
    android_host::createApplication();
    return JNI_VERSION_1_6;
}
