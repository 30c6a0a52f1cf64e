/*
 * Finds an already open dialog by its window name, and finishes a new one with its closing
 * behaviour.
 */
#include "ui/SmallWindow.h"

#include <wx/button.h>

#include "ui/InterfaceTexts.h"

wxDialog* RaiseOpenWindow(wxWindow* parent, const char* name) {
    auto* open = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName(name, parent));
    if (open) open->Raise();
    return open;
}

void ShowWithCloseButton(wxDialog* window, wxBoxSizer* column) {
    column->Add(new wxButton(window, wxID_CLOSE, Tr("閉じる")), 0, wxALIGN_RIGHT | wxALL, 12);
    window->Bind(
        wxEVT_BUTTON, [window](wxCommandEvent&) { window->Destroy(); }, wxID_CLOSE);
    // A wxDialog's default close only hides it, and RaiseOpenWindow would then find the hidden
    // window.
    window->Bind(wxEVT_CLOSE_WINDOW, [window](wxCloseEvent&) { window->Destroy(); });
    window->SetSizerAndFit(column);
    window->Show();
}
