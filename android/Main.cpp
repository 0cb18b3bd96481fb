// The native entry point: the JVM calls JNI_OnLoad when the host activity loads the
// library. It writes its one line, installs the JNI host bridge and creates the
// application object.
#include <jni.h>

#ifdef __ANDROID__
#include <android/log.h>
#else
#include "engine/base/Log.h"
#endif

#include "android/Application.h"
#include "android/JniHostBridge.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
#ifdef __ANDROID__
    __android_log_write(ANDROID_LOG_DEBUG, "main", "JNI_OnLoad");
#else
    ENG_LOGD("main", "JNI_OnLoad");
#endif
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;

    // Lives as long as the process, like the JVM it talks to.
    static JniHostBridge* bridge = nullptr;
    if (!bridge) {
        bridge = new JniHostBridge(vm, PURR_HOST_CLASS);
        bridge->bindClass(env);
        HostBridge::set(bridge);
    }
    android_host::createApplication();
    return JNI_VERSION_1_6;
}
