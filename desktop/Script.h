// Scripts of timed input and host events, one event per line:
//
//   FRAME VERB ARGS
//
// FRAME is a non-negative whole number, the frames since start: the event happens
// just before that frame is stepped, so a screenshot or dump at FRAME shows the state
// after FRAME frames. Lines go in non-decreasing frame order. '#' starts a comment
// (at the start of a line or after a blank); blank lines are skipped. Verbs:
//
//   tap X Y [ID]          a touch pressed and released in one frame (design units)
//   down X Y [ID]         a touch pressed (ID: the touch, 0 the mouse, by default)
//   move X Y [ID]         ... moved
//   up X Y [ID]           ... released
//   cancel X Y [ID]       ... cancelled by the system
//   click NAME            a tap on the centre of the topmost visible widget NAME
//   back [down|up]        the back key pressed and released (or only one of the two)
//   host CALLBACK [N]     a host callback: "host revive", "host callCloseAd1 1"
//   screenshot FILE       the last drawn frame as PNG
//   dump FILE             the scene tree as JSON
#pragma once

#include <string>
#include <vector>

enum class ScriptVerb { Tap, Down, Move, Up, Cancel, Click, Back, BackDown, BackUp, Host, Screenshot, Dump };

struct ScriptEvent {
    unsigned long frame = 0;
    ScriptVerb verb = ScriptVerb::Tap;
    float x = 0, y = 0;       // touches: design units
    int touchId = 0;          // touches
    std::string text;         // click: widget name; host: callback; screenshot, dump: file
    int value = 0;            // host: the int of a callback that takes one
    int line = 0;             // 1-based line in the script file
};

// Reads a whole script. False if any line is refused; `errors` then holds one
// message per refused line, "NAME:LINE: what is wrong", for the first ten of them,
// and one that counts the rest ("NAME: 999990 more lines are refused, from line 11").
// A script's words are shown byte-safe and cut to 48 bytes (desktop/Messages.h).
bool parseScript(const std::string& text, const std::string& name, std::vector<ScriptEvent>* events,
                 std::vector<std::string>* errors);
// The same for a file; a file that can't be read is one error with the reason ("the
// script can't be read: permission denied").
bool loadScript(const std::string& path, std::vector<ScriptEvent>* events, std::vector<std::string>* errors);

// The event as a script line ("240 tap 270 300", "900 host reward 50"); floats are
// written so that they read back to the same value.
std::string formatScriptEvent(const ScriptEvent& event);
