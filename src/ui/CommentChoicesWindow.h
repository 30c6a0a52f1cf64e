#pragma once
// The small window with every comment display choice: density (scrolling comments per second
// and which of the excess go, merging repeats, display time), the opacity of the comments and
// of their shadow, and their size (following the picture, size factor). Modeless; each change
// is handed on at once. GUI thread.

#include <wx/dialog.h>

#include <functional>

#include "platform/CommentChoices.h"

// Its controls' ids, which the tests go by.
enum : int {
    ID_CHOICES_PER_SECOND = 1170,  // spin control, 0 (all) .. 1000
    ID_CHOICES_DROP_RULE,          // choice: 0 oldest first, 1 at random
    ID_CHOICES_MERGE,              // check box
    ID_CHOICES_DURATION,           // spin control of seconds, 1.0 .. 10.0
    ID_CHOICES_OPACITY,            // slider, percent
    ID_CHOICES_SHADOW_OPACITY,     // slider, percent
    ID_CHOICES_FOLLOW_PICTURE,     // check box
    ID_CHOICES_SIZE,               // spin control, percent 50 .. 200
};

// Opens the window (named "commentChoicesWindow") over parent showing current(), or raises the
// one already open. After each change of a control, apply gets current() with the window's
// values in place of its own.
wxDialog* ShowCommentChoicesWindow(wxWindow* parent, std::function<CommentChoices()> current,
                                   std::function<void(const CommentChoices&)> apply);

// Has the window open over parent, if any, show choices (changed elsewhere, e.g. in the menu);
// no change is handed on.
void ShowChoicesInCommentChoicesWindow(wxWindow* parent, const CommentChoices& choices);
