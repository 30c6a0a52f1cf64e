// NG entries made from the picture: the comment under a right click, hiding its user or its
// text at once, and how NG words compare. The entry goes into the NG word file as well.
#include <wx/mediactrl.h>

#include <cstdio>
#include <filesystem>

#include "comments/NgPatternSet.h"
#include "comments/NgTextFold.h"
#include "comments/NgWordFileSave.h"
#include "media/MediaCtrl.h"
#include "ui/MainFrame.h"

namespace {

// A text readers would cut at a comma or a line break goes in as a pattern instead.
bool FitsAsWord(const std::string& text) {
    return text.find_first_of(",\r\n") == std::string::npos;
}

}  // namespace

std::string MainFrame::NgWordFilePath() const {
    return (std::filesystem::path(m_programFolder) / "NGword.ini").string();
}

void MainFrame::FindMenuComment(const wxPoint& at) {
    m_menuComment = MenuComment{};
    // A menu opened from the keyboard has no position.
    if (at == wxDefaultPosition) return;
    const wxPoint client = m_panel->ScreenToClient(at);
    if (client.x < 0 || client.y < 0 || client.x >= m_panel->DrawWidth() ||
        client.y >= m_panel->DrawHeight()) {
        return;
    }
    // Comments are placed in the picture's device pixels.
    const double scale = m_panel->PictureScale();
    const Comment* comment = m_engine.CommentDrawnAt(static_cast<int>(client.x * scale),
                                                     static_cast<int>(client.y * scale));
    if (!comment) return;
    m_menuComment.found = true;
    m_menuComment.userId.assign(comment->userId);
    m_menuComment.text.assign(comment->text);
}

void MainFrame::HideMenuCommentUser() {
    const std::string& userId = m_menuComment.userId;
    // An id readers would cut short is not written; none of the service's ids is like that.
    if (!m_menuComment.found || userId.empty() || !FitsAsWord(userId)) return;
    if (m_engine.NgLists().AddUser(userId)) ApplyNewNgEntry(NgUserLine(userId));
}

void MainFrame::HideMenuCommentText() {
    const std::string& text = m_menuComment.text;
    if (!m_menuComment.found || text.empty()) return;
    NgWordList& lists = m_engine.NgLists();
    if (FitsAsWord(text)) {
        if (lists.AddWord(text)) ApplyNewNgEntry(NgWordLine(text));
        return;
    }
    // Patterns see the text folded when the lists fold.
    const std::string pattern =
        LiteralNgPattern(lists.FoldsCaseAndWidth() ? FoldNgText(text) : text);
    if (lists.AddPattern(pattern)) ApplyNewNgEntry(NgPatternLine(pattern));
}

void MainFrame::ToggleNgIgnoreCaseAndWidth() {
    NgWordList& lists = m_engine.NgLists();
    lists.SetFoldsCaseAndWidth(!lists.FoldsCaseAndWidth());
    if (lists.FoldsCaseAndWidth()) {
        // More comments match now: they leave the loaded ones.
        ShowWithoutHidden(m_engine.ApplyNgLists());
    } else {
        // Those only the folding hid come back from the file.
        LoadOpenCommentsAgain();
    }
    RefreshNgEditorWindow(this);
}

void MainFrame::ShowWithoutHidden(std::size_t hidden) {
    if (hidden == 0) return;
    // The list's rows point into the comments that were just compacted.
    m_commentList->ShowComments(m_engine.Comments());
    // Playing, the next frame is composed without them anyway.
    if (m_media && m_media->GetState() != wxMEDIASTATE_PLAYING) m_panel->ComposeAgain();
}

void MainFrame::ApplyNewNgEntry(const std::string& line) {
    m_menuComment = MenuComment{};
    ShowWithoutHidden(m_engine.ApplyNgLists());
    WriteNgWordFile({}, {line});
    RefreshNgEditorWindow(this);
}

bool MainFrame::WriteNgWordFile(const std::vector<NgEntry>& removed,
                                const std::vector<std::string>& added) {
    const std::string path = NgWordFilePath();
    if (RewriteNgWordFile(path, removed, added)) return true;
    std::fprintf(stderr,
                 "telvo: %s: could not be written; the NG lists as changed hold until the "
                 "player closes\n",
                 path.c_str());
    return false;
}
