#pragma once
// The two playback threads share PlaybackThread: a joinable worker that runs while the active
// media control plays and can be held still (around a seek) or asked to end, both from the GUI
// thread. MovieThread is the one that asks for the picture to be repainted, paced by the last
// paint's cost.
//
// Holding is ours, not the library's thread pause: that pause only sets a flag and returns, and
// the thread stops at its next TestDestroy. A seek that pauses the control right after it could
// be seen by a thread still running, which would then take the paused control for the end of
// playback and leave for good. Hold() returns only once the thread stands still at the top of
// its loop (or has ended).

#include <wx/gdicmn.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class MediaCtrl;
class wxWindow;

class PlaybackThread : public wxThread {
  public:
    // The thread runs while media reports playing; media must outlive the thread.
    explicit PlaybackThread(MediaCtrl& media);

    // GUI thread. Asks the loop to end at its next check; every wait of the thread gives way.
    // Follow with Wait() (which joins), then delete the object (it is joinable).
    void RequestEnd();

    // GUI thread. Stops the loop at its top and returns when it stands there or has ended; gives
    // up after timeout (false). Release() lets it go on.
    bool Hold(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    void Release();

    // For tests: the loop has returned.
    bool HasEnded() const;

  protected:
    // The loop's condition: waits here while held, then true while neither an end was asked for
    // nor the control has stopped playing.
    bool KeepPlaying();
    // Sleeps ms, or less when an end or a hold is asked for. False when an end was asked for.
    bool Nap(int ms);
    // True when an end or a hold is waiting, so a thread waiting on the GUI thread gives way.
    bool ShouldGiveWay();
    bool EndRequested();

    // The loop; its return is the thread's exit code.
    virtual ExitCode RunLoop() = 0;

    MediaCtrl& m_media;

  private:
    ExitCode Entry() final;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_endRequested = false;
    bool m_holdRequested = false;
    bool m_standing = false;  // held at the top of the loop
    bool m_ended = false;
};

class MovieThread final : public PlaybackThread {
  public:
    // GUI thread. Hides media's own window (the panel paints the frames while playing) and keeps
    // the picture rectangle (0, 0, width, height) of target to repaint. paintInterval (ms) is
    // read before each sleep; target and paintInterval must outlive the thread.
    MovieThread(MediaCtrl& media, wxWindow& target, int width, int height,
                const std::atomic<int>& paintInterval);

    // Repaint requests handed to the GUI thread so far (for tests and benchmarks).
    long RequestsMade() const { return m_requests.load(); }

  private:
    ExitCode RunLoop() override;
    void RequestRepaint();

    wxWindow& m_target;
    const wxRect m_rect;
    const std::atomic<int>& m_paintInterval;
    // Set while a request waits on the GUI thread: a busy GUI thread gets one request, not a
    // queue of them.
    std::shared_ptr<std::atomic<bool>> m_requestWaiting = std::make_shared<std::atomic<bool>>();
    std::atomic<long> m_requests{0};
};
