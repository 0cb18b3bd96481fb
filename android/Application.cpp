#include "android/Application.h"

#if __has_include("game/app/AppDelegate.h")
#include "game/app/AppDelegate.h"
#define PURR_HAVE_APP_DELEGATE 1
#endif

namespace android_host {

void createApplication() {
#ifdef PURR_HAVE_APP_DELEGATE
    AppDelegate::create();
#endif
}

}  // namespace android_host
