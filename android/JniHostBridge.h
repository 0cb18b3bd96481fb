// The host bridge on JNI: the host activity's static void methods, called by name
// and signature on the host class.
//
// - A method that the class lacks is skipped silently (the pending
//   NoSuchMethodError is cleared); an exception thrown by the host's method is
//   cleared and logged in one line.
// - Any thread may call: one that the JVM does not know is attached for the call
//   and stays attached until it ends (then it is detached), as JNI requires.
// - The class is looked up once, while the library is loaded (JNI_OnLoad runs with
//   the class loader of the code that loaded it; a thread attached later would only
//   see the system class loader).
#pragma once

#include <jni.h>

#include <mutex>
#include <string>

#include "game/state/HostBridge.h"

class JniHostBridge : public HostBridge {
public:
    // className in JNI form, "org/purrdash/HostActivity".
    JniHostBridge(JavaVM* vm, std::string className);
    JniHostBridge(const JniHostBridge&) = delete;
    JniHostBridge& operator=(const JniHostBridge&) = delete;

    void call(const std::string& method) override;                // "()V"
    void callInt(const std::string& method, int value) override;  // "(I)V"

    // Finds the host class with env and keeps a global reference to it; false (one
    // log line) if it can't be found. Calls made before it succeeds try again.
    bool bindClass(JNIEnv* env);
    const std::string& getClassName() const { return className_; }

    // This thread's JNIEnv, attaching the thread if needed; nullptr (logged) if the
    // JVM refuses.
    JNIEnv* threadEnv();

private:
    jclass hostClass(JNIEnv* env);
    // Clears a pending exception thrown by `method`, logging what it was.
    void clearThrown(JNIEnv* env, const std::string& method, const char* signature);

    JavaVM* vm_;
    std::string className_;
    std::mutex mutex_;             // guards cls_ and missingLogged_
    jclass cls_ = nullptr;         // a global reference
    bool missingLogged_ = false;
};
