// Creation of the one application object, for the native entry point.
#pragma once

namespace android_host {

// Creates the application object (once per process; later calls do nothing).
void createApplication();

}  // namespace android_host
