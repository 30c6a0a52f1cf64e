// The picture's right-click menu, the open dialog and the commands only the menu and the newer
// keys reach: comment limit steps, hiding the comments, the position flash, the keys and About
// windows.
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <algorithm>
#include <filesystem>

#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"
#include "media/StatusLine.h"
#include "ui/AboutWindow.h"
#include "ui/InterfaceTexts.h"
#include "ui/KeysWindow.h"
#include "ui/MainFrame.h"
#include "ui/PositionFlash.h"

namespace {

// Must stay in ascending order, since StepCommentLimit runs a binary search over it. OnMenuCommand
// also indexes it by a menu id's distance from ID_MENU_LIMIT_0.
constexpr int kCommentLimits[] = {0, 100, 200};

}  // namespace

// The chooser and the real dialog both report a cancel as an empty path, and then OpenFile is not
// called, so what plays now goes on undisturbed.
void MainFrame::ShowOpenDialog() {
    wxString chosen;
    if (m_chooseVideo) {
        chosen = m_chooseVideo(this);
    } else {
        // The dialog starts in the current video's folder; with no video path yet the folder stays
        // empty and the toolkit picks one.
        const wxString folder = m_path.empty() ? wxString() : wxFileName(m_path).GetPath();
        wxFileDialog dialog(this, Tr("動画を開く"), folder, wxString(), OpenDialogWildcard(),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK) chosen = dialog.GetPath();
    }
    if (!chosen.empty()) OpenFile(chosen);
}

PictureMenuState MainFrame::MenuState() const {
    PictureMenuState state;
    state.recentFiles = m_settings.recentFiles;
    state.sizeFactor = m_sizeFactor;
    state.commentLimit = m_engine.Limit();
    state.shadow = m_engine.Shadow();
    state.stayOnTop = m_stayOnTop;
    state.onComment = m_menuComment.found;
    // A found comment may lack a user id or text, so each NG item gets a flag of its own beside
    // onComment.
    state.commentHasUser = m_menuComment.found && !m_menuComment.userId.empty();
    state.commentHasText = m_menuComment.found && !m_menuComment.text.empty();
    state.ngIgnoreCaseAndWidth = m_engine.NgLists().FoldsCaseAndWidth();
    state.commentList = m_settings.commentListShown;
    state.commentChoices = m_settings.comments;
    return state;
}

void MainFrame::OnPictureMenu(wxContextMenuEvent& event) {
    // Only the picture: the controls below it keep their own right click.
    if (event.GetEventObject() != m_panel) {
        event.Skip();
        return;
    }
    // Has to come before MenuState(), which reads the m_menuComment set here.
    FindMenuComment(event.GetPosition());
    const std::unique_ptr<wxMenu> menu = MakePictureMenu(MenuState());
    if (m_popUpMenu) {
        m_popUpMenu(m_panel, *menu);
    } else {
        // PopupMenu returns only once the menu has closed, so the menu can be freed at the end of
        // this function.
        m_panel->PopupMenu(menu.get());
    }
}

