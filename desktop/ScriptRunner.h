// Plays a script's events at their frames: touches and keys are queued for the frame
// about to be stepped, host callbacks are sent at once, screenshots and dumps are
// written from the state the last frame left.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "desktop/Script.h"

namespace eng {
class Platform;
}

// The failed lines told one by one; those after them are counted (getFailures).
constexpr std::size_t kScriptFailuresSaid = 10;

class ScriptRunner {
public:
    // `platform` takes the screenshots (nullptr: screenshot lines fail).
    ScriptRunner(std::vector<ScriptEvent> events, eng::Platform* platform);

    // Runs every event of `frame` (and any earlier one not run yet), in line order;
    // call it just before that frame is stepped.
    void runFrame(unsigned long frame);

    // Called with each host event as it is sent (the recorder).
    void setHostObserver(std::function<void(unsigned long frame, const std::string& callback, int value)> fn) {
        onHost_ = std::move(fn);
    }

    std::size_t getFailures() const { return failures_; }    // clicks that found nothing, files not written
    std::size_t getRemaining() const { return events_.size() - next_; }

private:
    void run(const ScriptEvent& e, unsigned long frame);
    void fail(const ScriptEvent& e, const std::string& what);

    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    eng::Platform* platform_;
    std::function<void(unsigned long, const std::string&, int)> onHost_;
    std::size_t failures_ = 0;
};
