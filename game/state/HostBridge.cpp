#include "game/state/HostBridge.h"

#include <atomic>

namespace {

// The bridge before a platform installs one: every host method is missing.
class SilentHostBridge : public HostBridge {
public:
    void call(const std::string&) override {}
    void callInt(const std::string&, int) override {}
};

SilentHostBridge silentBridge;
std::atomic<HostBridge*> installed{nullptr};

}  // namespace

HostBridge& HostBridge::get() {
    HostBridge* bridge = installed.load(std::memory_order_acquire);
    return bridge ? *bridge : silentBridge;
}

void HostBridge::set(HostBridge* bridge) { installed.store(bridge, std::memory_order_release); }
