// The NG lists window's requests: entries added and removed, applied to the open video at once
// and written to the NG word file.
#include <wx/mediactrl.h>

#include "comments/CommentFileLocator.h"
#include "comments/NgWordFileSave.h"
#include "media/MediaCtrl.h"
#include "ui/MainFrame.h"

NgEditorWindow* MainFrame::ShowNgEditor() {
    return ShowNgEditorWindow(this, *this);
}

std::string MainFrame::OpenCommentFile() const {
    if (m_path.empty()) return std::string();
    return FindCommentFile(std::string(m_path.fn_str()));
}

bool MainFrame::AddNgEntry(const NgEntry& entry) {
    if (!m_engine.NgLists().Add(entry)) return true;
    ShowWithoutHidden(m_engine.ApplyNgLists());
    return WriteNgWordFile({}, {NgEntryLine(entry)});
}

bool MainFrame::RemoveNgEntries(const std::vector<NgEntry>& entries) {
    for (const NgEntry& entry : entries) m_engine.NgLists().Remove(entry);
    // What the entries hid is no longer among the loaded comments: the file has it.
    LoadOpenCommentsAgain();
    return WriteNgWordFile(entries, {});
}

void MainFrame::LoadOpenCommentsAgain() {
    if (m_commentPicture.width == 0 || m_media->GetState() == wxMEDIASTATE_STOPPED) return;
    LoadComments(m_commentPicture, m_commentScale);
    if (m_media->GetState() != wxMEDIASTATE_PLAYING) m_panel->ComposeAgain();
}
