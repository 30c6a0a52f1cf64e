/*
 * Builds the About dialog as one column: title, description, then a two-column grid of labels and
 * paths. A dialog already open is returned before anything is built, so facts from a later call
 * are not applied to it.
 */
#include "ui/AboutWindow.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/ProgramOptions.h"
#include "ui/InterfaceTexts.h"
#include "ui/SmallWindow.h"

wxDialog* ShowAboutWindow(wxWindow* parent, const AboutFacts& facts) {
    if (wxDialog* open = RaiseOpenWindow(parent, "aboutWindow")) return open;
    // The window name must stay equal to the one looked up above, or a second call would open
    // another dialog.
    auto* window = new wxDialog(parent, wxID_ANY, Tr("telvo について"), wxDefaultPosition,
                                wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "aboutWindow");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(window, wxID_ANY, wxString("telvo ") + TelvoVersion());
    title->SetFont(title->GetFont().Bold().Scaled(1.4f));
    column->Add(title, 0, wxLEFT | wxRIGHT | wxTOP, 16);
    column->Add(new wxStaticText(window, wxID_ANY, Tr("コメント付きで動画を再生します")), 0,
                wxLEFT | wxRIGHT | wxTOP, 16);

    auto* grid = new wxFlexGridSizer(2, wxSize(16, 6));
    auto addRow = [&](const char* what, const std::string& where) {
        grid->Add(new wxStaticText(window, wxID_ANY, Tr(what)));
        // Selectable, so a path can be copied.
        auto* path = new wxStaticText(window, wxID_ANY, wxString::FromUTF8(where));
        grid->Add(path);
    };
    addRow("設定ファイル", facts.settingsFile);
    addRow("NG ワードファイル", facts.ngWordFile);
    // Index 0 is the default skin folder; later ones get the user label, and an empty list adds no
    // row.
    for (std::size_t i = 0; i < facts.skinFolders.size(); ++i) {
        addRow(i == 0 ? "スキン" : "ユーザーのスキン", facts.skinFolders[i]);
    }
    column->Add(grid, 0, wxALL, 16);
    ShowWithCloseButton(window, column);
    return window;
}
