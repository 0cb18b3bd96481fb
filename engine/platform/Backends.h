// The backends behind createPlatform (engine/platform/Platform.h); nothing else calls these.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/Platform.h"

namespace eng {

// An offscreen RGBA surface of options.width x options.height; nullptr and one log line on failure.
std::unique_ptr<Platform> createHeadlessPlatform(const PlatformOptions& options);
// A window; nullptr and `whyNot` if there is no display (no log line: the caller says it).
std::unique_ptr<Platform> createWindowPlatform(const PlatformOptions& options, std::string* whyNot);

}  // namespace eng
