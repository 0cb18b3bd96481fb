// The file streams on SDL's: SDL_RWFromFile opens a path on the desktop and an asset of
// the APK on Android (through the AssetManager).
#include <SDL_rwops.h>

#include "engine/platform/FileStream.h"

namespace eng {

FileStream::FileStream(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        error_ = SDL_GetError();
        return;
    }
    handle_ = rw;
}

FileStream::~FileStream() {
    if (handle_) SDL_RWclose(static_cast<SDL_RWops*>(handle_));
}

std::int64_t FileStream::size() const {
    return handle_ ? static_cast<std::int64_t>(SDL_RWsize(static_cast<SDL_RWops*>(handle_))) : -1;
}

std::size_t FileStream::read(void* into, std::size_t bytes) {
    return handle_ ? SDL_RWread(static_cast<SDL_RWops*>(handle_), into, 1, bytes) : 0;
}

bool FileStream::canOpen(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

}  // namespace eng
