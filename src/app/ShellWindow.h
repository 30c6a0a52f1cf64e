#pragma once
// Brings the player's main window on screen at start-up. GUI thread only.

class wxApp;
class wxFrame;

// Moves frame to the saved position when either coordinate is 0 or more (a -1 keeps that axis;
// any other value, negative ones included, is used as it is), shows it, makes it app's top
// window, and waits (bounded) until it is on screen, so that the first open sizes and places a
// window the window manager has already answered for. Then switches it to full screen with
// every decoration hidden when scale is negative, waiting (bounded) for that answer too.
void ShowStartupWindow(wxApp& app, wxFrame& frame, int windowX, int windowY, double scale);

// Once the first video has sized the window (or none was given): with no saved position, the
// window manager placed the window by its size before that, so it is centred on the work area
// of its screen, as a new window is expected to come up. A saved position is asked for again
// (the window manager may have placed the window by its own rule after the first move), then
// the window is kept on the work area.
void PlaceStartupWindow(wxFrame& frame, int windowX, int windowY);
