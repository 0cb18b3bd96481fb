// How the desktop's messages show what they were given: a script's words, a command
// line's values and the reasons of the system. A message is one line a person reads
// in a terminal, so a word from outside is shown byte-safe and cut to a glance.
#pragma once

#include <string>
#include <string_view>

// `text` as it may be printed: printable ASCII as it is, a backslash as "\\", every
// other byte (control bytes, escape sequences, bytes beyond ASCII) as "\xNN"; beyond
// `keep` bytes it is cut, with its length said: "AAAA... (10485760 bytes)".
std::string shown(std::string_view text, std::size_t keep = 48);

// The system's reason for an errno value in the words of a message: "no space left on
// device", "permission denied".
std::string errnoText(int error);
