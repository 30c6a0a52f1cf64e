// The main window's events, each turned into the named command it stands for: the buttons, the
// sliders, the two radio panels, dropped files, closing and the keys. The commands themselves
// live in MainFramePlayback.cpp (open, play, pause, stop, seek) and MainFrameControls.cpp (the
// rest). Everything here runs on the GUI thread.
#include "ui/MainFrame.h"

namespace {

constexpr int kKeySeekSeconds = 5;
constexpr int kKeyVolumeStep = 5;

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

    void MainFrame::OnPlay(wxCommandEvent&) {
    PlayOrPause();
}

void MainFrame::OnStop(wxCommandEvent& event) {
    // The status thread's end-of-video click carries its playback's number; a click of the
    // button carries 0.
    StopPlayback(event.GetExtraLong());
}

void MainFrame::OnDropFiles(wxDropFilesEvent& event) {
    if (event.GetNumberOfFiles() < 1) return;
    OpenFile(event.GetFiles()[0]);
}

void MainFrame::OnClose(wxCloseEvent&) {
    SaveSettings();
    Destroy();
}

void MainFrame::OnCommentButton(wxCommandEvent&) {
    TogglePanel(m_commentPanel);
}

void MainFrame::OnWindowButton(wxCommandEvent&) {
    TogglePanel(m_sizePanel);
}

void MainFrame::OnLock(wxCommandEvent&) {
    ToggleStayOnTop();
}

void MainFrame::OnShadow(wxCommandEvent&) {
    ToggleShadow();
}

void MainFrame::OnSeekTrack(wxScrollEvent& event) {
    DragSeekThumb(event.GetPosition());
}

void MainFrame::OnSeekRelease(wxScrollEvent&) {
    ReleaseSeekThumb();
}

void MainFrame::OnSeek(wxScrollEvent& event) {
    SeekToSecond(event.GetPosition());
}

void MainFrame::OnVolume(wxScrollEvent& event) {
    ApplyVolume(event.GetPosition());
}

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

void MainFrame::OnCharHook(wxKeyEvent& event) {
    // Typing in the comment list's search field (or moving in its rows) is not a command.
    if (m_commentList->WantsKey(event)) {
        event.Skip();
        return;
    }
    const int modifiers = event.GetModifiers();
    // A playing movie whose buttons ask for this key (press Enter to start) takes it first.
    if ((modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT) &&
        GiveKeyToMovie(event.GetKeyCode(), event.GetUnicodeKey(), modifiers == wxMOD_SHIFT))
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
    switch (event.GetKeyCode()) {
        case WXK_SPACE:
            PlayOrPause();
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
            ToggleShadow();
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
        case 'L':
            ToggleCommentList();
            break;
        case 'N':
            ShowNgEditor();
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
