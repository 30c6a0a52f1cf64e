#pragma once
// The "Keyboard keys" window: every key of the main window and what it does, in the interface's
// language. Not modal; named "keysWindow". GUI thread.

#include <wx/dialog.h>

// Shows the window over parent (raising the one already open) and returns it.
wxDialog* ShowKeysWindow(wxWindow* parent);
