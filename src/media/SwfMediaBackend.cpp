#include "media/SwfMediaBackend.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxSWFMediaBackend, wxMediaBackend);

bool wxSWFMediaBackend::CreateControl(wxControl* ctrl, wxWindow* parent, wxWindowID id,
                                      const wxPoint& pos, const wxSize& size, long style,
                                      const wxValidator& validator, const wxString& name) {
    m_ctrl = wxStaticCast(ctrl, wxMediaCtrl);
    const long borderless = (style & ~wxBORDER_MASK) | wxBORDER_NONE;
    return m_ctrl->wxControl::Create(parent, id, pos, size, borderless, validator, name);
}

bool wxSWFMediaBackend::Load(const wxString&) {
    return false;  // no movie engine yet
}

void wxSWFMediaBackend::SetDrawSize(int width, int height) {
    m_drawWidth = width;
    m_drawHeight = height;
}
