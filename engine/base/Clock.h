// The one wall clock of the game (day of year, random seeds). Everything that
// needs the date asks here, so tests and scripts can set it.
#pragma once

#include <ctime>

namespace eng::clock {

std::time_t now();                 // seconds since the epoch
int dayOfYear();                   // local calendar, 0..365
void setFixed(std::time_t t);      // frozen at t (tests)
void setStart(std::time_t t);      // starts at t and runs on with real time (command line)
void advance(double seconds);      // moves the clock on, whichever mode (tests: "next day")
void useSystem();                  // back to the real clock
bool isSystem();                   // true unless fixed or started
// Parses "YYYY-MM-DD HH:MM:SS" as local time; false if malformed or not a real date.
bool parse(const char* text, std::time_t* out);

}  // namespace eng::clock
