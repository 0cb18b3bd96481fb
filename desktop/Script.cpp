#include "desktop/Script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "desktop/DesktopHost.h"
#include "desktop/Messages.h"
#include "desktop/Numbers.h"

namespace {

// Frames beyond this are refused as typing slips: it is more than 190 days at 60 fps.
constexpr unsigned long kMaxFrame = 1000000000UL;
// A script's refused lines said one by one; the rest are counted in one more line.
constexpr std::size_t kRefusalsSaid = 10;

std::vector<std::string> tokens(const std::string& line) {
    // A '#' at the start or after a blank starts a comment. A blank is whatever ends a
    // word below (a vertical tab or a form feed too): a word never starts with '#', so
    // every word reads back the same when written after a space.
    std::string text = line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])))) {
            text.resize(i);
            break;
        }
    }
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

bool readFloat(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

const char* verbName(ScriptVerb verb) {
    switch (verb) {
        case ScriptVerb::Tap: return "tap";
        case ScriptVerb::Down: return "down";
        case ScriptVerb::Move: return "move";
        case ScriptVerb::Up: return "up";
        case ScriptVerb::Cancel: return "cancel";
        case ScriptVerb::Click: return "click";
        case ScriptVerb::Back:
        case ScriptVerb::BackDown:
        case ScriptVerb::BackUp: return "back";
        case ScriptVerb::Host: return "host";
        case ScriptVerb::Screenshot: return "screenshot";
        case ScriptVerb::Dump: return "dump";
    }
    return "?";
}

// Reads the verb and its arguments of one line; "" or what is wrong.
std::string parseEvent(const std::vector<std::string>& t, ScriptEvent* e) {
    const std::string& verb = t[1];
    const std::size_t args = t.size() - 2;
    auto extra = [&](std::size_t allowed) {
        return "unexpected '" + shown(t[2 + allowed]) + "' after " + verb + (allowed ? " and its arguments" : "");
    };
    static const struct {
        const char* name;
        ScriptVerb verb;
    } kTouches[] = {{"tap", ScriptVerb::Tap},
                    {"down", ScriptVerb::Down},
                    {"move", ScriptVerb::Move},
                    {"up", ScriptVerb::Up},
                    {"cancel", ScriptVerb::Cancel}};
    for (const auto& touch : kTouches) {
        if (verb != touch.name) continue;
        e->verb = touch.verb;
        if (args < 2 || !readFloat(t[2], &e->x) || !readFloat(t[3], &e->y)) {
            return verb + " needs X Y, two numbers in design units";
        }
        if (args >= 3 && (!readInt(t[4], &e->touchId) || e->touchId < 0)) {
            const std::string range = t[4][0] == '-' ? "" : intRangeProblem(t[4]);
            return verb + ": touch id '" + shown(t[4]) + "' is " + (range.empty() ? "not a non-negative whole number" : range);
        }
        if (args > 3) return extra(3);
        return "";
    }
    if (verb == "click") {
        e->verb = ScriptVerb::Click;
        if (args < 1) return "click needs a widget NAME";
        if (args > 1) return extra(1);
        e->text = t[2];
        return "";
    }
    if (verb == "back") {
        e->verb = ScriptVerb::Back;
        if (args >= 1) {
            if (t[2] == "down") {
                e->verb = ScriptVerb::BackDown;
            } else if (t[2] == "up") {
                e->verb = ScriptVerb::BackUp;
            } else {
                return "back takes nothing, 'down' or 'up', not '" + shown(t[2]) + "'";
            }
        }
        if (args > 1) return extra(1);
        return "";
    }
    if (verb == "host") {
        e->verb = ScriptVerb::Host;
        if (args < 1) return "host needs a CALLBACK: " + HostCallbackNames::list();
        e->text = t[2];
        bool takesInt = false;
        if (!HostCallbackNames::find(e->text, &takesInt)) {
            return "unknown host callback '" + shown(e->text) + "' (" + HostCallbackNames::list() + ")";
        }
        if (takesInt) {
            if (args < 2) return "host " + e->text + " needs a whole number N";
            if (!readInt(t[3], &e->value)) {
                const std::string range = intRangeProblem(t[3]);
                return "host " + e->text + ": '" + shown(t[3]) + "' is " + (range.empty() ? "not a whole number" : range);
            }
            if (args > 2) return extra(2);
        } else if (args > 1) {
            return "host " + e->text + " takes no value, but got '" + shown(t[3]) + "'";
        }
        return "";
    }
    if (verb == "screenshot" || verb == "dump") {
        e->verb = verb == "dump" ? ScriptVerb::Dump : ScriptVerb::Screenshot;
        if (args < 1) return verb + " needs a FILE";
        if (args > 1) return extra(1);
        e->text = t[2];
        return "";
    }
    return "unknown verb '" + shown(verb) + "' (tap, down, move, up, cancel, click, back, host, screenshot, dump)";
}

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

}  // namespace

