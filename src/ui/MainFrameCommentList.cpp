// The comment list beside the picture, as the frame runs it: shown and hidden (the window grows
// and shrinks by the list's width, so the picture keeps its size; full screen is the picture's
// alone), filled from the engine's comments, following playback and seeking. GUI thread only.
#include "engine/FrameComposer.h"
#include "media/MediaCtrl.h"
#include "ui/CommentListPanel.h"
#include "ui/FrameSizing.h"
#include "ui/MainFrame.h"

void MainFrame::CreateCommentList() {
    m_commentList = new CommentListPanel(this, *this, m_settings.commentListWidth);
    // The picture panel and the list side by side; with the list hidden the picture panel
    // fills the client area as the window's only child did.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_panel, 1, wxEXPAND, 0);
    row->Add(m_commentList, 0, wxEXPAND, 0);
    SetSizer(row, true);
}

void MainFrame::ToggleCommentList() {
    m_settings.commentListShown = !m_settings.commentListShown;
    PlaceCommentList();
}

void MainFrame::PlaceCommentList() {
    const bool fullScreen = IsFullScreen() || m_sizeFactor < 0;
    const bool show = m_settings.commentListShown && !fullScreen;
    const wxSize side(m_commentList->PanelWidth(), 0);
    // Grown before the list shows and shrunk after it hides, so the picture is never squeezed.
    if (show && !m_listRoomInWindow) {
        RequestClientSize(*this, ShownClientSize(*this) + side);
        m_listRoomInWindow = true;
        KeepOnWorkArea(*this);
    }
    m_commentList->Show(show);
    // In full screen the width stays in the windowed size the window manager gives back.
    if (!show && !fullScreen && m_listRoomInWindow) {
        RequestClientSize(*this, ShownClientSize(*this) - side);
        m_listRoomInWindow = false;
    }
    Layout();
}

int MainFrame::CommentListWidthShown() const {
    return m_commentList->IsShown() ? m_commentList->PanelWidth() : 0;
}

std::optional<std::int64_t> MainFrame::PlayingTime() const {
    if (m_media->GetState() != wxMEDIASTATE_PLAYING || !ThreadsRunning()) return std::nullopt;
    return CommentTime(m_clock.Now(), m_syncTick, m_syncPosition);
}

void MainFrame::SeekToComment(const Comment& comment) {
    if (m_media->GetState() == wxMEDIASTATE_STOPPED) return;
    // The whole second at or before its start: the comment is seen coming in.
    const int target = std::max(0, comment.startMs / 1000);
    m_seekSlider->SetValue(target);
    ShowSeekStatus(target);
    SeekToSecond(target);
}
