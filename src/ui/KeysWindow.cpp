#include "ui/KeysWindow.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/InterfaceTexts.h"
#include "ui/KeyList.h"

wxDialog* ShowKeysWindow(wxWindow* parent) {
    if (auto* open = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("keysWindow", parent))) {
        open->Raise();
        return open;
    }
    auto* window = new wxDialog(parent, wxID_ANY, Tr("キー操作"), wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE, "keysWindow");
    auto* grid = new wxFlexGridSizer(2, wxSize(24, 6));
    for (const KeyHelp& key : MainWindowKeys()) {
        auto* keys = new wxStaticText(window, wxID_ANY, key.keys);
        keys->SetFont(keys->GetFont().Bold());
        grid->Add(keys);
        grid->Add(new wxStaticText(window, wxID_ANY, Tr(key.what)));
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxALL, 16);
    column->Add(new wxButton(window, wxID_CLOSE, Tr("閉じる")), 0, wxALIGN_RIGHT | wxALL, 12);
    window->Bind(
        wxEVT_BUTTON, [window](wxCommandEvent&) { window->Destroy(); }, wxID_CLOSE);
    window->Bind(wxEVT_CLOSE_WINDOW, [window](wxCloseEvent&) { window->Destroy(); });
    window->SetSizerAndFit(column);
    window->Show();
    return window;
}
