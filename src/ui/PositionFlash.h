#pragma once
// A short text shown in the picture's top-left corner for two seconds (the position, on the "o"
// key). Named "positionFlash". GUI thread.

#include <wx/stattext.h>
#include <wx/timer.h>

class PositionFlash {
  public:
    explicit PositionFlash(wxWindow* picture);
    void Show(const wxString& text);
    bool IsShown() const { return m_text->IsShown(); }

  private:
    wxStaticText* m_text;
    wxTimer m_timer;
};
