#include "engine/base/Clock.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace eng::clock {

namespace {

enum class Mode { System, Fixed, Started };

struct State {
    std::mutex mutex;
    Mode mode = Mode::System;
    std::time_t base = 0;                               // Fixed, Started: the set time
    std::chrono::steady_clock::time_point startedAt{};  // Started: when it was set
    double offsetSec = 0;                               // the sum of advance() calls
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::time_t now() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    double t = 0;
    switch (s.mode) {
        case Mode::System:
            t = static_cast<double>(std::time(nullptr));
            break;
        case Mode::Fixed:
            t = static_cast<double>(s.base);
            break;
        case Mode::Started: {
            // A steady clock, so that the set time runs on even if the system clock jumps.
            std::chrono::duration<double> ran = std::chrono::steady_clock::now() - s.startedAt;
            t = static_cast<double>(s.base) + ran.count();
            break;
        }
    }
    return static_cast<std::time_t>(std::floor(t + s.offsetSec));
}

int dayOfYear() {
    std::time_t t = now();
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_yday;
}

void setFixed(std::time_t t) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.mode = Mode::Fixed;
    s.base = t;
    s.offsetSec = 0;
}

void setStart(std::time_t t) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.mode = Mode::Started;
    s.base = t;
    s.startedAt = std::chrono::steady_clock::now();
    s.offsetSec = 0;
}

void advance(double seconds) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (std::isfinite(seconds)) s.offsetSec += seconds;
}

void useSystem() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.mode = Mode::System;
    s.offsetSec = 0;
}

bool isSystem() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.mode == Mode::System;
}

bool parse(const char* text, std::time_t* out) {
    if (!text || !out) return false;
    // Exactly "YYYY-MM-DD HH:MM:SS": digits where the pattern has 'd', the separators as given.
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (size_t i = 0; i < sizeof pattern - 1; ++i) {
        char c = text[i];
        if (pattern[i] == 'd' ? (c < '0' || c > '9') : c != pattern[i]) return false;
    }
    if (text[sizeof pattern - 1] != '\0') return false;
    auto num = [text](int at, int len) {
        int v = 0;
        for (int i = 0; i < len; ++i) v = v * 10 + (text[at + i] - '0');
        return v;
    };
    int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), sec = num(17, 2);
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || sec > 59) return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = sec;
    tm.tm_isdst = -1;
    // -1 is also the answer for the one second before the epoch: only a day of the week
    // left unset tells a failure.
    tm.tm_wday = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && tm.tm_wday == -1) return false;
    // mktime normalises "02-30" to March; a date that moved was not a real one.
    // (A time inside a daylight-saving gap moves by the gap; only the date is checked.)
    if (tm.tm_year != y - 1900 || tm.tm_mon != mo - 1 || tm.tm_mday != d) return false;
    *out = t;
    return true;
}

}  // namespace eng::clock
