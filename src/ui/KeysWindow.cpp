/*
 * Builds the window from MainWindowKeys, one grid row for each key, unless RaiseOpenWindow finds
 * one already open under the same name.
 */
#include "ui/KeysWindow.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/InterfaceTexts.h"
#include "ui/KeyList.h"
#include "ui/SmallWindow.h"

wxDialog* ShowKeysWindow(wxWindow* parent) {
    if (wxDialog* open = RaiseOpenWindow(parent, "keysWindow")) return open;
    auto* window = new wxDialog(parent, wxID_ANY, Tr("キー操作"), wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE, "keysWindow");
    // Two columns, 24 pixels apart with 6 between rows; the loop must add exactly two cells for
    // each key or the later rows shift.
    auto* grid = new wxFlexGridSizer(2, wxSize(24, 6));
    for (const KeyHelp& key : MainWindowKeys()) {
        auto* keys = new wxStaticText(window, wxID_ANY, key.keys);
        keys->SetFont(keys->GetFont().Bold());
        grid->Add(keys);
        grid->Add(new wxStaticText(window, wxID_ANY, Tr(key.what)));
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxALL, 16);
    ShowWithCloseButton(window, column);
    return window;
}
