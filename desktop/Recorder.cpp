#include "desktop/Recorder.h"

#include <cerrno>

#include "desktop/Messages.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

Recorder::~Recorder() {
    if (file_) close({});
}

bool Recorder::open(const std::string& path, const std::vector<std::string>& header, std::string* error) {
    if (file_) close({});
    failed_ = false;
    path_ = path;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        *error = "--record '" + shown(path, 200) + "' can't be written: " + errnoText(errno);
        return false;
    }
    for (const std::string& line : header) {
        if (std::fprintf(file_, "#%s%s\n", line.empty() ? "" : " ", line.c_str()) < 0) break;
    }
    if (std::fflush(file_) != 0) {
        *error = "--record '" + shown(path, 200) + "' can't be written: " + errnoText(errno);
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

bool Recorder::written(bool ok) {
    if (ok || failed_) return ok;
    failed_ = true;
    ENG_LOGE("record", "the recording '%s' could not be written (%s): it holds nothing from frame %lu on",
             shown(path_, 200).c_str(), errnoText(errno).c_str(), eng::Director::getInstance().getFrameCount());
    return false;
}

void Recorder::comment(const std::string& text) {
    if (!file_ || failed_) return;
    written(std::fprintf(file_, "#%s%s\n", text.empty() ? "" : " ", text.c_str()) >= 0 && std::fflush(file_) == 0);
}

void Recorder::write(const ScriptEvent& event) {
    if (!file_ || failed_) return;
    const std::string line = formatScriptEvent(event);
    ++lineCount_;
    written(std::fprintf(file_, "%s\n", line.c_str()) >= 0 && std::fflush(file_) == 0);
}

void Recorder::flushHeld() {
    if (!held_) return;
    ScriptEvent e = *held_;
    held_.reset();
    write(e);
}

void Recorder::touch(unsigned long frame, eng::TouchPhase phase, int touchId, eng::Vec2 at) {
    if (phase == eng::TouchPhase::Ended && held_ && held_->verb == ScriptVerb::Down && held_->frame == frame &&
        held_->touchId == touchId && held_->x == at.x && held_->y == at.y) {
        held_->verb = ScriptVerb::Tap;   // pressed and released in one frame at one place
        flushHeld();
        return;
    }
    flushHeld();
    ScriptEvent e;
    e.frame = frame;
    e.x = at.x;
    e.y = at.y;
    e.touchId = touchId;
    switch (phase) {
        case eng::TouchPhase::Began: e.verb = ScriptVerb::Down; break;
        case eng::TouchPhase::Moved: e.verb = ScriptVerb::Move; break;
        case eng::TouchPhase::Ended: e.verb = ScriptVerb::Up; break;
        case eng::TouchPhase::Cancelled: e.verb = ScriptVerb::Cancel; break;
    }
    if (e.verb == ScriptVerb::Down) {
        held_ = e;
    } else {
        write(e);
    }
}

void Recorder::key(unsigned long frame, eng::KeyCode code, bool pressed) {
    // The game reads only the back key; other keys would replay as nothing.
    if (code != eng::KeyCode::Back) return;
    if (!pressed && held_ && held_->verb == ScriptVerb::BackDown && held_->frame == frame) {
        held_->verb = ScriptVerb::Back;
        flushHeld();
        return;
    }
    flushHeld();
    ScriptEvent e;
    e.frame = frame;
    e.verb = pressed ? ScriptVerb::BackDown : ScriptVerb::BackUp;
    if (pressed) {
        held_ = e;
    } else {
        write(e);
    }
}

void Recorder::host(unsigned long frame, const std::string& callback, int value) {
    flushHeld();
    ScriptEvent e;
    e.frame = frame;
    e.verb = ScriptVerb::Host;
    e.text = callback;
    e.value = value;
    write(e);
}

void Recorder::close(const std::vector<std::string>& footer) {
    flushHeld();
    if (!file_) return;
    for (const std::string& line : footer) comment(line);
    written(std::fclose(file_) == 0);
    file_ = nullptr;
}
