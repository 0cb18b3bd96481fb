// The one way the host tests and the chaos driver start their JVM: the host jar on the
// class path, the library under test named for the host class to load, the JVM's own
// signal handlers left to the process (-Xrs) and every JNI call checked (-Xcheck:jni).
// One JVM per process: a second JNI_CreateJavaVM fails.
#pragma once

#include <jni.h>

#include <string>

namespace host_test {

inline bool startJvm(const std::string& jar, const std::string& library, JavaVM** vm, JNIEnv** env) {
    const std::string classPath = "-Djava.class.path=" + jar;
    const std::string libraryProperty = "-Dpurrdash.library=" + library;
    JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                              {const_cast<char*>(libraryProperty.c_str()), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr},
                              {const_cast<char*>("-Xcheck:jni"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    return JNI_CreateJavaVM(vm, reinterpret_cast<void**>(env), &args) == JNI_OK;
}

}  // namespace host_test
