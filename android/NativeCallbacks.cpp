/*
 * Receives the Java host's native calls and passes each, with its int if it has one, to the
 * HostCallbacks function of the same name. The exported names are built from a build-time prefix,
 * and a table pairs the same functions with their Java names and signatures.
 */
#include "android/NativeCallbacks.h"

#include <jni.h>

#include "game/state/HostCallbacks.h"

// Java_<mangled class>_<method>: PURR_JNI_PREFIX is "Java_<mangled class>_".
#define PURR_JNI_CAT2(a, b) a##b
// The extra level lets PURR_JNI_PREFIX expand before ## joins the names; pasting directly would
// give PURR_JNI_PREFIXreward for reward.
#define PURR_JNI_CAT(a, b) PURR_JNI_CAT2(a, b)
#define PURR_JNI(method) PURR_JNI_CAT(PURR_JNI_PREFIX, method)

// The second argument is the class for a static native method and the activity for
// an instance one; neither is used.
extern "C" {

JNIEXPORT void JNICALL PURR_JNI(getSwitch)(JNIEnv*, jobject, jint value) { HostCallbacks::getSwitch(value); }
JNIEXPORT void JNICALL PURR_JNI(getSelfSwitch)(JNIEnv*, jobject, jint value) { HostCallbacks::getSelfSwitch(value); }
JNIEXPORT void JNICALL PURR_JNI(reward)(JNIEnv*, jobject, jint coins) { HostCallbacks::reward(coins); }
JNIEXPORT void JNICALL PURR_JNI(isAllowShowInstl)(JNIEnv*, jobject, jint value) {
    HostCallbacks::isAllowShowInstl(value);
}
JNIEXPORT void JNICALL PURR_JNI(callCloseAd1)(JNIEnv*, jobject, jint value) { HostCallbacks::callCloseAd1(value); }
JNIEXPORT void JNICALL PURR_JNI(callCloseAd2)(JNIEnv*, jobject) { HostCallbacks::callCloseAd2(); }
JNIEXPORT void JNICALL PURR_JNI(setPlay)(JNIEnv*, jobject) { HostCallbacks::setPlay(); }
JNIEXPORT void JNICALL PURR_JNI(revive)(JNIEnv*, jobject) { HostCallbacks::revive(); }
JNIEXPORT void JNICALL PURR_JNI(callExit)(JNIEnv*, jobject) { HostCallbacks::callExit(); }

}  // extern "C"

namespace android_host {

namespace {

template <class F>
void* address(F* f) {
    return reinterpret_cast<void*>(f);
}

// Each signature must agree with its function's parameters after the JNIEnv and jobject: one jint
// is "(I)V", none is "()V". The void* drops the type, so the compiler can't check this.
const NativeCallback kCallbacks[] = {
    {"getSwitch", "(I)V", address(&PURR_JNI(getSwitch))},
    {"getSelfSwitch", "(I)V", address(&PURR_JNI(getSelfSwitch))},
    {"reward", "(I)V", address(&PURR_JNI(reward))},
    {"isAllowShowInstl", "(I)V", address(&PURR_JNI(isAllowShowInstl))},
    {"callCloseAd1", "(I)V", address(&PURR_JNI(callCloseAd1))},
    {"callCloseAd2", "()V", address(&PURR_JNI(callCloseAd2))},
    {"setPlay", "()V", address(&PURR_JNI(setPlay))},
    {"revive", "()V", address(&PURR_JNI(revive))},
    {"callExit", "()V", address(&PURR_JNI(callExit))},
};

}  // namespace

// count must not be null, as it is written unconditionally. The table is static, so the caller
// does not free it.
const NativeCallback* nativeCallbacks(std::size_t* count) {
    *count = sizeof kCallbacks / sizeof kCallbacks[0];
    return kCallbacks;
}

}  // namespace android_host
