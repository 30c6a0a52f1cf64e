// The frame's side of playback: open, play and pause; stop; seeking; and the window's steps of
// opening a file (the size check, the window's sizing, the comments), which Playback calls in
// their order. Everything here runs on the GUI thread.
#include <wx/app.h>
#include <wx/display.h>
#include <wx/filename.h>

#include <algorithm>
#include <chrono>

#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"
#include "media/StatusLine.h"
#include "platform/FreedMemory.h"
#include "ui/FrameSizing.h"
#include "ui/InterfaceTexts.h"
#include "ui/MainFrame.h"
#include "ui/OpenFailureText.h"
#include "ui/RecentFiles.h"

namespace {

// No window or image holds a picture much larger; a factor typed into the settings file by hand
// (10000 %) must not ask for one.
constexpr int kMaxPictureSide = 8192;

// The picture for a video of size video at factor (> 0), each side truncated toward zero.
// factor is lowered, and returned lowered, when a side would exceed kMaxPictureSide.
wxSize ExactPicture(const wxSize& video, double& factor) {
    const int longest = std::max(video.x, video.y);
    if (longest > 0 && longest * factor > kMaxPictureSide)
        factor = double(kMaxPictureSide) / longest;
    return wxSize(static_cast<int>(video.x * factor), static_cast<int>(video.y * factor));
}

}  // namespace

// ---- Open, play, pause ----

void MainFrame::PlayOrPause() {
    const MediaOpenFailure fileState = CheckMediaFile(std::string(m_path.fn_str()));
    if (fileState.problem != MediaOpenProblem::None) {
        ShowOpenFailure(fileState);
        return;
    }
    wxString extension;
    wxFileName::SplitPath(m_path, nullptr, nullptr, &extension);
    extension.MakeLower();

    switch (m_media->GetState()) {
        case wxMEDIASTATE_PLAYING:
            Pause();
            break;
        case wxMEDIASTATE_STOPPED:
            if (OpenStopped(extension)) Resume();
            break;
        case wxMEDIASTATE_PAUSED:
            Resume();
            break;
    }
}

bool MainFrame::OpenStopped(const wxString& extension) {
    if (!m_playback.Open(m_path, extension, m_sizeFactor, *this)) return false;
    wxFileName opened(m_path);
    opened.MakeAbsolute();
    AddRecentFile(m_settings.recentFiles, opened.GetFullPath().utf8_string());
    return true;
}

void MainFrame::ActiveControlChosen() {
    KeepPictureAreaWhileHidden();
}

bool MainFrame::AcceptsVideoSize(int width, int height) const {
    return !IsFarLargerThanEveryScreen(wxSize(width, height));
}

PictureSize MainFrame::SizePicture(int width, int height, double& commentFactor) {
    const wxSize video(width, height);
    // The frame is sized by its client area, the picture over the control bar, and measured
    // once the window manager has answered: outer sizes read back at once are stale under one
    // and include its decorations.
    const int bar = m_controlBar->CalcMin().y;
    wxSize picture;
    if (commentFactor > 0) {
        const wxSize wanted = PictureForFactor(video, commentFactor);
        const int side = CommentListWidthShown();
        const wxSize client = RequestClientSize(*this, wxSize(wanted.x + side, wanted.y + bar));
        m_listRoomInWindow = side > 0;
        KeepOnWorkArea(*this);
        // A window manager may give less than asked: the picture then shrinks with its aspect.
        picture = FitPictureInside(wanted, wxSize(client.x - side, client.y - bar));
        if (picture != wanted && video.y > 0) commentFactor = double(picture.y) / video.y;
        if (wanted.x == 0 || wanted.y == 0) picture = wanted;
    } else {
        // Full screen: the picture fills what the control bar leaves of the screen.
        const wxSize client =
            IsFullScreen() ? RequestFullScreen(*this, true) : ShownClientSize(*this);
        picture = wxSize(client.x, std::max(0, client.y - bar));
        // A video that reports no height cannot scale the comments: they keep their own size.
        commentFactor = video.y > 0 ? double(picture.y) / video.y : 1.0;
    }
    m_panel->Layout();

    m_pictureWidth = m_mediaWidth = picture.x;
    m_pictureHeight = m_mediaHeight = picture.y;
    const wxSize frame = GetSize();
    m_frameWidth = frame.x;
    m_frameHeight = frame.y;
    m_panel->SetDrawSize(picture.x, picture.y);
    // The frame and the comments are made in the screen's own pixels (two per side on a
    // doubled screen), so they stay sharp; the panel shows them 1:1.
    commentFactor *= m_panel->PictureScale();
    const wxSize pixels = m_panel->PicturePixels();
    return PictureSize{pixels.x, pixels.y};
}

