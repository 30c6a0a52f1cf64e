#pragma once
// Backend for Flash movies ("swf"), registered as "wxSWFMediaBackend": telvo's own engine
// (media/swf) plays the movie's timeline at its frame rate and draws the current frame into the
// panel's buffer. Positions convert between frames and milliseconds with the header's exact
// 8.8 fixed-point frame rate. GUI thread only, except GetState and GetPosition, which read values
// the engine keeps in atomics and take no lock.

#include <atomic>
#include <memory>
#include <optional>

#include "media/AudioOutput.h"
#include "media/MediaBackendCommonBase.h"
#include "media/swf/SwfPlayer.h"
#include "platform/TickCount.h"

class wxSWFMediaBackend : public MediaBackendCommonBase {
  public:
    wxSWFMediaBackend();
    // Tests drive the movie clock by hand.
    explicit wxSWFMediaBackend(const TickSource& clock);

    bool CreateControl(wxControl* ctrl, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name) override;

    bool Play() override;
    bool Pause() override;
    bool Stop() override;

    using MediaBackendCommonBase::Load;
    bool Load(const wxString& fileName) override;

    bool SetPosition(wxLongLong where) override;
    wxLongLong GetPosition() override;
    wxLongLong GetDuration() override;

    wxSize GetVideoSize() const override;

    wxMediaState GetState() override;

    double GetVolume() override { return 0.0; }
    bool SetVolume(double percent) override;

    int DrawFrame(cairo_t* cr) override;
    void SetDrawSize(int width, int height) override;
    // A movie with scripts, buttons, clips of more than one frame (or a loop) lives on after its
    // main timeline ends: most animations run inside clips on a one-frame main timeline.
    bool PlaysPastDuration() const override { return m_playsOn.load(); }
    // Buttons and clips answer the mouse, mapped to the stage as the picture is drawn.
    bool MouseOnPicture(PictureMouse action, double x, double y) override;
    bool OverClickable() const override { return m_player.OverButton(); }
    // Every key reaches the movie (Key.isDown, listeners, key events); the keys it uses (see
    // SwfStage::UsesKey) are taken from the player's own uses.
    bool TakeKey(int keyCode, int character, bool shift) override;
    bool TakeKeyRelease(int keyCode, int character) override;
    void ReleaseKeys() override { m_player.ReleaseKeys(); }

    // The engine's output volume in percent (the movie's sound will play at it).
    double OutputVolume() const { return m_player.Volume(); }

  private:
    // Full volume: the share SetVolume scales, as the saved system volume was in the original.
    static constexpr double kSavedVolume = 100.0;

    SteadyTickSource m_steadyClock;
    SwfPlayer m_player;
    // The movie's sound goes where FLV/MP4 sound goes; probed when a movie first plays sound.
    std::optional<AudioOutput> m_audioOutput;
    void UseAudioOutput();
    int m_drawWidth = 0;
    int m_drawHeight = 0;
    std::atomic<int> m_frameRate88{0};  // frames per second in 8.8 fixed point
    unsigned m_width = 0;               // stage size in pixels from the header
    unsigned m_height = 0;
    bool m_hasMovie = false;  // a file was accepted by Load
    std::atomic<bool> m_playsOn{false};
    // Paused by Pause rather than stopped: a movie that plays on past its duration keeps its
    // clips' state when paused on its first frame, so it reads as paused there.
    std::atomic<bool> m_paused{false};

    wxDECLARE_DYNAMIC_CLASS(wxSWFMediaBackend);
};
