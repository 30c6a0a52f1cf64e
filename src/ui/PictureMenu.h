#pragma once
// The menu a right click on the picture opens: on a comment, Hide this user and Hide comments
// with this text first; then Open…, Open recent ▸, Size ▸, Comments ▸ (limit, shadow, NG
// matching, the NG lists window, display choices), Comment list, Stay on top, Keyboard keys…,
// About. It only shows the state it is given and sends the ids below as menu commands to the window
// it pops up on. GUI thread.

#include <wx/menu.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/CommentChoices.h"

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

// NG entries made from the picture, and how NG words compare.
enum : int {
    ID_MENU_NG_HIDE_USER = 1160,
    ID_MENU_NG_HIDE_TEXT,
    ID_MENU_NG_IGNORE_CASE_WIDTH,
    ID_MENU_NG_EDITOR,  // the NG lists window
};
// The comment list beside the picture, shown or hidden.
enum : int { ID_MENU_COMMENT_LIST = 1150 };

// The comment display choices of the Comments submenu.
enum : int {
    ID_MENU_MERGE_REPEATS = 1180,
    ID_MENU_SIZE_FOLLOWS_PICTURE,
    ID_MENU_COMMENT_CHOICES,  // the window with every choice
};

struct PictureMenuState {
    std::vector<std::string> recentFiles;  // UTF-8 paths, newest first
    double sizeFactor = 1.0;               // negative: full screen
    int commentLimit = 100;
    bool shadow = true;
    bool stayOnTop = true;
    // The right click was on a comment: the menu starts with "Hide this user" (enabled when the
    // comment has a user id) and "Hide comments with this text" (when it has a text).
    bool onComment = false;
    bool commentHasUser = false;
    bool commentHasText = false;
    bool ngIgnoreCaseAndWidth = false;
    bool commentList = false;  // the comment list is wanted beside the picture
    CommentChoices commentChoices;
};

std::unique_ptr<wxMenu> MakePictureMenu(const PictureMenuState& state);

// The open dialog's file types: the videos the player plays, then every file.
wxString OpenDialogWildcard();
