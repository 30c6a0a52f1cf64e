#pragma once
// Contract of telvo's media backends: the GUI library's backend operations plus the picture
// source's two (DrawFrame, SetDrawSize) that let the video panel paint the current frame itself.
// Everything runs on the GUI thread except GetState (any thread) and GetPosition (the status
// thread too). Times are milliseconds, volume is percent 0..100, sizes are pixels.

#include <cairo.h>
#include <wx/mediactrl.h>

#include "engine/PictureSource.h"
#include "media/MediaOpenFailure.h"

// DrawFrame paints into the panel's off-screen Cairo image surface (PictureSource).
class MediaBackendCommonBase : public wxMediaBackendCommonBase, public PictureSource {
  public:
    MediaBackendCommonBase() { m_ctrl = nullptr; }  // the library leaves it unset

    // The media goes on past its duration: a movie whose clips, scripts or buttons stay alive
    // after its main timeline has reached its end (or that has only one frame). Playback then
    // ends when the backend stops playing or the user stops it, not at the duration. Any thread.
    virtual bool PlaysPastDuration() const { return false; }

    // The mouse over the picture, at (x, y) in the pixels DrawFrame paints (the draw size); Leave
    // when it has left the picture. Media that does not answer the mouse ignores it (the
    // default). True when the picture may have changed. GUI thread only.
    enum class PictureMouse { Move, Press, Release, Leave };
    virtual bool MouseOnPicture(PictureMouse, double /*x*/, double /*y*/) { return false; }
    // The mouse rests on something in the picture that answers a click. GUI thread only.
    virtual bool OverClickable() const { return false; }
    // A key pressed (the toolkit's key code and character) while the media plays: true when the
    // media asked for that key and took it. GUI thread only.
    virtual bool TakeKey(int /*keyCode*/, int /*character*/, bool /*shift*/) { return false; }
    // A key released: true when the media held it (it took the press). GUI thread only.
    virtual bool TakeKeyRelease(int /*keyCode*/, int /*character*/) { return false; }
    // The window lost the keyboard: every key the media holds goes up. GUI thread only.
    virtual void ReleaseKeys() {}

    // Why the last Load returned false (problem None after a Load that succeeded). A backend
    // that cannot tell says NotMedia. GUI thread only.
    virtual MediaOpenFailure LastOpenFailure() const {
        MediaOpenFailure failure;
        failure.problem = MediaOpenProblem::NotMedia;
        return failure;
    }

    // What every telvo backend answers alike: no URIs, no rates, no controls of its own, no
    // window to move (the panel paints the picture), nothing downloaded.
    using wxMediaBackendCommonBase::Load;
    bool Load(const wxURI&) override { return false; }
    bool Load(const wxURI&, const wxURI&) override { return false; }
    void Move(int, int, int, int) override {}
    double GetPlaybackRate() override { return 0.0; }
    bool SetPlaybackRate(double) override { return false; }
    bool ShowPlayerControls(wxMediaCtrlPlayerControls) override { return true; }
    bool IsInterfaceShown() override { return false; }
    wxLongLong GetDownloadProgress() override { return 0; }
    wxLongLong GetDownloadTotal() override { return 0; }
    void MacVisibilityChanged() override {}
    void RESERVED9() override {}

    wxDECLARE_ABSTRACT_CLASS(MediaBackendCommonBase);
};
