// What the game tells the engine about itself at launch: its name (the window's title)
// and its folder under the user's data folder. The engine names no game; each edge
// passes these on (desktop/Session, android/Application).
#pragma once

namespace AppInfo {

inline constexpr const char* kTitle = "Purrdash";
inline constexpr const char* kDataFolder = "purrdash";   // $XDG_DATA_HOME/purrdash, ~/.local/share/purrdash

}  // namespace AppInfo