void MainFrame::LoadComments(PictureSize pixels, double commentScale) {
    m_commentPicture = pixels;
    m_commentScale = commentScale;
    TranslatingMessagePresenter translated(m_messages);
    m_lastLoadProgress = std::chrono::steady_clock::now();
    m_engine.LoadComments(
        pixels.width, pixels.height, std::string(m_path.fn_str()), commentScale, translated,
        [this](std::uint64_t read, std::uint64_t total) { ShowCommentLoadProgress(read, total); });
    m_commentList->ShowComments(m_engine.Comments());
    RefreshNgEditorWindow(this);
    // Every open, size change and comment reload ends here, after the old decoder, frames and
    // comments were let go and the reader's buffers freed: the moment to hand their pages back.
    ReturnFreedMemory();
}

wxSize MainFrame::PictureForFactor(const wxSize& video, double& factor) const {
    const wxSize exact = ExactPicture(video, factor);
    // What the work area leaves for the picture once the decorations, the control bar and the
    // comment list are in.
    const wxSize decorations = DecorationSize(*this);
    const wxSize room = WorkAreaOf(*this).GetSize() - decorations -
                        wxSize(CommentListWidthShown(), m_controlBar->CalcMin().y);
    const wxSize fitted = FitPictureInside(exact, room);
    if (fitted == exact || fitted.x == 0) return exact;
    factor = double(fitted.y) / video.y;
    return fitted;
}

void MainFrame::KeepPictureAreaWhileHidden() {
    // The active control is hidden while the panel paints the frames; without this a layout pass
    // during playback (a panel shown in the slider row, a window resize) would give its height
    // to the control bar.
    for (MediaCtrl* media : {m_flvMedia, m_swfMedia}) {
        wxSizerItem* item = m_mainSizer->GetItem(media);
        if (!item) continue;
        const int flags = item->GetFlag() & ~wxRESERVE_SPACE_EVEN_IF_HIDDEN;
        item->SetFlag(media == m_media ? flags | wxRESERVE_SPACE_EVEN_IF_HIDDEN : flags);
    }
}

void MainFrame::Resume() {
    m_media->SetVolume(m_volumeSlider->GetValue());
    if (!m_media->Play()) return;
    // Kept on top only once it really plays: a failed play leaves the window as it was.
    if (m_stayOnTop) SetStayOnTop(true);
    TakeSyncPoint();
    m_seekSlider->Enable();
    StartThreads();
    ShowPlayButton(true);
}

void MainFrame::Pause() {
    m_media->Pause();
    SetStayOnTop(false);
    m_engine.Rewind();
    StopThreads();
    ShowPlayButton(false);
}

void MainFrame::StartThreads() {
    KeepPictureAreaWhileHidden();
    StatusTargets targets;
    targets.frame = this;
    targets.text = m_statusText;
    targets.seekSlider = m_seekSlider;
    targets.stopId = ID_STOP;
    targets.words = TranslatedStatusWords();
    m_playback.StartThreads(*m_panel, m_panel->DrawWidth(), m_panel->DrawHeight(),
                            m_engine.Counters(), m_path.utf8_string(), targets);
}

void MainFrame::StopThreads() {
    m_playback.StopThreads();
}

// ---- Stop ----

void MainFrame::StopPlayback(long session) {
    if (!m_playback.Stop(session)) return;
    m_commentList->Clear();
    m_engine.Clear();
    m_seekSlider->SetValue(0);
    ShowPlayButton(false);
    m_seekSlider->Disable();
    SetStayOnTop(false);
    // A drag that began before the stop must not start the stopped video on release.
    m_resumeAfterDrag = false;
}

void MainFrame::OpenHandedOverPath(const wxString& path) {
    OpenFile(path);
}

