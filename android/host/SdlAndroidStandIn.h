// Stands in, on the desktop, for the functions of SDL's Android port that the edge's
// phone branch calls (PURR_PHONE), so that the JVM test runs that branch here: SDL
// declares them only in its Android build (SDL_system.h, under __ANDROID__). Same
// signatures as SDL's; the setter is the stand-in's own, for the test.
#pragma once

extern "C" {

// The app's private files folder (Context.getFilesDir() on a phone), or NULL with
// SDL_GetError saying why.
const char* SDL_AndroidGetInternalStoragePath(void);

// What SDL_AndroidGetInternalStoragePath answers from now on; NULL: no folder (as when
// the activity gives none). A copy is kept.
void purr_standin_setInternalStoragePath(const char* path);

}
