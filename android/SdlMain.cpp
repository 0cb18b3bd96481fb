// The entry point SDL calls: on Android SDLActivity starts a thread ("SDLThread") that
// calls SDL_main of the library it names; the game runs there until it ends.
#include <SDL.h>

#include "android/Application.h"

extern "C" __attribute__((visibility("default"))) int SDL_main(int argc, char* argv[]) {
    const int status = android_host::runGame(argc, argv);
    // SDL keeps per-thread state (its last error) and frees it only for the threads it
    // made itself: this one is the activity's.
    SDL_TLSCleanup();
    return status;
}
