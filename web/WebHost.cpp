/*
 * Passes the game's host calls from C++ to the page's Module.purrHost, which must exist before a
 * WebHost is built. The constructor configures it, then calls and ticks go straight through; no
 * state is kept here.
 */
#include "web/WebHost.h"

#include <emscripten.h>

#include "engine/scene/Director.h"

// The page's host object is Module.purrHost (web/host.js).
EM_JS(void, purr_js_host_configure,
      (int hostSwitch, int selfSwitch, double delaySeconds, int silent, int answer, int ad2Revive, int reward,
       int askBeforeExit),
      {
          Module.purrHost.configure({
              hostSwitch : hostSwitch,
              selfSwitch : selfSwitch,
              switchDelaySeconds : delaySeconds,
              silent : !!silent,
              answer : [ "tap", "auto", "none" ][answer],
              ad2 : ad2Revive ? "revive" : "close",
              reward : reward,
              askBeforeExit : !!askBeforeExit
          });
      });
// hasValue keeps a real zero apart from no argument: callInt with 0 hands JavaScript 0, call hands
// it undefined.
EM_JS(void, purr_js_host_call, (const char* method, int hasValue, int value),
      { Module.purrHost.call(UTF8ToString(method), hasValue ? value : undefined); });
EM_JS(void, purr_js_host_tick, (double frame, double frameSeconds), { Module.purrHost.tick(frame, frameSeconds); });

WebHost::WebHost(const HostConfig& config) {
    // The answer crosses as its enum number and indexes "tap", "auto", "none" in the script above,
    // so HostAnswer's order must match that list.
    purr_js_host_configure(config.hostSwitch, config.selfSwitch, config.switchDelaySeconds, config.silent ? 1 : 0,
                           static_cast<int>(config.answer), config.ad2 == Ad2Answer::Revive ? 1 : 0, config.reward,
                           config.askBeforeExit ? 1 : 0);
}

void WebHost::call(const std::string& method) { purr_js_host_call(method.c_str(), 0, 0); }

void WebHost::callInt(const std::string& method, int value) { purr_js_host_call(method.c_str(), 1, value); }

void WebHost::tick(unsigned long frame) {
    purr_js_host_tick(static_cast<double>(frame), eng::Director::getInstance().getAnimationInterval());
}
