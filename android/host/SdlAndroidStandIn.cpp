/*
 * Keeps one process-wide path, which the setter replaces or clears and the getter returns as a C
 * string, both under one mutex.
 */
#include "android/host/SdlAndroidStandIn.h"

#include <SDL.h>

#include <mutex>
#include <optional>
#include <string>

namespace {

std::mutex mutex;
// No value means no folder; an empty string still counts as a path, so the getter returns non-null
// for it.
std::optional<std::string> internalStorage;

}  // namespace

extern "C" const char* SDL_AndroidGetInternalStoragePath(void) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!internalStorage) {
        // phonePaths logs this text through SDL_GetError.
        SDL_SetError("no internal storage path (the stand-in was given none)");
        return nullptr;
    }
    return internalStorage->c_str();   // stays valid until the next set, as SDL's stays for the process
}

extern "C" void purr_standin_setInternalStoragePath(const char* path) {
    std::lock_guard<std::mutex> lock(mutex);
    if (path) {
        internalStorage = path;
    } else {
        internalStorage.reset();
    }
}
