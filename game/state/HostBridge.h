// The game's side of the host activity (on Android the Java activity that shows ads,
// fetches the remote switches and exits the application).
//
// Outgoing: the host's static void methods, called by name and JNI signature
// ("()V", or "(I)V" with one int). A host that lacks a method skips the call silently.
// Incoming: the native callbacks in HostCallbacks.h.
#pragma once

#include <string>

class HostBridge {
public:
    virtual ~HostBridge() = default;
    // Calls a "()V" method.
    virtual void call(const std::string& method) = 0;
    // Calls an "(I)V" method with one int.
    virtual void callInt(const std::string& method, int value) = 0;

    // The bridge in use; a bridge that does nothing until the platform installs one.
    static HostBridge& get();
    static void set(HostBridge* bridge);   // not owned; nullptr: the silent bridge
};
