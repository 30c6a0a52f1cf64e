#include "ui/AboutWindow.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/ProgramOptions.h"
#include "ui/InterfaceTexts.h"

wxDialog* ShowAboutWindow(wxWindow* parent, const AboutFacts& facts) {
    if (auto* open = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("aboutWindow", parent))) {
        open->Raise();
        return open;
    }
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
    for (std::size_t i = 0; i < facts.skinFolders.size(); ++i) {
        addRow(i == 0 ? "スキン" : "ユーザーのスキン", facts.skinFolders[i]);
    }
    column->Add(grid, 0, wxALL, 16);
    column->Add(new wxButton(window, wxID_CLOSE, Tr("閉じる")), 0, wxALIGN_RIGHT | wxALL, 12);
    window->Bind(
        wxEVT_BUTTON, [window](wxCommandEvent&) { window->Destroy(); }, wxID_CLOSE);
    window->Bind(wxEVT_CLOSE_WINDOW, [window](wxCloseEvent&) { window->Destroy(); });
    window->SetSizerAndFit(column);
    window->Show();
    return window;
}
