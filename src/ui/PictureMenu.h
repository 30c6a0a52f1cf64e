#pragma once
// The menu a right click on the picture opens: Open…, Open recent ▸, Size ▸, Comments ▸, Stay on
// top, Keyboard keys…, About. It only shows the state it is given and sends the ids below as
// menu commands to the window it pops up on. GUI thread.

#include <wx/menu.h>

#include <memory>
#include <string>
#include <vector>

enum : int {
    ID_MENU_OPEN = 1100,
    ID_MENU_RECENT_FIRST = 1101,  // .. + 9, newest first
    ID_MENU_RECENT_LAST = 1110,
    ID_MENU_SIZE_10 = 1111,
    ID_MENU_SIZE_15,
    ID_MENU_SIZE_20,
    ID_MENU_SIZE_FULL,
    ID_MENU_LIMIT_0,
    ID_MENU_LIMIT_100,
    ID_MENU_LIMIT_200,
    ID_MENU_SHADOW,
    ID_MENU_STAY_ON_TOP,
    ID_MENU_KEYS,
    ID_MENU_ABOUT,
};

struct PictureMenuState {
    std::vector<std::string> recentFiles;  // UTF-8 paths, newest first
    double sizeFactor = 1.0;               // negative: full screen
    int commentLimit = 100;
    bool shadow = true;
    bool stayOnTop = true;
};

std::unique_ptr<wxMenu> MakePictureMenu(const PictureMenuState& state);

// The open dialog's file types: the videos the player plays, then every file.
wxString OpenDialogWildcard();
