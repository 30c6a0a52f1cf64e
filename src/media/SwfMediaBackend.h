#pragma once
// Backend for Flash movies ("swf"), registered as "wxSWFMediaBackend". For now a placeholder that
// creates its window and refuses every file; GUI thread only.

#include "media/MediaBackendCommonBase.h"

class wxSWFMediaBackend : public MediaBackendCommonBase {
  public:
    bool CreateControl(wxControl* ctrl, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name) override;

    bool Play() override { return false; }
    bool Pause() override { return true; }
    bool Stop() override { return true; }

    bool Load(const wxString& fileName) override;
    bool Load(const wxURI&) override { return false; }
    bool Load(const wxURI&, const wxURI&) override { return false; }

    bool SetPosition(wxLongLong) override { return true; }
    wxLongLong GetPosition() override { return 0; }
    wxLongLong GetDuration() override { return 0; }

    void Move(int, int, int, int) override {}
    wxSize GetVideoSize() const override { return wxSize(400, 300); }

    double GetPlaybackRate() override { return 0.0; }
    bool SetPlaybackRate(double) override { return false; }

    wxMediaState GetState() override { return wxMEDIASTATE_STOPPED; }

    double GetVolume() override { return 0.0; }
    bool SetVolume(double) override { return true; }

    bool ShowPlayerControls(wxMediaCtrlPlayerControls) override { return true; }
    bool IsInterfaceShown() override { return false; }
    wxLongLong GetDownloadProgress() override { return 0; }
    wxLongLong GetDownloadTotal() override { return 0; }
    void MacVisibilityChanged() override {}
    void RESERVED9() override {}

    int DrawFrame(cairo_t*) override { return 0; }
    void SetDrawSize(int width, int height) override;

  private:
    int m_drawWidth = 0;
    int m_drawHeight = 0;

    wxDECLARE_DYNAMIC_CLASS(wxSWFMediaBackend);
};
