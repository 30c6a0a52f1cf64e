/*
 * Follows a playback from a worker thread and leaves every change of a control after construction
 * to the GUI thread. RunLoop passes each position to StatusProgress, and Show posts a resulting
 * update and waits for its outcome through a shared UpdateHandoff. The loop ends when the base
 * class says so or when the duration is reached; a Stop click may then be queued.
 */
#include "media/StatusThread.h"

#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"

namespace {

std::int64_t DurationOf(MediaCtrl& media) {
    MediaBackendCommonBase* backend = media.GetBackend();
    return backend ? backend->GetDuration().GetValue() : 0;
}

// One update on its way to the GUI thread. Whoever changes its state first wins: the GUI thread
// applying it, or the status thread withdrawing it.
struct UpdateHandoff {
    // Read and written only under lock; Waiting is left once and never re-entered.
    enum class State { Waiting, Applied, Withdrawn };
    std::mutex lock;
    std::condition_variable done;
    State state = State::Waiting;
};

}  // namespace

StatusThread::StatusThread(MediaCtrl& media, const VideoInfo& counters,
                           const std::string& videoPath, const StatusTargets& targets)
    : PlaybackThread(media),
      m_targets(targets),
      m_progress(DurationOf(media), counters, videoPath, targets.words) {
    // A negative duration would give the slider an inverted range, so it counts as 0.
    m_targets.seekSlider->SetRange(0, std::max(0, m_progress.DurationSeconds()));
}

std::int64_t StatusThread::ReadPosition() {
    MediaBackendCommonBase* backend = m_media.GetBackend();
    return backend ? backend->GetPosition().GetValue() : 0;
}

wxThread::ExitCode StatusThread::RunLoop() {
    // Media that lives on past its duration is not stopped there: it ends when the backend stops
    // playing or the user stops it.
    MediaBackendCommonBase* backend = m_media.GetBackend();
    const bool playsOn = backend && backend->PlaysPastDuration();
    while (KeepPlaying()) {
        if (std::optional<StatusUpdate> update = m_progress.Read(ReadPosition())) {
            if (Show(*update)) {
                ++m_shown;
            } else {
                // Read has already marked this second as shown; without forgetting it, a loop that
                // goes on would skip it until the next second.
                m_progress.Forget();
            }
        }
        // Tested after Show, so the final second reaches the screen before the loop ends.
        if (!playsOn && m_progress.AtEnd()) break;
        if (!Nap(100)) break;
    }
    // Reached from every way out of the loop, so the position decides: with a duration of 10 s, a
    // last reading of 9 s queues the click and 8 s does not.
    if (!playsOn && m_progress.EndsPlayback()) QueueStopClick();
    return nullptr;
}

bool StatusThread::Show(const StatusUpdate& update) {
    // Shared ownership, and copies of targets and update, because the posted call may run after
    // Show has given up and returned.
    auto handoff = std::make_shared<UpdateHandoff>();
    const StatusTargets targets = m_targets;
    targets.frame->CallAfter([handoff, targets, update] {
        std::lock_guard<std::mutex> lock(handoff->lock);
        // A withdrawn update must not touch the controls.
        if (handoff->state != UpdateHandoff::State::Waiting) return;
        targets.text->SetLabelText(wxString::FromUTF8(update.line));
        targets.seekSlider->SetValue(update.seconds);
        targets.frame->SetTitle(wxString::FromUTF8(update.title));
        handoff->state = UpdateHandoff::State::Applied;
        handoff->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(handoff->lock);
    while (handoff->state == UpdateHandoff::State::Waiting) {
        // Checked under the lock, so the update cannot be applied while it is being withdrawn.
        if (ShouldGiveWay()) {
            handoff->state = UpdateHandoff::State::Withdrawn;
            return false;
        }
        // Waiting releases the lock so that the posted call can take it; the 10 ms limit brings
        // the loop back to ShouldGiveWay, which does not signal done.
        handoff->done.wait_for(lock, std::chrono::milliseconds(10));
    }
    return true;
}

void StatusThread::QueueStopClick() {
    wxCommandEvent click(wxEVT_BUTTON, m_targets.stopId);
    click.SetExtraLong(m_targets.session);
    // QueueEvent takes ownership of a heap event, hence the clone of the local one.
    m_targets.frame->GetEventHandler()->QueueEvent(click.Clone());
    m_queuedStop = true;
}
