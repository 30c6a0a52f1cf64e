/*
 * Lists the NG entries with the number of comments each one hits, and turns the add and remove
 * controls into requests to the owner, which changes the lists and the file. Refill rebuilds
 * everything shown from the owner's lists, after a request here or when the frame reports a
 * change. It leaves m_entries, m_counts and the rows in the same order, so a selected row's index
 * finds its entry. The counts come from the comment file, not from the loaded comments, which lack
 * those already hidden.
 */
#include "ui/NgEditorWindow.h"

#include <sys/stat.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "comments/NgPatternSet.h"
#include "ui/InterfaceTexts.h"
#include "ui/SmallWindow.h"

namespace {

const char kWindowName[] = "ngEditorWindow";

// The values are column indexes and must follow the order of the AppendColumn calls. The kind has
// to stay 0, since InsertItem fills the first column.
enum Column { kKindColumn, kEntryColumn, kCountColumn };

// In the order of the kind choice.
constexpr NgEntryKind kKinds[] = {NgEntryKind::User, NgEntryKind::Word, NgEntryKind::Pattern};

wxString KindName(NgEntryKind kind) {
    switch (kind) {
        case NgEntryKind::User:
            return Tr("ユーザー ID");
        case NgEntryKind::Word:
            return Tr("ワード");
        case NgEntryKind::Pattern:
            return Tr("パターン");
    }
    return wxString();
}

// Why entry cannot go into the lists and the file; empty when it can. The file ends a line at
// a line break, and readers cut a user id or word at a comma.
wxString Refusal(const NgEntry& entry, const NgWordList& lists) {
    if (entry.value.empty()) return Tr("空の項目は追加できません");
    if (entry.value.find_first_of("\r\n") != std::string::npos) {
        return Tr("改行を含む項目は追加できません");
    }
    // For example, "a,b" is refused as a word but goes on to the compile check as a pattern.
    if (entry.kind != NgEntryKind::Pattern && entry.value.find(',') != std::string::npos) {
        return Tr("ユーザー ID とワードにはカンマを含められません (パターンなら追加できます)");
    }
    if (entry.kind == NgEntryKind::Pattern) {
        const std::string error = NgPatternCompileError(entry.value);
        if (!error.empty()) {
            return Tr("正規表現として読めないパターンです: ") + wxString::FromUTF8(error);
        }
    }
    const std::vector<NgEntry> entries = lists.Entries();
    if (std::find(entries.begin(), entries.end(), entry) != entries.end()) {
        return Tr("この項目はすでにあります");
    }
    return wxString();
}

}  // namespace

