#include "android/Application.h"

#include "game/app/AppDelegate.h"

namespace android_host {

void createApplication() { AppDelegate::create(); }

}  // namespace android_host
