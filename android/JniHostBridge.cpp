/*
 * Calls static void methods of a Java class from native code, on whichever thread asks. Both call
 * paths take the same steps: get this thread's JNIEnv, get the cached class, look the method up,
 * invoke it, then clear what it threw. A failure along the way ends the call without telling the
 * caller. The class reference is shared between threads under a mutex, while attachment is tracked
 * per thread.
 */
#include "android/JniHostBridge.h"

#include <utility>

#include "engine/base/Log.h"

namespace {

constexpr const char* kTag = "host";
constexpr jint kVersion = JNI_VERSION_1_6;

// Detaches, when its thread ends, a thread that threadEnv() attached.
struct Attachment {
    // Stays null on a thread the JVM already knew, so that such a thread is not detached here.
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Attachment attachment;

// The text of a throwable (its toString()), or "" if that can't be had.
std::string describe(JNIEnv* env, jthrowable thrown) {
    std::string text;
    jclass objectClass = env->FindClass("java/lang/Object");
    jmethodID toString = objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
    jstring s = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    // A toString() that throws leaves an exception pending, which must be cleared before the JNI
    // calls below.
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (s) {
        if (const char* chars = env->GetStringUTFChars(s, nullptr)) {
            text = chars;
            env->ReleaseStringUTFChars(s, chars);
        }
        // A natively attached thread has no Java frame to return to, so undeleted local references
        // would pile up until it detaches.
        env->DeleteLocalRef(s);
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (objectClass) env->DeleteLocalRef(objectClass);
    return text;
}

}  // namespace

JniHostBridge::JniHostBridge(JavaVM* vm, std::string className) : vm_(vm), className_(std::move(className)) {}

JNIEnv* JniHostBridge::threadEnv() {
    JNIEnv* env = nullptr;
    jint rc = vm_->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    if (rc == JNI_OK) return env;
    if (rc == JNI_EDETACHED) {
        JavaVMAttachArgs args{kVersion, const_cast<char*>("purrdash"), nullptr};
#ifdef __ANDROID__
        rc = vm_->AttachCurrentThread(&env, &args);
#else
        rc = vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
        if (rc == JNI_OK) {
            attachment.vm = vm_;
            return env;
        }
    }
    ENG_LOGE(kTag, "this thread can't reach the JVM (JNI error %d); the host call is skipped", static_cast<int>(rc));
    return nullptr;
}

bool JniHostBridge::bindClass(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cls_) return true;
    jclass local = env->FindClass(className_.c_str());
    if (!local) {
        env->ExceptionClear();   // the NoClassDefFoundError
        if (!missingLogged_) {
            missingLogged_ = true;
            ENG_LOGE(kTag, "host class \"%s\" not found; host calls are skipped", className_.c_str());
        }
        return false;
    }
    // A local reference holds only on this thread and until its native call returns; later calls
    // from other threads need the global one.
    cls_ = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return cls_ != nullptr;
}

jclass JniHostBridge::hostClass(JNIEnv* env) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cls_) return cls_;
    }
    // The lock is released before this line because bindClass() takes the same non-recursive
    // mutex. Reading cls_ without it relies on cls_ never changing once set.
    return bindClass(env) ? cls_ : nullptr;
}

void JniHostBridge::clearThrown(JNIEnv* env, const std::string& method, const char* signature) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return;
    // Must come before describe(), whose JNI calls are not allowed while an exception is pending.
    env->ExceptionClear();
    std::string what = describe(env, thrown);
    env->DeleteLocalRef(thrown);
    ENG_LOGW(kTag, "host method %s%s threw %s; ignored", method.c_str(), signature,
             what.empty() ? "an exception" : what.c_str());
}

void JniHostBridge::call(const std::string& method) {
    JNIEnv* env = threadEnv();
    jclass cls = env ? hostClass(env) : nullptr;
    if (!cls) return;
    // The signature must match exactly: a host method that takes an int, or is not static, counts
    // as lacking here.
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), "()V");
    if (!id) {
        env->ExceptionClear();   // the host lacks it: skipped
        return;
    }
    env->CallStaticVoidMethod(cls, id);
    clearThrown(env, method, "()V");
}

void JniHostBridge::callInt(const std::string& method, int value) {
    JNIEnv* env = threadEnv();
    jclass cls = env ? hostClass(env) : nullptr;
    if (!cls) return;
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), "(I)V");
    if (!id) {
        env->ExceptionClear();
        return;
    }
    env->CallStaticVoidMethod(cls, id, static_cast<jint>(value));
    clearThrown(env, method, "(I)V");
}
