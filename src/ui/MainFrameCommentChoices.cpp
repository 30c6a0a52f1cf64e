// The comment display choices: the Comments submenu's items and the window with all of them,
// applied to the engine and the open video at once.
#include "media/MediaCtrl.h"
#include "ui/CommentChoicesWindow.h"
#include "ui/MainFrame.h"

void MainFrame::ApplyCommentChoices(const CommentChoices& choices) {
    const bool reload = CommentEngine::NeedsReload(m_engine.Choices(), choices);
    m_engine.SetChoices(choices);
    m_settings.comments = choices;
    ShowChoicesInCommentChoicesWindow(this, choices);
    // Density, duration and size are decided while the comments are laid out.
    if (reload) LoadOpenCommentsAgain();
    m_panel->Refresh();
}

wxDialog* MainFrame::ShowCommentChoicesWindow() {
    return ::ShowCommentChoicesWindow(
        this, [this] { return m_settings.comments; },
        [this](const CommentChoices& choices) { ApplyCommentChoices(choices); });
}

void MainFrame::OnCommentChoicesMenu(wxCommandEvent& event) {
    CommentChoices choices = m_settings.comments;
    switch (event.GetId()) {
        case ID_MENU_MERGE_REPEATS:
            choices.mergeRepeats = !choices.mergeRepeats;
            ApplyCommentChoices(choices);
            break;
        case ID_MENU_SIZE_FOLLOWS_PICTURE:
            choices.sizeFollowsPicture = !choices.sizeFollowsPicture;
            ApplyCommentChoices(choices);
            break;
        case ID_MENU_COMMENT_CHOICES:
            ShowCommentChoicesWindow();
            break;
        default:
            event.Skip();
            break;
    }
}
