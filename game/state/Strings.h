// Small text helpers shared by the game (settings keys, labels).
#pragma once

#include <string>

// The decimal text of an int: toString(-12) is "-12".
inline std::string toString(int value) { return std::to_string(value); }
