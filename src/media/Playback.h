#pragma once
// One playback apart from the window that shows it: which of the two media controls is active,
// opening a file in it (load, then the window's sizing, then the draw size and the comments),
// the reference point the comments are timed from, the playback number that tells a late
// end-of-video click from a current one, and the two playback threads with their hold and
// release. The window does its own part of opening through PlaybackWindow.
// GUI thread only, except the paint interval (written by the panel's paint, read by the movie
// thread) and what the threads read of the active control.

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "media/MediaOpenFailure.h"
#include "media/MovieThread.h"
#include "media/StatusThread.h"

class MediaCtrl;
class TickSource;
struct VideoInfo;

// Pixels of a picture.
struct PictureSize {
    int width = 0;
    int height = 0;
};

// The window's steps of opening a file, called in this order by Playback::Open.
class PlaybackWindow {
  public:
    virtual ~PlaybackWindow() = default;
    // The extension picked a control (maybe the active one again): the window keeps the
    // active one's place.
    virtual void ActiveControlChosen() = 0;
    // Says why the file did not open (or was refused for its size).
    virtual void ShowOpenFailure(const MediaOpenFailure& failure) = 0;
    // False refuses a video of this size: its pictures would not fit in memory or on any screen.
    virtual bool AcceptsVideoSize(int width, int height) const = 0;
    // Sizes the window for a video of width x height and returns the picture's size in the
    // device pixels the backend and the comments draw at. commentScale comes in as the size
    // factor and goes out as the scale the comments take.
    virtual PictureSize SizePicture(int width, int height, double& commentScale) = 0;
    // Loads the comments of the video for a picture of that many device pixels.
    virtual void LoadComments(PictureSize pixels, double commentScale) = 0;
};

class Playback {
  public:
    Playback() = default;
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // The two controls, made by the window (children of its panel); flv is active at first.
    void SetControls(MediaCtrl* flv, MediaCtrl* swf);
    MediaCtrl* const& Active() const { return m_active; }
    MediaCtrl* const& FlvControl() const { return m_flv; }
    MediaCtrl* const& SwfControl() const { return m_swf; }

    // Makes the control for a lower-cased extension active and shown and hides the other:
    // "swf" the Flash one, "flv" and "mp4" the GStreamer one; anything else changes nothing
    // (false).
    bool ChooseForExtension(const wxString& extension);

    // Opens path in the control its extension picks, with the window's steps in between: load,
    // the size check, the window's sizing, the backend's draw size, the comments. False (the
    // failure shown, nothing to play) when the file did not load or was refused.
    bool Open(const wxString& path, const wxString& extension, double sizeFactor,
              PlaybackWindow& window);

    // The reference point: the active backend's position (ms), then the tick count.
    void TakeSyncPoint(const TickSource& clock);
    const std::uint64_t& SyncTick() const { return m_syncTick; }
    const std::int64_t& SyncPosition() const { return m_syncPosition; }

    // Counts stops: the status thread's end-of-video click carries the number of its playback.
    long Session() const { return m_session; }
    // Stops the active control and ends both threads, unless session names an earlier playback
    // (0 names the current one); false then, and nothing happens.
    bool Stop(long session = 0);

    // Written by the panel's paint, read by the movie thread before each sleep.
    std::atomic<int>& PaintInterval() { return m_paintInterval; }

    // Starts the threads that do not run yet: the movie thread repaints the repaint rectangle
    // of target, the status thread writes targets (its session set here). Must follow a Play.
    void StartThreads(wxWindow& target, int drawWidth, int drawHeight, const VideoInfo& counters,
                      const std::string& videoPath, StatusTargets targets);
    // Ends both threads and waits for them. Callers pause or stop the control first; the
    // threads never wait for the GUI thread without giving way, so this cannot deadlock.
    void StopThreads();
    // Stops both at the top of their loops around a seek, then lets them go on.
    void HoldThreads();
    void ReleaseThreads();
    bool ThreadsRunning() const { return m_movieThread && m_statusThread; }
    const std::unique_ptr<MovieThread>& Movie() const { return m_movieThread; }
    const std::unique_ptr<StatusThread>& Status() const { return m_statusThread; }

  private:
    MediaCtrl* m_flv = nullptr;
    MediaCtrl* m_swf = nullptr;
    MediaCtrl* m_active = nullptr;
    std::uint64_t m_syncTick = 0;
    std::int64_t m_syncPosition = 0;
    long m_session = 1;
    std::atomic<int> m_paintInterval{40};
    std::unique_ptr<MovieThread> m_movieThread;
    std::unique_ptr<StatusThread> m_statusThread;
};
