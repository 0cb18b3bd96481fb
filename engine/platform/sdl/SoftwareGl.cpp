/*
 * Checks the environment first, then asks the window's X server about its extensions; the first
 * sign of software rendering sets the reason and returns.
 */
#include "engine/platform/sdl/SoftwareGl.h"

#include <cstdlib>
#include <cstring>

#ifdef PURR_HAVE_X11
#include <SDL_syswm.h>
#endif

namespace eng {

bool glIsSoftwareOnly(SDL_Window* window, std::string* why) {
    // Mesa reads a value other than "0" or "false" as on
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // An empty value differs from both words, so without the `*forced` test it would count as on.
    if (forced && *forced && std::strcmp(forced, "0") != 0 && std::strcmp(forced, "false") != 0) {
        *why = "LIBGL_ALWAYS_SOFTWARE is set";
        return true;
    }
#if defined(PURR_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version and fails if it is not filled in first.
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
        int opcode = 0, event = 0, error = 0;
        const bool dri3 = XQueryExtension(info.info.x11.display, "DRI3", &opcode, &event, &error);
        const bool dri2 = XQueryExtension(info.info.x11.display, "DRI2", &opcode, &event, &error);
        if (!dri3 && !dri2) {
            *why = "the X server offers neither DRI3 nor DRI2";
            return true;
        }
    }
#else
    (void)window;
#endif
    // `why` is left untouched on this path.
    return false;
}

}  // namespace eng
