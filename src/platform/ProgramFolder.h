#pragma once
// Where the player's own files live (settings, NG word file, skin folder).

#include <string>

// Folder of the running executable (from /proc/self/exe), without a trailing slash.
std::string ExecutableFolder();

// $XDG_CONFIG_HOME/telvo, or ~/.config/telvo; not created here.
std::string UserConfigFolder();

#include <vector>

// The installed share/telvo folder when the executable sits in an installed layout
// (<prefix>/bin beside <prefix>/share/telvo), else empty: a build tree or a portable copy.
std::string InstalledDataFolder();

// For an installed program, the user's config folder, whoever runs it (root included: nothing
// is ever written beside an installed executable). Otherwise the executable's folder when it
// already holds the player's files or is writable (a portable copy or a build tree), else the
// user's config folder. The user's config folder is created on demand.
std::string ProgramFolder();

// The skin folders, default first: the executable's "skin" or else the installed
// share/telvo/skin, then "skin" in the program folder when that is another folder. A picture in
// a later folder replaces the one of the same name from an earlier one.
std::vector<std::string> SkinFolders();
