#pragma once
// Where the player's own files live (settings, NG word file, skin folder).

#include <string>

// Folder of the running executable (from /proc/self/exe), without a trailing slash.
std::string ExecutableFolder();

// $XDG_CONFIG_HOME/telvo, or ~/.config/telvo; not created here.
std::string UserConfigFolder();

// The executable's folder when it already holds the player's files or is writable (a portable
// install); otherwise the user's config folder, which is created on demand.
std::string ProgramFolder();

// Folder of the default skin: "skin" in the program folder when present, else the executable's
// "skin", else the installed share/telvo/skin.
std::string SkinFolder();