void MainFrame::OpenFile(const wxString& path) {
    m_path = path;
    StopPlayback();
    PlayOrPause();
}

void MainFrame::ShowOpenFailure(const MediaOpenFailure& failure) {
    m_statusText->SetLabelText(wxString::FromUTF8(OpenFailureStatus(failure, TrUtf8)));
    m_messages.ShowMessage(OpenFailureMessage(failure, m_path.utf8_string(), TrUtf8));
}

void MainFrame::ShowCommentLoadProgress(std::uint64_t read, std::uint64_t total) {
    // A few megabytes read in a blink; only a long load shows (and repaints) at all.
    const auto now = std::chrono::steady_clock::now();
    if (read == 0 || now - m_lastLoadProgress < std::chrono::milliseconds(200)) return;
    m_lastLoadProgress = now;
    const int percent = total > 0 ? static_cast<int>(read * 100 / total) : 0;
    m_statusText->SetLabelText(wxString::Format(Tr("コメント読み込み中 %d%%"), percent));
    // Paint and size events only: no command can run in the middle of the load.
    wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
}

bool MainFrame::IsFarLargerThanEveryScreen(const wxSize& video) const {
    // Four times the largest screen's area, and never less than 8K: a frame beyond that costs
    // hundreds of megabytes per decoded picture and can only be shown shrunk.
    std::int64_t largest = 0;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect area = wxDisplay(i).GetGeometry();
        largest = std::max<std::int64_t>(largest, std::int64_t{area.width} * area.height);
    }
    const std::int64_t bound = std::max<std::int64_t>(4 * largest, std::int64_t{7680} * 4320);
    return std::int64_t{video.x} * video.y > bound;
}

bool MainFrame::GiveKeyToMovie(int keyCode, int character, bool shift) {
    MediaBackendCommonBase* backend = m_media->GetBackend();
    return backend && m_media->GetState() == wxMEDIASTATE_PLAYING &&
           backend->TakeKey(keyCode, character, shift);
}

// ---- Seeking ----

void MainFrame::DragSeekThumb(int seconds) {
    if (m_media->GetState() == wxMEDIASTATE_PLAYING) {
        m_resumeAfterDrag = true;
        m_playback.HoldThreads();
        m_media->Pause();
    }
    ShowSeekStatus(seconds);
}

void MainFrame::ReleaseSeekThumb() {
    if (!m_resumeAfterDrag) return;
    m_media->Play();
    // The comments were held still with the picture; they go on from where it is now.
    TakeSyncPoint();
    m_playback.ReleaseThreads();
    m_resumeAfterDrag = false;
}

void MainFrame::SeekToSecond(int seconds) {
    MediaBackendCommonBase* backend = m_media->GetBackend();
    if (!backend) return;
    const wxLongLong target = std::int64_t{seconds} * 1000;
    if (m_media->GetState() == wxMEDIASTATE_PLAYING) {
        m_playback.HoldThreads();
        m_media->Pause();
        backend->SetPosition(target);
        m_media->Play();
        m_playback.ReleaseThreads();
    } else {
        backend->SetPosition(target);
    }
    // The comment cursor stays: the drawing pass finds its way from it.
    TakeSyncPoint();
}

void MainFrame::ShowSeekStatus(int seconds) {
    MediaBackendCommonBase* backend = m_media->GetBackend();
    const int duration = backend ? WholeSeconds(backend->GetDuration().GetValue()) : 0;
    const std::string line =
        StatusLine(seconds, StatusTail(duration, m_engine.Counters(), TranslatedStatusWords()));
    m_statusText->SetLabelText(wxString::FromUTF8(line));
}

void MainFrame::SeekBy(int seconds) {
    MediaBackendCommonBase* backend = m_media->GetBackend();
    if (!backend || m_media->GetState() == wxMEDIASTATE_STOPPED) return;
    const int duration = std::max(0, WholeSeconds(backend->GetDuration().GetValue()));
    const int now = WholeSeconds(backend->GetPosition().GetValue());
    const int target = std::clamp(now + seconds, 0, duration);
    m_seekSlider->SetValue(target);
    ShowSeekStatus(target);
    SeekToSecond(target);
}
