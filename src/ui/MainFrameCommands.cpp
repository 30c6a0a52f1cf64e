// The commands behind the main window's controls and keys: open, play and pause; stop; the two
// radio panels; lock and shadow; seeking; volume; comment limit and picture size; dropped files
// and a path handed over by a second start. Everything here runs on the GUI thread.
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filename.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"
#include "media/MovieThread.h"
#include "media/StatusLine.h"
#include "media/StatusThread.h"
#include "ui/FrameSizing.h"
#include "ui/InterfaceTexts.h"
#include "ui/MainFrame.h"
#include "ui/OpenFailureText.h"
#include "ui/RecentFiles.h"

namespace {

constexpr int kKeySeekSeconds = 5;
constexpr int kKeyVolumeStep = 5;
constexpr double kFullScreenFactor = -2.0;

// No window or image holds a picture much larger; a factor typed into the settings file by hand
// (10000 %) must not ask for one.
constexpr int kMaxPictureSide = 8192;

// The picture for a video of size video at factor (> 0), each side truncated toward zero.
// factor is lowered, and returned lowered, when a side would exceed kMaxPictureSide.
wxSize PictureSize(const wxSize& video, double& factor) {
    const int longest = std::max(video.x, video.y);
    if (longest > 0 && longest * factor > kMaxPictureSide)
        factor = double(kMaxPictureSide) / longest;
    return wxSize(static_cast<int>(video.x * factor), static_cast<int>(video.y * factor));
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_CLOSE(MainFrame::OnClose)
    EVT_BUTTON(ID_PLAY, MainFrame::OnPlay)
    EVT_BUTTON(ID_STOP, MainFrame::OnStop)
    EVT_BUTTON(ID_COMMENT, MainFrame::OnCommentButton)
    EVT_BUTTON(ID_WINDOW, MainFrame::OnWindowButton)
    EVT_BUTTON(ID_LOCK, MainFrame::OnLock)
    EVT_BUTTON(ID_SHADOW, MainFrame::OnShadow)
    EVT_COMMAND_SCROLL_THUMBTRACK(ID_SEEK, MainFrame::OnSeekTrack)
    EVT_COMMAND_SCROLL_THUMBRELEASE(ID_SEEK, MainFrame::OnSeekRelease)
    EVT_COMMAND_SCROLL_CHANGED(ID_SEEK, MainFrame::OnSeek)
    EVT_COMMAND_SCROLL_CHANGED(ID_VOLUME, MainFrame::OnVolume)
    EVT_RADIOBUTTON(wxID_ANY, MainFrame::OnRadio)
    EVT_DROP_FILES(MainFrame::OnDropFiles)
    EVT_CHAR_HOOK(MainFrame::OnCharHook)
wxEND_EVENT_TABLE()
    // clang-format on

    // ---- Open, play, pause ----

    void MainFrame::OnPlay(wxCommandEvent&) {
    const MediaOpenFailure fileState = CheckMediaFile(std::string(m_path.fn_str()));
    if (fileState.problem != MediaOpenProblem::None) {
        ShowOpenFailure(fileState);
        return;
    }
    wxString extension;
    wxFileName::SplitPath(m_path, nullptr, nullptr, &extension);
    extension.MakeLower();

    double commentFactor = m_sizeFactor;
    switch (m_media->GetState()) {
        case wxMEDIASTATE_PLAYING:
            Pause();
            break;
        case wxMEDIASTATE_STOPPED:
            if (OpenStopped(extension, commentFactor)) Resume();
            break;
        case wxMEDIASTATE_PAUSED:
            Resume();
            break;
    }
}

bool MainFrame::OpenStopped(const wxString& extension, double& commentFactor) {
    ChooseMediaForExtension(extension);
    if (!m_media->Load(m_path)) {
        MediaBackendCommonBase* failed = m_media->GetBackend();
        ShowOpenFailure(failed ? failed->LastOpenFailure()
                               : MediaOpenFailure{MediaOpenProblem::NotMedia, {}, {}, 0, 0});
        return false;
    }
    // The video's own size. The control's best size would be the same but never less than the
    // control's creation size (100 x 100), which would enlarge a small or empty video.
    MediaBackendCommonBase* backend = m_media->GetBackend();
    const wxSize video = backend ? backend->GetVideoSize() : wxSize(0, 0);
    if (IsFarLargerThanEveryScreen(video)) {
        m_media->Stop();
        m_media->Load(wxString());  // lets the decoder and its frames go
        ShowOpenFailure(MediaOpenFailure{MediaOpenProblem::TooLarge, {}, {}, video.x, video.y});
        return false;
    }

    // The frame is sized by its client area, the picture over the control bar, and measured
    // once the window manager has answered: outer sizes read back at once are stale under one
    // and include its decorations.
    const int bar = m_controlBar->CalcMin().y;
    wxSize picture;
    if (commentFactor > 0) {
        const wxSize wanted = PictureForFactor(video, commentFactor);
        const wxSize client = RequestClientSize(*this, wxSize(wanted.x, wanted.y + bar));
        KeepOnWorkArea(*this);
        // A window manager may give less than asked: the picture then shrinks with its aspect.
        picture = FitPictureInside(wanted, wxSize(client.x, client.y - bar));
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
    UsePictureSize(picture, commentFactor);
    wxFileName opened(m_path);
    opened.MakeAbsolute();
    AddRecentFile(m_settings.recentFiles, opened.GetFullPath().utf8_string());
    return true;
}

wxSize MainFrame::PictureForFactor(const wxSize& video, double& factor) const {
    const wxSize exact = PictureSize(video, factor);
    // What the work area leaves for the picture once the decorations and the control bar
    // are in.
    const wxSize decorations = DecorationSize(*this);
    const wxSize room =
        WorkAreaOf(*this).GetSize() - decorations - wxSize(0, m_controlBar->CalcMin().y);
    const wxSize fitted = FitPictureInside(exact, room);
    if (fitted == exact || fitted.x == 0) return exact;
    factor = double(fitted.y) / video.y;
    return fitted;
}

void MainFrame::UsePictureSize(const wxSize& picture, double commentFactor) {
    m_pictureWidth = m_mediaWidth = picture.x;
    m_pictureHeight = m_mediaHeight = picture.y;
    const wxSize frame = GetSize();
    m_frameWidth = frame.x;
    m_frameHeight = frame.y;

    m_panel->SetDrawSize(picture.x, picture.y);
    // The frame and the comments are made in the screen's own pixels (two per side on a
    // doubled screen), so they stay sharp; the panel shows them 1:1.
    const wxSize pixels = m_panel->PicturePixels();
    if (MediaBackendCommonBase* backend = m_media->GetBackend()) {
        backend->SetDrawSize(pixels.x, pixels.y);
    }
    TranslatingMessagePresenter translated(m_messages);
    m_lastLoadProgress = std::chrono::steady_clock::now();
    m_engine.LoadComments(
        pixels.x, pixels.y, std::string(m_path.fn_str()), commentFactor * m_panel->PictureScale(),
        translated,
        [this](std::uint64_t read, std::uint64_t total) { ShowCommentLoadProgress(read, total); });
}

void MainFrame::ChooseMediaForExtension(const wxString& extension) {
    MediaCtrl* chosen = nullptr;
    if (extension == "swf") {
        chosen = m_swfMedia;
    } else if (extension == "flv" || extension == "mp4") {
        chosen = m_flvMedia;
    }
    if (!chosen) return;  // anything else goes to the control that is active now
    m_media = chosen;
    (chosen == m_swfMedia ? m_flvMedia : m_swfMedia)->Hide();
    chosen->Show();
    KeepPictureAreaWhileHidden();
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

// ---- Threads ----

void MainFrame::StartThreads() {
    KeepPictureAreaWhileHidden();
    if (!m_movieThread) {
        m_movieThread = new MovieThread(*m_media, *m_panel, m_panel->DrawWidth(),
                                        m_panel->DrawHeight(), m_paintInterval);
        if (m_movieThread->Run() != wxTHREAD_NO_ERROR) {
            delete m_movieThread;
            m_movieThread = nullptr;
        }
    }
    if (!m_statusThread) {
        StatusTargets targets;
        targets.frame = this;
        targets.text = m_statusText;
        targets.seekSlider = m_seekSlider;
        targets.stopId = ID_STOP;
        targets.session = m_playSession;
        targets.words = TranslatedStatusWords();
        m_statusThread =
            new StatusThread(*m_media, m_engine.Counters(), m_path.utf8_string(), targets);
        if (m_statusThread->Run() != wxTHREAD_NO_ERROR) {
            delete m_statusThread;
            m_statusThread = nullptr;
        }
    }
}

namespace {

// Asks a joinable playback thread to end, waits for it and deletes it. The threads never wait
// for the GUI thread without giving way to an end request, so waiting here cannot deadlock.
// Wait, not the library's Delete: Delete skips the join of a thread that has already left its
// loop by itself, and the thread may then still be finishing inside the object deleted here.
template <typename Thread>
void EndThread(Thread*& thread) {
    if (!thread) return;
    thread->RequestEnd();
    thread->Wait();
    delete thread;
    thread = nullptr;
}

}  // namespace

void MainFrame::StopThreads() {
    EndThread(m_movieThread);
    EndThread(m_statusThread);
}

void MainFrame::HoldThreads() {
    if (m_movieThread) m_movieThread->Hold();
    if (m_statusThread) m_statusThread->Hold();
}

void MainFrame::ReleaseThreads() {
    if (m_movieThread) m_movieThread->Release();
    if (m_statusThread) m_statusThread->Release();
}

// ---- Stop ----

void MainFrame::OnStop(wxCommandEvent& event) {
    // The status thread's end-of-video click carries its playback's number; one queued before
    // another stop (a drop, a size change) would otherwise stop the next video as it starts.
    const long session = event.GetExtraLong();
    if (session != 0 && session != m_playSession) return;
    ++m_playSession;

    m_media->Stop();
    StopThreads();
    m_engine.Clear();
    m_seekSlider->SetValue(0);
    ShowPlayButton(false);
    m_seekSlider->Disable();
    SetStayOnTop(false);
    // A drag that began before the stop must not start the stopped video on release.
    m_resumeAfterDrag = false;
}

void MainFrame::OpenHandedOverPath(const wxString& path) {
    m_path = path;
    wxCommandEvent none;
    OnStop(none);
    OnPlay(none);
}

void MainFrame::OnDropFiles(wxDropFilesEvent& event) {
    if (event.GetNumberOfFiles() < 1) return;
    OpenFile(event.GetFiles()[0]);
}

void MainFrame::OnClose(wxCloseEvent&) {
    SaveSettings();
    Destroy();
}

// ---- Buttons ----

void MainFrame::OnCommentButton(wxCommandEvent&) {
    TogglePanel(m_commentPanel);
}

void MainFrame::OnWindowButton(wxCommandEvent&) {
    TogglePanel(m_sizePanel);
}

void MainFrame::TogglePanel(wxWindow* panel) {
    const bool open = panel->IsShown();
    m_volumeSlider->Show(open);
    panel->Show(!open);
    m_sliderRow->Layout();
}

void MainFrame::OnLock(wxCommandEvent&) {
    m_stayOnTop = !m_stayOnTop;
    m_lockButton->SetBitmapLabel(ButtonPicture(m_stayOnTop ? "lock_hover" : "lock",
                                               m_lockButton->GetBitmapLabel().GetWidth()));
    SetStayOnTop(m_stayOnTop);
}

void MainFrame::OnShadow(wxCommandEvent&) {
    const bool on = !m_engine.Shadow();
    m_engine.SetShadow(on);
    m_shadowButton->SetBitmapLabel(
        ButtonPicture(on ? "shadow" : "shadow_hover", m_shadowButton->GetBitmapLabel().GetWidth()));
}

void MainFrame::SetStayOnTop(bool on) {
    const long style = GetWindowStyleFlag();
    const long wanted = on ? style | wxSTAY_ON_TOP : style & ~wxSTAY_ON_TOP;
    if (wanted != style) SetWindowStyleFlag(wanted);
}

void MainFrame::ShowPlayButton(bool playing) {
    SetButtonPictures(m_playButton, playing ? "pause" : "play",
                      playing ? "pause_hover" : "play_hover");
}

void MainFrame::SetButtonPictures(wxBitmapButton* button, const wxString& normal,
                                  const wxString& hover) {
    // A picture missing from the skin keeps the size of the one it replaces.
    const int size = std::max(1, button->GetBitmapLabel().GetWidth());
    button->SetBitmapLabel(ButtonPicture(normal, size));
    button->SetBitmapCurrent(ButtonPicture(hover, size));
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

// ---- Seeking ----

void MainFrame::OnSeekTrack(wxScrollEvent& event) {
    if (m_media->GetState() == wxMEDIASTATE_PLAYING) {
        m_resumeAfterDrag = true;
        HoldThreads();
        m_media->Pause();
    }
    ShowSeekStatus(event.GetPosition());
}

void MainFrame::OnSeekRelease(wxScrollEvent&) {
    if (!m_resumeAfterDrag) return;
    m_media->Play();
    // The comments were held still with the picture; they go on from where it is now.
    TakeSyncPoint();
    ReleaseThreads();
    m_resumeAfterDrag = false;
}

void MainFrame::OnSeek(wxScrollEvent& event) {
    SeekToSecond(event.GetPosition());
}

void MainFrame::SeekToSecond(int seconds) {
    MediaBackendCommonBase* backend = m_media->GetBackend();
    if (!backend) return;
    const wxLongLong target = std::int64_t{seconds} * 1000;
    if (m_media->GetState() == wxMEDIASTATE_PLAYING) {
        HoldThreads();
        m_media->Pause();
        backend->SetPosition(target);
        m_media->Play();
        ReleaseThreads();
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

// ---- Volume ----

void MainFrame::OnVolume(wxScrollEvent& event) {
    ApplyVolume(event.GetPosition());
}

void MainFrame::ApplyVolume(int percent) {
    if (MediaBackendCommonBase* backend = m_media->GetBackend()) backend->SetVolume(percent);
}

void MainFrame::SetVolumePercent(int percent) {
    m_volumeSlider->SetValue(percent);
    ApplyVolume(percent);
}

// ---- Radio panels: comment limit and picture size ----

void MainFrame::OnRadio(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_COMMENT_NONE:
            SetCommentLimit(0);
            break;
        case ID_COMMENT_100:
            SetCommentLimit(100);
            break;
        case ID_COMMENT_200:
            SetCommentLimit(200);
            break;
        case ID_SIZE_10:
        case ID_SIZE_15:
        case ID_SIZE_20:
        case ID_SIZE_FULL:
            SetSizeMode(event.GetId());
            break;
        default:
            break;
    }
}

void MainFrame::SetCommentLimit(int limit) {
    m_engine.SetLimit(limit);
    m_commentPanel->Hide();
    m_volumeSlider->Show();
    m_sliderRow->Layout();
}

void MainFrame::SetSizeMode(wxWindowID id) {
    switch (id) {
        case ID_SIZE_10:
            ApplySizeFactor(1.0);
            break;
        case ID_SIZE_20:
            ApplySizeFactor(2.0);
            break;
        case ID_SIZE_15:
            ApplySizeFactor(1.5);
            break;
        case ID_SIZE_FULL:
            ApplySizeFactor(kFullScreenFactor);
            break;
        default:
            break;
    }
}

void MainFrame::ApplySizeFactor(double factor) {
    if (factor < 0 && m_sizeFactor > 0) m_factorBeforeFullScreen = m_sizeFactor;
    m_sizeFactor = factor;
    if (IsFullScreen() && factor >= 0) SwitchFullScreen(false);
    if (!IsFullScreen() && factor < 0) SwitchFullScreen(true);
    m_sizePanel->Hide();
    m_volumeSlider->Show();
    m_sliderRow->Layout();
    SelectSizeRadio();  // a key may have chosen the size

    // The current video starts again from its beginning at the new size.
    wxCommandEvent none;
    OnStop(none);
    OnPlay(none);
}

void MainFrame::SwitchFullScreen(bool on) {
    // The control holds the picture area in the sizer while the frame changes size.
    const bool wasShown = m_media->IsShown();
    m_media->Show();
    RequestFullScreen(*this, on);
    m_media->Show(wasShown);
    m_panel->Layout();
}

// ---- Keyboard ----

void MainFrame::OnCharHook(wxKeyEvent& event) {
    const int modifiers = event.GetModifiers();
    // A playing movie whose buttons ask for this key (press Enter to start) takes it first.
    MediaBackendCommonBase* backend = m_media->GetBackend();
    if ((modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT) && backend &&
        m_media->GetState() == wxMEDIASTATE_PLAYING &&
        backend->TakeKey(event.GetKeyCode(), event.GetUnicodeKey(), modifiers == wxMOD_SHIFT))
        return;
    if (modifiers == wxMOD_CONTROL) {
        switch (event.GetKeyCode()) {
            case 'O':
                ShowOpenDialog();
                return;
            case 'Q':
            case 'W':
                Close();
                return;
        }
    }
    if (modifiers == wxMOD_SHIFT) {
        switch (event.GetKeyCode()) {
            case WXK_LEFT:
                SeekBy(-1);
                return;
            case WXK_RIGHT:
                SeekBy(1);
                return;
        }
    }
    if (modifiers != wxMOD_NONE) {
        event.Skip();
        return;
    }
    wxCommandEvent none;
    switch (event.GetKeyCode()) {
        case WXK_SPACE:
            OnPlay(none);
            break;
        case WXK_LEFT:
            SeekBy(-kKeySeekSeconds);
            break;
        case WXK_RIGHT:
            SeekBy(kKeySeekSeconds);
            break;
        case WXK_UP:
            ChangeVolume(kKeyVolumeStep);
            break;
        case WXK_DOWN:
            ChangeVolume(-kKeyVolumeStep);
            break;
        case 'F':
            ToggleFullScreen();
            break;
        case WXK_ESCAPE:
            if (m_sizeFactor < 0) {
                ToggleFullScreen();
            } else {
                event.Skip();
            }
            break;
        case 'S':
            OnShadow(none);
            break;
        case 'M':
            ToggleMute();
            break;
        case 'C':
            ToggleComments();
            break;
        case '[':
            StepCommentLimit(-1);
            break;
        case ']':
            StepCommentLimit(1);
            break;
        case 'O':
            FlashPosition();
            break;
        case '1':
            SetSizeMode(ID_SIZE_10);
            SelectSizeRadio();
            break;
        case '2':
            SetSizeMode(ID_SIZE_15);
            SelectSizeRadio();
            break;
        case '3':
            SetSizeMode(ID_SIZE_20);
            SelectSizeRadio();
            break;
        default:
            event.Skip();
            break;
    }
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

void MainFrame::ChangeVolume(int percent) {
    SetVolumePercent(std::clamp(m_volumeSlider->GetValue() + percent, 0, 100));
}

void MainFrame::ToggleMute() {
    const int volume = m_volumeSlider->GetValue();
    if (volume > 0) {
        m_volumeBeforeMute = volume;
        SetVolumePercent(0);
    } else {
        SetVolumePercent(m_volumeBeforeMute > 0 ? m_volumeBeforeMute : 100);
    }
}

void MainFrame::ToggleFullScreen() {
    ApplySizeFactor(m_sizeFactor < 0 ? m_factorBeforeFullScreen : kFullScreenFactor);
}
