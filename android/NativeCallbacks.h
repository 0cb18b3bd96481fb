// The native methods of the host activity, exported under the JNI names of the host
// class (Java_<class>_<method>, the class set by PURR_HOST_CLASS at build time).
// Each forwards to HostCallbacks, which runs it on the game's main loop.
#pragma once

#include <cstddef>

namespace android_host {

struct NativeCallback {
    const char* name;        // the Java method's name, "getSwitch"
    const char* signature;   // its JNI signature, "(I)V"
    void* function;          // the exported function
};

// The table, in the order of the host interface.
const NativeCallback* nativeCallbacks(std::size_t* count);

}  // namespace android_host
