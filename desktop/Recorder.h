// Writes a session's input as a script (desktop/Script.h) that replays the run:
// touches as delivered to the game (a press and release in one frame at one place as
// "tap", else "down", "move", "up", "cancel"), the back key, and the host callbacks a
// script sent. The host's own answers are not written: a replay with the same host
// options makes them again, at the same frames. Each line is written as it happens,
// so a crash keeps what came before it, and none is kept in memory: a session of any
// length holds one pending press at most.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "desktop/Script.h"
#include "engine/base/Geometry.h"
#include "engine/input/Input.h"

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates the file and writes `header`, each of its lines as a comment; false and
    // `error` if it can't be written (a full disk, too).
    bool open(const std::string& path, const std::vector<std::string>& header, std::string* error);
    bool isOpen() const { return file_ != nullptr; }
    // A line could not be written (the disk filled up, say): one log line said so, and
    // nothing more is written; the recording ends where it failed.
    bool failed() const { return failed_; }

    void touch(unsigned long frame, eng::TouchPhase phase, int touchId, eng::Vec2 location);
    void key(unsigned long frame, eng::KeyCode code, bool pressed);   // the back key only
    void host(unsigned long frame, const std::string& callback, int value);
    // Writes what is held back and the closing comments; the file is complete.
    void close(const std::vector<std::string>& footer);

    unsigned long getLineCount() const { return lineCount_; }   // event lines written

private:
    void flushHeld();
    void write(const ScriptEvent& event);
    void comment(const std::string& text);

    bool written(bool ok);   // false, and the failure told once, when a write failed

    std::FILE* file_ = nullptr;
    std::string path_;
    std::optional<ScriptEvent> held_;   // a press waiting for a release in the same frame
    unsigned long lineCount_ = 0;
    bool failed_ = false;
};
