// The host bridge of the page: the game's calls to the host's methods go to the
// page's host in JavaScript (web/host.js), which stands in for the Android activity as
// the desktop host does (the switches, placeholders for the ads, the videos, the tips
// and the quit question). Its callbacks come back through purr_web_host_callback
// (WebMain.cpp), on the page's one thread.
#pragma once

#include <string>

#include "desktop/DesktopHost.h"
#include "game/state/HostBridge.h"

class WebHost : public HostBridge {
public:
    // Hands the host its switches and answers (read from the page's query string by
    // the command line's reader, as the desktop host's are).
    explicit WebHost(const HostConfig& config);

    void call(const std::string& method) override;
    void callInt(const std::string& method, int value) override;

    // Before each frame is stepped, with the frame's number: the host's delayed answers.
    void tick(unsigned long frame);
};
