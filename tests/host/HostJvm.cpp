/*
 * Starts the process's one JVM on demand and lets the tests reach Java through it. The helpers
 * that call the probe go through jvm(), so the first such call brings the JVM up, loads the host
 * class and binds runMain to the probe. From then on, static probe methods are looked up by name
 * and signature, and their results are turned into C++ values. Those helpers use the stored
 * JNIEnv, which is valid only on its own thread, so they must be called from there.
 */
#include "tests/host/HostJvm.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "tests/host/JvmStart.h"

#ifdef __SANITIZE_ADDRESS__
// The JVM handles its own SIGSEGV (implicit null checks, safepoints), and leaves
// memory of its own at exit.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libzip.so\n"; }
#endif

namespace host_test {

std::vector<std::string> logLines;
std::vector<std::string> loadLines;
// Starts as true, so a test expecting false passes only after jvm() has stored the value read
// after the load.
bool mainThreadAfterLoad = true;

void captureLog() {
    eng::setLogSink([](eng::LogLevel level, const std::string& tag, const std::string& message) {
        logLines.push_back(std::string(1, eng::logLevelLetter(level)) + " " + tag + ": " + message);
    });
}

// Counts the lines that contain text, not its occurrences: a line holding it twice adds one.
int logCount(const std::string& text) {
    return static_cast<int>(std::count_if(logLines.begin(), logLines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

namespace {

// HostProbe.runMain, as SDL's nativeRunMain: SDL_main with the arguments, on the
// calling (Java) thread.
jint JNICALL runMain(JNIEnv* env, jclass, jobjectArray args) {
    // The program name takes argv[0], so the Java arguments begin at 1: two of them give an argc
    // of 3.
    std::vector<std::string> texts{"purrdash"};
    for (jsize i = 0, n = env->GetArrayLength(args); i < n; ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(args, i));
        const char* chars = env->GetStringUTFChars(s, nullptr);
        texts.emplace_back(chars);
        env->ReleaseStringUTFChars(s, chars);
        env->DeleteLocalRef(s);
    }
    // Filled only once texts is complete, because a growing vector may move its strings and leave
    // these pointers dangling.
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    return SDL_main(static_cast<int>(texts.size()), argv.data());
}

}  // namespace

// The static's initializer runs once, so a failed start is kept as well and not tried again;
// callers see it as a null host.
Jvm& jvm() {
    static Jvm j = [] {
        Jvm made;
        if (!startJvm(PURR_HOST_JAR, PURR_ANDROID_LIBRARY, &made.vm, &made.env)) return made;
        // The sink has to be in place before FindClass, or the line logged by JNI_OnLoad would be
        // missed.
        captureLog();
        logLines.clear();
        jclass local = made.env->FindClass(PURR_HOST_CLASS);   // runs JNI_OnLoad
        // Copied now because the test fixture clears logLines before each test.
        loadLines = logLines;
        mainThreadAfterLoad = eng::Director::getInstance().isMainThread();
        if (!local) {
            made.env->ExceptionDescribe();
            made.env->ExceptionClear();
            return made;
        }
        // A local reference can't be kept for later calls, hence the global one.
        made.host = static_cast<jclass>(made.env->NewGlobalRef(local));
        made.env->DeleteLocalRef(local);
        jclass probe = made.env->FindClass(PURR_PROBE_CLASS);
        JNINativeMethod natives[] = {{const_cast<char*>("runMain"), const_cast<char*>("([Ljava/lang/String;)I"),
                                      reinterpret_cast<void*>(&runMain)}};
        if (!probe || made.env->RegisterNatives(probe, natives, 1) != JNI_OK) {
            made.env->ExceptionDescribe();
            made.env->ExceptionClear();
            // Nulled so that a check of host alone also covers a probe that failed.
            made.host = nullptr;
            return made;
        }
        made.probe = static_cast<jclass>(made.env->NewGlobalRef(probe));
        made.env->DeleteLocalRef(probe);
        return made;
    }();
    return j;
}

std::vector<std::string> strings(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> out;
    // Checked first, since a null array is then read as an empty list.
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

std::vector<std::string> takeCalls() {
    JNIEnv* env = jvm().env;
    jmethodID take = env->GetStaticMethodID(jvm().probe, "takeCalls", "()[Ljava/lang/String;");
    return strings(env, static_cast<jobjectArray>(env->CallStaticObjectMethod(jvm().probe, take)));
}

int probeInt(const char* name) {
    JNIEnv* env = jvm().env;
    jmethodID id = env->GetStaticMethodID(jvm().probe, name, "()I");
    // A method that isn't found yields -1 and leaves its exception pending, which fails the check
    // below.
    const jint value = id ? env->CallStaticIntMethod(jvm().probe, id) : -1;
    EXPECT_FALSE(env->ExceptionCheck()) << name;
    return value;
}

void probeVoid(const char* name) {
    JNIEnv* env = jvm().env;
    jmethodID id = env->GetStaticMethodID(jvm().probe, name, "()V");
    if (id) env->CallStaticVoidMethod(jvm().probe, id);
    EXPECT_FALSE(env->ExceptionCheck()) << name;
}

void startGame(const std::vector<std::string>& args) {
    JNIEnv* env = jvm().env;
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(args.size()), stringClass, nullptr);
    for (std::size_t i = 0; i < args.size(); ++i) {
        jstring s = env->NewStringUTF(args[i].c_str());
        env->SetObjectArrayElement(array, static_cast<jsize>(i), s);
        // The array holds its own reference to the string, so local ones don't pile up.
        env->DeleteLocalRef(s);
    }
    jmethodID start = env->GetStaticMethodID(jvm().probe, "startGame", "([Ljava/lang/String;)V");
    env->CallStaticVoidMethod(jvm().probe, start, array);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(array);
    env->DeleteLocalRef(stringClass);
}

int joinGame(long millis) {
    JNIEnv* env = jvm().env;
    jmethodID join = env->GetStaticMethodID(jvm().probe, "joinGame", "(J)I");
    // The J parameter is 64 bits wide and passes through varargs, so the cast matters where long
    // is narrower.
    const jint code = env->CallStaticIntMethod(jvm().probe, join, static_cast<jlong>(millis));
    EXPECT_FALSE(env->ExceptionCheck());
    return code;
}

}  // namespace host_test
