#pragma once
// The media control that hosts one of telvo's backends, created by its registered class name.
// GUI thread only, except GetState (any thread, as the library's control allows).

#include <wx/mediactrl.h>

class MediaBackendCommonBase;

class MediaCtrl : public wxMediaCtrl {
  public:
    // Creates the control and its backend by class name ("wxFLVMediaBackend", "wxSWFMediaBackend").
    // A name that is not a registered backend, or a backend that fails to create its window, leaves
    // a plain control without a backend: Load then returns false and GetBackend null.
    MediaCtrl(wxWindow* parent, const wxString& fileName, const wxSize& size,
              const wxString& backendClassName, const wxString& windowName);

    // The backend this control owns, for the operations the program calls directly; null when
    // the control has none. The control keeps ownership.
    MediaBackendCommonBase* GetBackend() const;
};
