/*
 * Keeps one hidden label on the picture window and, on request, fits it to a text, raises it and
 * lets a one-shot timer hide it.
 */
#include "ui/PositionFlash.h"

namespace {
constexpr int kShownMs = 2000;
}

PositionFlash::PositionFlash(wxWindow* picture)
    : m_text(new wxStaticText(picture, wxID_ANY, wxString(), wxPoint(8, 8), wxDefaultSize, 0,
                              "positionFlash")) {
    m_text->SetBackgroundColour(*wxBLACK);
    m_text->SetForegroundColour(*wxWHITE);
    m_text->SetFont(m_text->GetFont().Bold().Scaled(1.3f));
    m_text->Hide();
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_text->Hide(); });
}

void PositionFlash::Show(const wxString& text) {
    m_text->SetLabelText(text);
    m_text->SetSize(m_text->GetBestSize());
    m_text->Show();
    m_text->Raise();
    // Starting a running timer restarts it, so a repeated call gets the full two seconds.
    m_timer.StartOnce(kShownMs);
}
