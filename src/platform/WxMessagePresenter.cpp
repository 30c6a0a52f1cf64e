/*
 * Shows UTF-8 text in a modal wxWidgets box, returning once dismissed.
 */
#include "platform/WxMessagePresenter.h"

#include <wx/msgdlg.h>
#include <wx/string.h>

void WxMessagePresenter::ShowMessage(const std::string& text) {
    wxMessageBox(wxString::FromUTF8(text), "telvo", wxOK, nullptr);
}