void MainFrame::OnMenuCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id >= ID_MENU_RECENT_FIRST && id <= ID_MENU_RECENT_LAST) {
        const std::size_t index = static_cast<std::size_t>(id - ID_MENU_RECENT_FIRST);
        // The id range may be wider than the list is long, so an id past its end does nothing.
        // FromUTF8 builds a new string, which stays valid even if opening the file changes the
        // list.
        if (index < m_settings.recentFiles.size()) {
            OpenFile(wxString::FromUTF8(m_settings.recentFiles[index]));
        }
        return;
    }
    switch (id) {
        case ID_MENU_OPEN:
            ShowOpenDialog();
            break;
        case ID_MENU_SIZE_10:
        case ID_MENU_SIZE_15:
        case ID_MENU_SIZE_20:
        case ID_MENU_SIZE_FULL: {
            // A table rather than id arithmetic, because the control ids are not in size order:
            // offset 1 is "1.5", id 1038, and offset 2 is "2.0", id 1037.
            const wxWindowID sizes[] = {ID_SIZE_10, ID_SIZE_15, ID_SIZE_20, ID_SIZE_FULL};
            SetSizeMode(sizes[id - ID_MENU_SIZE_10]);
            SelectSizeRadio();
            break;
        }
        case ID_MENU_LIMIT_0:
        case ID_MENU_LIMIT_100:
        case ID_MENU_LIMIT_200:
            ChooseCommentLimit(kCommentLimits[id - ID_MENU_LIMIT_0]);
            break;
        case ID_MENU_SHADOW:
            ToggleShadow();
            break;
        case ID_MENU_STAY_ON_TOP:
            ToggleStayOnTop();
            break;
        case ID_MENU_KEYS:
            ShowKeysWindow(this);
            break;
        case ID_MENU_ABOUT:
            ShowAbout();
            break;
        case ID_MENU_NG_HIDE_USER:
            HideMenuCommentUser();
            break;
        case ID_MENU_NG_HIDE_TEXT:
            HideMenuCommentText();
            break;
        case ID_MENU_NG_IGNORE_CASE_WIDTH:
            ToggleNgIgnoreCaseAndWidth();
            break;
        case ID_MENU_NG_EDITOR:
            ShowNgEditor();
            break;
        case ID_MENU_COMMENT_LIST:
            ToggleCommentList();
            break;
        default:
            event.Skip();
            break;
    }
}

// Sets the engine and brings the radio buttons in line. SetValue sends no radio event, so OnRadio
// does not run, and an open comment panel stays open, unlike with SetCommentLimit.
void MainFrame::ChooseCommentLimit(int limit) {
    m_engine.SetLimit(limit);
    m_commentNoneRadio->SetValue(limit == 0);
    m_comment100Radio->SetValue(limit == 100);
    m_comment200Radio->SetValue(limit == 200);
}

void MainFrame::StepCommentLimit(int direction) {
    const int now = m_engine.Limit();
    const int* first = std::begin(kCommentLimits);
    const int* last = std::end(kCommentLimits);
    // The next step up or down from the limit now, which may lie between the steps.
    if (direction > 0) {
        // The first step above now: 100 gives 200, and so does 150. At 200 or more there is none
        // and the limit stays.
        const int* next = std::upper_bound(first, last, now);
        if (next != last) ChooseCommentLimit(*next);
    } else {
        // The first step not below now, so the one before it is the next lower: 150 finds 200 and
        // takes 100, while 100 finds itself and takes 0. At 0 nothing precedes it and the limit
        // stays.
        const int* next = std::lower_bound(first, last, now);
        if (next != first) ChooseCommentLimit(*(next - 1));
    }
}

void MainFrame::ToggleComments() {
    if (m_engine.Limit() > 0) {
        // Only this command stores the limit. If the comments were hidden another way, such as by
        // stepping down to 0, the next toggle brings back the value stored here earlier, or the
        // default.
        m_limitBeforeHiding = m_engine.Limit();
        ChooseCommentLimit(0);
    } else {
        ChooseCommentLimit(m_limitBeforeHiding > 0 ? m_limitBeforeHiding
                                                   : CommentEngine::kDefaultLimit);
    }
}

void MainFrame::FlashPosition() {
    MediaBackendCommonBase* backend = m_media->GetBackend();
    // The backend may be null, and open guards both reads below; with nothing open the flash shows
    // zero for position and duration.
    const bool open = backend && m_media->GetState() != wxMEDIASTATE_STOPPED;
    const int position = open ? WholeSeconds(backend->GetPosition().GetValue()) : 0;
    const int duration = open ? WholeSeconds(backend->GetDuration().GetValue()) : 0;
    m_positionFlash->Show(FormatTime(position) + " / " + FormatTime(duration));
}

void MainFrame::ShowAbout() {
    AboutFacts facts;
    facts.settingsFile = m_settings.FilePath();
    facts.ngWordFile = NgWordFilePath();
    facts.skinFolders = m_skinFolders;
    ShowAboutWindow(this, facts);
}
