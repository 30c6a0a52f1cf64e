#include "app/ShellWindow.h"

#include <wx/app.h>
#include <wx/frame.h>

#include "ui/FrameSizing.h"

namespace {

// The saved corner, with an axis stored as -1 (none saved) kept where the window is now.
wxPoint SavedCorner(const wxPoint& now, int windowX, int windowY) {
    return wxPoint(windowX == -1 ? now.x : windowX, windowY == -1 ? now.y : windowY);
}

}  // namespace

void ShowStartupWindow(wxApp& app, wxFrame& frame, int windowX, int windowY, double scale) {
    if (windowX >= 0 || windowY >= 0) {
        MoveWindowTo(frame, SavedCorner(frame.GetPosition(), windowX, windowY));
    }
    frame.Show();
    app.SetTopWindow(&frame);
    // Window managers may place a new window by their own rule whatever position it asked for;
    // a move of a window on screen they do follow.
    if (WaitUntilOnScreen(frame) && (windowX >= 0 || windowY >= 0)) {
        MoveWindowTo(frame, SavedCorner(ShownOuterPosition(frame), windowX, windowY));
    }
    if (scale < 0) RequestFullScreen(frame, true);
}

void PlaceStartupWindow(wxFrame& frame, int windowX, int windowY) {
    if (frame.IsFullScreen()) return;
    if (windowX < 0 && windowY < 0) {
        CentreOnWorkArea(frame);
        return;
    }
    // The move made once the window was mapped may have lost against the window manager's own
    // placement (it can answer the map after our move, or be too slow for the wait): asked
    // again now that the window is sized, it is a no-op when the window is already there.
    if (WindowPositionsAreKnown()) {
        MoveWindowTo(frame, SavedCorner(ShownOuterPosition(frame), windowX, windowY));
    }
    // A position saved on a larger or a since removed screen must not leave the window off it.
    KeepOnWorkArea(frame);
}
