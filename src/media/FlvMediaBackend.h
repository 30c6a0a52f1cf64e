#pragma once
// Backend for "flv" and "mp4" files, registered as "wxFLVMediaBackend": plays the file through
// GStreamer and paints the newest decoded frame itself on request (DrawFrame), never in a window
// of its own. Threads: GUI thread, except GetState (any thread) and GetPosition and GetDuration
// (the status thread too). Times in milliseconds, volume in percent 0..100.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "media/AudioOutput.h"
#include "media/FramePainter.h"
#include "media/MediaBackendCommonBase.h"

class PlaybinPipeline;

class wxFLVMediaBackend : public MediaBackendCommonBase {
  public:
    wxFLVMediaBackend();
    ~wxFLVMediaBackend() override;

    bool CreateControl(wxControl* ctrl, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name) override;

    bool Play() override;   // true when playback started (state 2)
    bool Pause() override;  // state 1, always true
    bool Stop() override;   // state 0, always true; does not rewind

    using MediaBackendCommonBase::Load;
    // Opens the file and leaves it paused at 0 in state 0; false when it cannot be played or does
    // not get ready within a few seconds. Resets the draw size to 0 x 0 and the volume to 100.
    bool Load(const wxString& fileName) override;
    MediaOpenFailure LastOpenFailure() const override { return m_lastFailure; }

    bool SetPosition(wxLongLong where) override;  // to the whole second below `where`; true
    wxLongLong GetPosition() override;            // the duration once the end is reached
    wxLongLong GetDuration() override;

    wxSize GetVideoSize() const override;  // decoded frame size, 400 x 300 without video

    wxMediaState GetState() override;  // the last commanded state; stays 2 at the end

    double GetVolume() override;              // the percent last applied
    bool SetVolume(double percent) override;  // applies it when a file is open; returns false

    int DrawFrame(cairo_t* cr) override;
    // The painter's frame number, after taking the newest decoded frame.
    std::uint64_t UpdatePicture() override;
    void SetDrawSize(int width, int height) override;

    // Linear gain the audio is played with (0..1), to check the volume curve.
    double GetOutputGain() const;

  private:
    MediaOpenFailure m_lastFailure;
    std::shared_ptr<PlaybinPipeline> CurrentPipeline() const;
    void ReleasePipeline();

    // Swapped on the GUI thread, read by the status thread: the lock covers only the pointer.
    mutable std::mutex m_pipelineLock;
    std::shared_ptr<PlaybinPipeline> m_pipeline;

    std::atomic<int> m_state{wxMEDIASTATE_STOPPED};
    double m_volume = 100.0;
    FramePainter m_painter;
    std::optional<AudioOutput> m_audioOutput;  // probed on the first load

    wxDECLARE_DYNAMIC_CLASS(wxFLVMediaBackend);
};
