#include "media/Playback.h"

#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"
#include "media/OpenAhead.h"
#include "platform/TickCount.h"

Playback::~Playback() {
    StopThreads();
}

void Playback::SetControls(MediaCtrl* flv, MediaCtrl* swf) {
    m_flv = flv;
    m_swf = swf;
    m_active = flv;
}

bool Playback::ChooseForExtension(const wxString& extension) {
    MediaCtrl* chosen = nullptr;
    if (extension == "swf") {
        chosen = m_swf;
    } else if (PlaysOnGStreamer(extension)) {
        chosen = m_flv;
    }
    if (!chosen) return false;  // anything else goes to the control that is active now
    m_active = chosen;
    (chosen == m_swf ? m_flv : m_swf)->Hide();
    chosen->Show();
    return true;
}

bool Playback::Open(const wxString& path, const wxString& extension, double sizeFactor,
                    PlaybackWindow& window) {
    if (ChooseForExtension(extension)) window.ActiveControlChosen();
    if (!m_active->Load(path)) {
        MediaBackendCommonBase* failed = m_active->GetBackend();
        window.ShowOpenFailure(failed ? failed->LastOpenFailure()
                                      : MediaOpenFailure{MediaOpenProblem::NotMedia, {}, {}, 0, 0});
        return false;
    }
    // The video's own size. The control's best size would be the same but never less than the
    // control's creation size (100 x 100), which would enlarge a small or empty video.
    MediaBackendCommonBase* backend = m_active->GetBackend();
    const wxSize video = backend ? backend->GetVideoSize() : wxSize(0, 0);
    if (!window.AcceptsVideoSize(video.x, video.y)) {
        m_active->Stop();
        m_active->Load(wxString());  // lets the decoder and its frames go
        window.ShowOpenFailure(
            MediaOpenFailure{MediaOpenProblem::TooLarge, {}, {}, video.x, video.y});
        return false;
    }
    double commentScale = sizeFactor;
    const PictureSize pixels = window.SizePicture(video.x, video.y, commentScale);
    if (backend) backend->SetDrawSize(pixels.width, pixels.height);
    window.LoadComments(pixels, commentScale);
    return true;
}

void Playback::TakeSyncPoint(const TickSource& clock) {
    MediaBackendCommonBase* backend = m_active ? m_active->GetBackend() : nullptr;
    m_syncPosition = backend ? backend->GetPosition().GetValue() : 0;
    m_syncTick = clock.Now();
}

bool Playback::Stop(long session) {
    // A click queued before another stop (a drop, a size change) would otherwise stop the next
    // video as it starts.
    if (session != 0 && session != m_session) return false;
    ++m_session;
    m_active->Stop();
    StopThreads();
    return true;
}

void Playback::StartThreads(wxWindow& target, int drawWidth, int drawHeight,
                            const VideoInfo& counters, const std::string& videoPath,
                            StatusTargets targets) {
    if (!m_movieThread) {
        m_movieThread = std::make_unique<MovieThread>(*m_active, target, drawWidth, drawHeight,
                                                      m_paintInterval);
        if (m_movieThread->Run() != wxTHREAD_NO_ERROR) m_movieThread.reset();
    }
    if (!m_statusThread) {
        targets.session = m_session;
        m_statusThread = std::make_unique<StatusThread>(*m_active, counters, videoPath, targets);
        if (m_statusThread->Run() != wxTHREAD_NO_ERROR) m_statusThread.reset();
    }
}

namespace {

// Asks a joinable playback thread to end, waits for it and deletes it. Wait, not the library's
// Delete: Delete skips the join of a thread that has already left its loop by itself, and the
// thread may then still be finishing inside the object deleted here.
template <typename Thread>
void EndThread(std::unique_ptr<Thread>& thread) {
    if (!thread) return;
    thread->RequestEnd();
    thread->Wait();
    thread.reset();
}

}  // namespace

void Playback::StopThreads() {
    EndThread(m_movieThread);
    EndThread(m_statusThread);
}

void Playback::HoldThreads() {
    if (m_movieThread) m_movieThread->Hold();
    if (m_statusThread) m_statusThread->Hold();
}

void Playback::ReleaseThreads() {
    if (m_movieThread) m_movieThread->Release();
    if (m_statusThread) m_statusThread->Release();
}