NgEditorWindow::NgEditorWindow(wxWindow* parent, NgEditorOwner& owner)
    : wxDialog(parent, wxID_ANY, Tr("NG 設定"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, kWindowName),
      m_owner(owner) {
    m_list =
        new wxListCtrl(this, ID_NG_EDITOR_LIST, wxDefaultPosition, wxSize(480, 300), wxLC_REPORT);
    m_list->AppendColumn(Tr("種類"), wxLIST_FORMAT_LEFT, 100);
    m_list->AppendColumn(Tr("内容"), wxLIST_FORMAT_LEFT, 260);
    m_list->AppendColumn(Tr("非表示の数"), wxLIST_FORMAT_RIGHT, 100);

    m_kind = new wxChoice(this, ID_NG_EDITOR_KIND);
    for (NgEntryKind kind : kKinds) m_kind->Append(KindName(kind));
    // Index 1 in kKinds is Word, so a new window starts on that kind.
    m_kind->SetSelection(1);
    // Without wxTE_PROCESS_ENTER the control sends no wxEVT_TEXT_ENTER, and Enter would not reach
    // OnAdd.
    m_text = new wxTextCtrl(this, ID_NG_EDITOR_TEXT, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_PROCESS_ENTER);
    auto* add = new wxButton(this, ID_NG_EDITOR_ADD, Tr("追加"));
    auto* remove = new wxButton(this, ID_NG_EDITOR_REMOVE, Tr("選んだ項目を削除"));
    m_message = new wxStaticText(this, ID_NG_EDITOR_MESSAGE, wxString());
    m_message->SetForegroundColour(*wxRED);

    auto* addRow = new wxBoxSizer(wxHORIZONTAL);
    addRow->Add(m_kind, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    addRow->Add(m_text, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    addRow->Add(add, 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    column->Add(remove, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxTOP, 12);
    column->Add(addRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    column->Add(m_message, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);

    Bind(wxEVT_BUTTON, &NgEditorWindow::OnAdd, this, ID_NG_EDITOR_ADD);
    Bind(wxEVT_TEXT_ENTER, &NgEditorWindow::OnAdd, this, ID_NG_EDITOR_TEXT);
    Bind(wxEVT_BUTTON, &NgEditorWindow::OnRemove, this, ID_NG_EDITOR_REMOVE);
    Refill();
    ShowWithCloseButton(this, column);
}

// Null means there is no open comment file or it could not be read. Otherwise the pointer is to
// m_countedComments, which the next call may refill or clear. The file is read again only when its
// path, modification time or size differs from the last good read, so changing entries alone does
// not read it again.
const std::vector<NgCountedComment>* NgEditorWindow::CountedComments() {
    const std::string file = m_owner.OpenCommentFile();
    struct stat info {};
    if (file.empty() || stat(file.c_str(), &info) != 0) {
        m_countedFile.clear();
        m_countedComments.clear();
        return nullptr;
    }
    // Whole nanoseconds, so 5 s and 20 ns become 5000000020 and two writes within one second can
    // still be told apart.
    const std::int64_t changed =
        std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    if (file != m_countedFile || changed != m_countedFileChanged ||
        info.st_size != m_countedFileSize) {
        // Cleared before reading: if the read fails, the empty name matches no later file name and
        // the next call tries again.
        m_countedFile.clear();
        if (ReadCommentsForNgCounts(file, m_countedComments) != CommentFileResult::Read) {
            return nullptr;
        }
        m_countedFile = file;
        m_countedFileChanged = changed;
        m_countedFileSize = info.st_size;
    }
    return &m_countedComments;
}

void NgEditorWindow::Refill() {
    const NgWordList& lists = m_owner.NgLists();
    m_entries = lists.Entries();
    const std::vector<NgCountedComment>* comments = CountedComments();
    // An empty vector stands for "not counted" and puts "-" in the rows, which is different from a
    // count of 0. Otherwise there must be one count per entry, because the loop below indexes both
    // with i.
    m_counts =
        comments ? CountNgEntryHits(lists, m_entries, *comments) : std::vector<std::size_t>();
    m_list->Freeze();
    m_list->DeleteAllItems();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const long row = m_list->InsertItem(static_cast<long>(i), KindName(m_entries[i].kind));
        m_list->SetItem(row, kEntryColumn, wxString::FromUTF8(m_entries[i].value));
        m_list->SetItem(row, kCountColumn,
                        m_counts.empty() ? wxString("-") : wxString::Format("%zu", m_counts[i]));
    }
    m_list->Thaw();
}

void NgEditorWindow::ShowMessage(const wxString& text) {
    m_message->SetLabel(text);
    Layout();
}

// A refused entry stays in the text field to be corrected. Once the owner has been asked, the
// field is cleared even if the write failed, because the entry is already in the lists by then.
void NgEditorWindow::OnAdd(wxCommandEvent&) {
    const int kind = m_kind->GetSelection();
    if (kind < 0) return;
    const NgEntry entry{kKinds[kind], m_text->GetValue().utf8_string()};
    const wxString refusal = Refusal(entry, m_owner.NgLists());
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    const bool written = m_owner.AddNgEntry(entry);
    m_text->Clear();
    ShowMessage(written ? wxString() : Tr("NG ワードファイルに書き込めませんでした"));
    Refill();
}

void NgEditorWindow::OnRemove(wxCommandEvent&) {
    // Holds copies, because the owner may reload the comments during RemoveNgEntries, and that
    // reload calls Refill on this window and replaces m_entries.
    std::vector<NgEntry> removed;
    for (long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        if (static_cast<std::size_t>(row) < m_entries.size()) removed.push_back(m_entries[row]);
    }
    if (removed.empty()) return;
    const bool written = m_owner.RemoveNgEntries(removed);
    ShowMessage(written ? wxString() : Tr("NG ワードファイルに書き込めませんでした"));
    // Needed even though a reload refills the window: with no video open the owner returns before
    // reloading, and the removed rows would stay.
    Refill();
}

// An open window is raised and refilled instead of making a second one. It keeps the owner it was
// built with; the argument only serves a new window.
NgEditorWindow* ShowNgEditorWindow(wxWindow* parent, NgEditorOwner& owner) {
    if (auto* open = dynamic_cast<NgEditorWindow*>(RaiseOpenWindow(parent, kWindowName))) {
        open->Refill();
        return open;
    }
    return new NgEditorWindow(parent, owner);
}

// Does nothing when no such window is open under parent, so callers need not check first.
void RefreshNgEditorWindow(wxWindow* parent) {
    if (auto* open =
            dynamic_cast<NgEditorWindow*>(wxWindow::FindWindowByName(kWindowName, parent))) {
        open->Refill();
    }
}
