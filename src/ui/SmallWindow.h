#pragma once
// What the player's small modeless windows (keys, About, display settings, NG lists) share: one
// of each at a time, raised when asked for again, and a Close button at the bottom right. GUI
// thread.

#include <wx/dialog.h>
#include <wx/sizer.h>

// The window named name open over parent, raised; null when none is open.
wxDialog* RaiseOpenWindow(wxWindow* parent, const char* name);

// Puts a Close button below what column holds, lets the button and the window's close box
// destroy the window, fits the window to column and shows it.
void ShowWithCloseButton(wxDialog* window, wxBoxSizer* column);
