#include "app/ShellWindow.h"

#include <wx/app.h>
#include <wx/frame.h>

#include "ui/FrameSizing.h"

void ShowStartupWindow(wxApp& app, wxFrame& frame, int windowX, int windowY, double scale) {
    if (windowX >= 0 || windowY >= 0) {
        // The library's move keeps the current value of a coordinate given as -1.
        frame.Move(windowX, windowY);
    }
    frame.Show();
    app.SetTopWindow(&frame);
    // Window managers may place a new window by their own rule whatever position it asked for;
    // a move of a window on screen they do follow.
    if (WaitUntilOnScreen(frame) && (windowX >= 0 || windowY >= 0)) {
        const wxPoint placed = frame.GetPosition();
        MoveWindowTo(
            frame, wxPoint(windowX == -1 ? placed.x : windowX, windowY == -1 ? placed.y : windowY));
    }
    if (scale < 0) RequestFullScreen(frame, true);
}

void PlaceStartupWindow(wxFrame& frame, int windowX, int windowY) {
    if (windowX >= 0 || windowY >= 0 || frame.IsFullScreen()) return;
    CentreOnWorkArea(frame);
}
