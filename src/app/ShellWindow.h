#pragma once
// Brings the player's main window on screen at start-up. GUI thread only.

class wxApp;
class wxFrame;

// Moves frame to the saved position when either coordinate is 0 or more (a -1 keeps that axis;
// any other value, negative ones included, is used as it is), shows it, makes it app's top
// window, and switches it to full screen with every decoration hidden when scale is negative,
// waiting (bounded) for the window manager's answer. It does not wait for the window to come up:
// a window manager places a window by the size it has when it comes, which the first open sets.
void ShowStartupWindow(wxApp& app, wxFrame& frame, int windowX, int windowY, double scale);
