// Whether a window's GL could only be a software rasteriser, told without loading the GL
// driver (Mesa's software GL alone maps some 56 MB of LLVM code into the process).
//
// On X11, direct hardware GL goes through the X server's DRI3 or DRI2 extension: a
// server that offers neither (Xvfb, a bare X server without a GPU driver) gives GL only
// through Mesa's software rasterisers (llvmpipe, softpipe). Mesa's own switch
// LIBGL_ALWAYS_SOFTWARE says the same wherever it is set. Anything else (a display with
// DRI, Wayland, a phone) counts as hardware.
#pragma once

#include <SDL.h>

#include <string>

namespace eng {

// True, with the reason in `why` ("the X server offers neither DRI3 nor DRI2"), when
// the GL that `window` would get is software.
bool glIsSoftwareOnly(SDL_Window* window, std::string* why);

}  // namespace eng
