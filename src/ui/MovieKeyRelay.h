#pragma once
// Key releases and the loss of the keyboard, for the media playing in a window. The toolkit gives
// a window's key presses to the frame first (its char hook) but its releases only to the control
// with the focus, so this filter sees every release first and hands those of its window to the
// media, which keeps only the keys it took the press of. When the window stops being the active
// one, the media lets go of every key it holds, so none stays down. Lives while the window's
// fields do. GUI thread only.

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>

#include <functional>

class MediaBackendCommonBase;

class MovieKeyRelay : public wxEventFilter {
  public:
    // `media`: the backend now playing, or null.
    MovieKeyRelay(wxTopLevelWindow* window, std::function<MediaBackendCommonBase*()> media);
    ~MovieKeyRelay() override;
    MovieKeyRelay(const MovieKeyRelay&) = delete;
    MovieKeyRelay& operator=(const MovieKeyRelay&) = delete;

    int FilterEvent(wxEvent& event) override;

  private:
    wxTopLevelWindow* m_window;
    std::function<MediaBackendCommonBase*()> m_media;
};
