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
    if (scale < 0) RequestFullScreen(frame, true);
}
