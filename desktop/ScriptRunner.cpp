#include "desktop/ScriptRunner.h"

#include "desktop/DesktopHost.h"
#include "desktop/Messages.h"
#include "desktop/SceneDump.h"
#include "engine/base/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace {
constexpr const char* kTag = "script";
}

ScriptRunner::ScriptRunner(std::vector<ScriptEvent> events, eng::Platform* platform)
    : events_(std::move(events)), platform_(platform) {}

void ScriptRunner::runFrame(unsigned long frame) {
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        // Move on first: an event may end the run (host callExit) or come back here.
        const ScriptEvent e = events_[next_++];
        run(e, frame);
    }
}

void ScriptRunner::fail(const ScriptEvent& e, const std::string& what) {
    ++failures_;
    if (failures_ <= kScriptFailuresSaid) {
        ENG_LOGW(kTag, "line %d (frame %lu): %s", e.line, e.frame, what.c_str());
    } else if (failures_ == kScriptFailuresSaid + 1) {
        ENG_LOGW(kTag, "line %d (frame %lu) failed too; the failures after the first %zu are counted at the end",
                 e.line, e.frame, kScriptFailuresSaid);
    }
}

void ScriptRunner::run(const ScriptEvent& e, unsigned long frame) {
    eng::Director& director = eng::Director::getInstance();
    const eng::Vec2 at(e.x, e.y);
    switch (e.verb) {
        case ScriptVerb::Tap:
            director.queueTouch(eng::TouchPhase::Began, e.touchId, at);
            director.queueTouch(eng::TouchPhase::Ended, e.touchId, at);
            break;
        case ScriptVerb::Down: director.queueTouch(eng::TouchPhase::Began, e.touchId, at); break;
        case ScriptVerb::Move: director.queueTouch(eng::TouchPhase::Moved, e.touchId, at); break;
        case ScriptVerb::Up: director.queueTouch(eng::TouchPhase::Ended, e.touchId, at); break;
        case ScriptVerb::Cancel: director.queueTouch(eng::TouchPhase::Cancelled, e.touchId, at); break;
        case ScriptVerb::Click: {
            eng::Widget* widget = findTopmostWidget(director.getRunningScene(), e.text);
            if (!widget) {
                fail(e, "click: no visible widget named '" + shown(e.text) + "' on the screen");
                break;
            }
            const eng::Vec2 centre = worldCentre(widget);
            ENG_LOGI(kTag, "line %d (frame %lu): click %s: tap %.1f %.1f", e.line, frame, shown(e.text).c_str(),
                     centre.x, centre.y);
            director.queueTouch(eng::TouchPhase::Began, 0, centre);
            director.queueTouch(eng::TouchPhase::Ended, 0, centre);
            break;
        }
        case ScriptVerb::Back:
            director.queueKey(eng::KeyCode::Back, true);
            director.queueKey(eng::KeyCode::Back, false);
            break;
        case ScriptVerb::BackDown: director.queueKey(eng::KeyCode::Back, true); break;
        case ScriptVerb::BackUp: director.queueKey(eng::KeyCode::Back, false); break;
        case ScriptVerb::Host:
            ENG_LOGI(kTag, "line %d: %s", e.line, formatScriptEvent(e).c_str());
            if (onHost_) onHost_(frame, e.text, e.value);
            HostCallbackNames::invoke(e.text, e.value);
            break;
        case ScriptVerb::Screenshot:
            // The platform says why in its own line.
            if (!platform_ || !platform_->saveScreenshot(e.text)) {
                fail(e, "screenshot '" + shown(e.text, 200) + "' could not be written");
            }
            break;
        case ScriptVerb::Dump: {
            std::string why;
            if (!writeSceneDump(e.text, frame, &why)) fail(e, "dump '" + shown(e.text, 200) + "' could not be written: " + why);
            break;
        }
    }
}