bool parseScript(const std::string& text, const std::string& name, std::vector<ScriptEvent>* events,
                 std::vector<std::string>* errors) {
    // An editor's UTF-8 byte-order mark is no part of the first line.
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    std::istringstream in(bom ? text.substr(3) : text);
    std::string line;
    int lineNo = 0;
    unsigned long lastFrame = 0;
    int lastLine = 0;
    bool ok = true;
    const std::string where = shown(name, 200);
    std::size_t refused = 0, unsaid = 0;
    int firstUnsaid = 0;
    auto refuse = [&](const std::string& what) {
        ok = false;
        if (++refused <= kRefusalsSaid) {
            errors->push_back(where + ":" + std::to_string(lineNo) + ": " + what);
        } else if (unsaid++ == 0) {
            firstUnsaid = lineNo;
        }
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> t = tokens(line);
        if (t.empty()) continue;
        ScriptEvent e;
        e.line = lineNo;
        if (!readCount(t[0], &e.frame) || e.frame > kMaxFrame) {
            const std::string range = rangeProblem(t[0], 0, kMaxFrame);
            if (!range.empty()) {
                refuse("frame " + shown(t[0]) + " is " + range);
            } else {
                refuse("'" + shown(t[0]) + "' is not a frame number (a whole number from 0 to " +
                       std::to_string(kMaxFrame) + "), as in \"240 tap 270 480\"");
            }
            continue;
        }
        if (t.size() < 2) {
            refuse("frame " + shown(t[0]) + " has no verb");
            continue;
        }
        const std::string what = parseEvent(t, &e);
        if (!what.empty()) {
            refuse(what);
            continue;
        }
        if (lastLine && e.frame < lastFrame) {
            refuse("frame " + std::to_string(e.frame) + " comes after frame " + std::to_string(lastFrame) +
                   " of line " + std::to_string(lastLine) + ": lines go in frame order");
            continue;
        }
        lastFrame = e.frame;
        lastLine = lineNo;
        events->push_back(std::move(e));
    }
    if (unsaid > 0) {
        errors->push_back(where + ": " + std::to_string(unsaid) + " more " + (unsaid == 1 ? "line is" : "lines are") +
                          " refused, from line " + std::to_string(firstUnsaid));
    }
    return ok;
}

bool loadScript(const std::string& path, std::vector<ScriptEvent>* events, std::vector<std::string>* errors) {
    const std::string where = shown(path, 200);
    auto cantRead = [&](int error) {
        errors->push_back(where + ": the script can't be read: " + errnoText(error));
        return false;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cantRead(errno);
    // A folder opens as a file that reads as nothing: an empty script that runs.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errors->push_back(where + ": is a folder, not a script");
        return false;
    }
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return cantRead(error);
        }
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return parseScript(text, path, events, errors);
}

std::string formatScriptEvent(const ScriptEvent& e) {
    std::string s = std::to_string(e.frame) + " " + verbName(e.verb);
    switch (e.verb) {
        case ScriptVerb::Tap:
        case ScriptVerb::Down:
        case ScriptVerb::Move:
        case ScriptVerb::Up:
        case ScriptVerb::Cancel:
            s += " " + number(e.x) + " " + number(e.y);
            if (e.touchId != 0) s += " " + std::to_string(e.touchId);
            break;
        case ScriptVerb::BackDown: s += " down"; break;
        case ScriptVerb::BackUp: s += " up"; break;
        case ScriptVerb::Host: {
            s += " " + e.text;
            bool takesInt = false;
            if (HostCallbackNames::find(e.text, &takesInt) && takesInt) s += " " + std::to_string(e.value);
            break;
        }
        case ScriptVerb::Back: break;
        case ScriptVerb::Click:
        case ScriptVerb::Screenshot:
        case ScriptVerb::Dump: s += " " + e.text; break;
    }
    return s;
}
