#pragma once
// The status thread: while the active control plays it reads the position every 100 ms and,
// whenever the whole second changes, has the GUI thread write the status line, move the seek
// slider and set the frame's title, waiting until that is done. At the end of the video (or when
// it stops within the last second) it queues a click of the Stop button on the frame, unless the
// backend says its media plays on past its duration.

#include <wx/toplevel.h>

#include <atomic>
#include <string>

#include "comments/VideoInfo.h"
#include "media/MovieThread.h"
#include "media/StatusLine.h"

class wxSlider;
class wxStaticText;

// The controls the thread writes, touched on the GUI thread only; all must outlive the thread.
struct StatusTargets {
    wxTopLevelWindow* frame = nullptr;  // the title; its event handler gets the Stop click
    wxStaticText* text = nullptr;       // the status line
    wxSlider* seekSlider = nullptr;
    wxWindowID stopId = wxID_ANY;  // the Stop button's id, carried by the click
    // Carried by the click as its extra long, so that the frame can tell a click queued for an
    // earlier playback (already stopped by other means) from one for the current one.
    long session = 0;
    StatusWords words;  // the counters' names in the interface's language
};

class StatusThread final : public PlaybackThread {
  public:
    // GUI thread. Reads the duration from media's backend, builds the status tail from counters
    // as they are now and the title from videoPath (UTF-8), and sets the seek slider's range to
    // 0 .. the duration in seconds.
    StatusThread(MediaCtrl& media, const VideoInfo& counters, const std::string& videoPath,
                 const StatusTargets& targets);

    // For tests: updates that reached the screen, and whether the Stop click was queued.
    long UpdatesShown() const { return m_shown.load(); }
    bool QueuedStop() const { return m_queuedStop.load(); }

  private:
    ExitCode RunLoop() override;
    std::int64_t ReadPosition();
    // Hands update to the GUI thread and waits until it is applied. Gives way (false, the update
    // withdrawn) when an end or a hold is asked for, since the GUI thread may be waiting for us.
    bool Show(const StatusUpdate& update);
    void QueueStopClick();

    StatusTargets m_targets;
    StatusProgress m_progress;
    std::atomic<long> m_shown{0};
    std::atomic<bool> m_queuedStop{false};
};
