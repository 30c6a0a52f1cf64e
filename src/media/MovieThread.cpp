/*
 * Runs the playback loops on worker threads that the GUI thread steers through flags guarded by
 * one mutex, with one condition variable signalling changes both ways. Entry wraps the derived
 * class's RunLoop, which passes through KeepPlaying each round, where a hold parks it, and sleeps
 * in Nap, which a hold or end cuts short. MovieThread's loop posts repaint events to its target
 * window.
 */
#include "media/MovieThread.h"

#include <wx/window.h>

#include <algorithm>

#include "media/MediaCtrl.h"

PlaybackThread::PlaybackThread(MediaCtrl& media) : wxThread(wxTHREAD_JOINABLE), m_media(media) {}

void PlaybackThread::RequestEnd() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_endRequested = true;
    m_changed.notify_all();
}

bool PlaybackThread::Hold(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_holdRequested = true;
    m_changed.notify_all();
    // A thread never run (or already gone) has nothing to stop.
    if (!IsRunning() && !m_standing) return true;
    // After a timeout the hold request stays set, so the loop still stops at its next KeepPlaying
    // until Release is called.
    return m_changed.wait_for(lock, timeout, [&] { return m_standing || m_ended; });
}

void PlaybackThread::Release() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_holdRequested = false;
    m_changed.notify_all();
}

bool PlaybackThread::HasEnded() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ended;
}

bool PlaybackThread::KeepPlaying() {
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // An end request overrides a hold, so a held thread can be joined without Release. The
        // loop also absorbs spurious wakeups and a new Hold that arrives before the thread has
        // noticed a Release.
        while (m_holdRequested && !m_endRequested) {
            m_standing = true;
            m_changed.notify_all();
            m_changed.wait(lock);
        }
        m_standing = false;
        if (m_endRequested) return false;
    }
    // The state is read only after the hold is over, so a pause during a seek is not taken for the
    // end if playback has resumed before Release.
    return !TestDestroy() && m_media.GetState() == wxMEDIASTATE_PLAYING;
}

bool PlaybackThread::Nap(int ms) {
    std::unique_lock<std::mutex> lock(m_lock);
    // At least 1 ms, so a zero or negative interval cannot make the loop spin.
    m_changed.wait_for(lock, std::chrono::milliseconds(std::max(ms, 1)),
                       [&] { return m_endRequested || m_holdRequested; });
    // A hold also cuts the sleep short but returns true, sending the caller back to KeepPlaying to
    // stand there.
    return !m_endRequested;
}

bool PlaybackThread::ShouldGiveWay() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_endRequested || m_holdRequested) return true;
    }
    return TestDestroy();
}

// Unlike ShouldGiveWay, this ignores a hold.
bool PlaybackThread::EndRequested() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_endRequested) return true;
    }
    return TestDestroy();
}

wxThread::ExitCode PlaybackThread::Entry() {
    ExitCode code = RunLoop();
    // Reached however RunLoop returns, so a waiting Hold wakes at once instead of running into its
    // timeout.
    std::lock_guard<std::mutex> lock(m_lock);
    m_ended = true;
    m_changed.notify_all();
    return code;
}

MovieThread::MovieThread(MediaCtrl& media, wxWindow& target, int width, int height,
                         const std::atomic<int>& paintInterval)
    : PlaybackThread(media),
      m_target(target),
      m_rect(0, 0, width, height),
      m_paintInterval(paintInterval) {
    media.Hide();
}

wxThread::ExitCode MovieThread::RunLoop() {
    while (KeepPlaying()) {
        RequestRepaint();
        if (!Nap(m_paintInterval.load(std::memory_order_relaxed))) break;
    }
    return nullptr;
}

void MovieThread::RequestRepaint() {
    // exchange returns the old value: true means an event is still queued, and this pass is
    // neither posted nor counted.
    if (m_requestWaiting->exchange(true)) return;
    ++m_requests;
    // Controls belong to the GUI thread on GTK: the request only marks the rectangle there. The
    // event goes with the target if the target is destroyed first.
    auto waiting = m_requestWaiting;
    // The lambda captures copies and not this, so a queued event stays valid after the thread
    // object is deleted.
    wxWindow* target = &m_target;
    const wxRect rect = m_rect;
    m_target.CallAfter([waiting, target, rect] {
        // Cleared before the refresh, so a request made from here on posts a new event.
        waiting->store(false);
        target->RefreshRect(rect, false);
    });
}
