#include "ui/CommentListPanel.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "ui/InterfaceTexts.h"

// The list control asks for each cell it draws; the rows answer from the engine's comments.
class CommentListPanel::VirtualRows : public wxListCtrl {
  public:
    VirtualRows(wxWindow* parent, const CommentListRows& rows)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_NONE,
                     wxDefaultValidator, "commentRows"),
          m_rows(rows) {}

  private:
    wxString OnGetItemText(long item, long column) const override {
        if (item < 0 || column < 0 || column >= CommentListRows::kColumnCount) return wxString();
        return wxString::FromUTF8(m_rows.Cell(static_cast<std::size_t>(item),
                                              static_cast<CommentListRows::Column>(column)));
    }

    const CommentListRows& m_rows;
};

CommentListPanel::CommentListPanel(wxWindow* parent, CommentListOwner& owner, int width)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              "commentList"),
      m_owner(owner),
      m_width(std::clamp(width, kMinWidth, kMaxWidth)),
      m_follow(this) {
    Hide();
    m_search = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "commentSearch");
    m_search->SetHint(Tr("検索 (コメント・ユーザー ID・コマンド)"));
    m_list = new VirtualRows(this, m_rows);
    // Time and mail stay narrow; the text takes what the panel's width leaves.
    const int time = 56;
    const int user = 96;
    const int mail = 72;
    m_list->AppendColumn(Tr("時間"), wxLIST_FORMAT_LEFT, time);
    m_list->AppendColumn(Tr("コメント"), wxLIST_FORMAT_LEFT,
                         std::max(80, m_width - time - user - mail - 24));
    m_list->AppendColumn(Tr("ユーザー ID"), wxLIST_FORMAT_LEFT, user);
    m_list->AppendColumn(Tr("コマンド"), wxLIST_FORMAT_LEFT, mail);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_search, 0, wxEXPAND | wxALL, 2);
    column->Add(m_list, 1, wxEXPAND, 0);
    SetSizer(column);
    // Fully given, so the frame's sizer gives the panel exactly this width whatever its
    // controls would like.
    SetMinSize(wxSize(m_width, 1));

    m_search->Bind(wxEVT_TEXT, &CommentListPanel::OnSearchText, this);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CommentListPanel::OnRowActivated, this);
    Bind(wxEVT_TIMER, &CommentListPanel::OnFollowTimer, this);
}

void CommentListPanel::ShowComments(const CommentList& comments) {
    // The comments may have changed in place: the rows' folded texts are made anew.
    m_rows.Clear();
    m_comments = &comments;
    Refill();
}

void CommentListPanel::Clear() {
    m_comments = nullptr;
    Refill();
}

void CommentListPanel::Refill() {
    if (m_comments) {
        m_rows.Fill(*m_comments, m_search->GetValue().utf8_string());
    } else {
        m_rows.Clear();
    }
    m_followedRow = CommentListRows::kNoRow;
    m_list->SetItemCount(static_cast<long>(m_rows.Size()));
    m_list->Refresh();
}

void CommentListPanel::FollowPlayback() {
    const std::optional<std::int64_t> t = m_owner.PlayingTime();
    if (!t) return;
    const std::size_t row = m_rows.RowAt(*t);
    if (row == m_followedRow || row == CommentListRows::kNoRow) return;
    m_followedRow = row;
    // Single selection: selecting the row clears the one before.
    const long item = static_cast<long>(row);
    m_list->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(item);
}

bool CommentListPanel::WantsKey(const wxKeyEvent& event) const {
    const wxWindow* focus = wxWindow::FindFocus();
    const int modifiers = event.GetModifiers();
    if (modifiers != wxMOD_NONE && modifiers != wxMOD_SHIFT) return false;
    if (focus == m_search) return true;
    if (focus != m_list || modifiers != wxMOD_NONE) return false;
    switch (event.GetKeyCode()) {
        case WXK_UP:
        case WXK_DOWN:
        case WXK_PAGEUP:
        case WXK_PAGEDOWN:
        case WXK_HOME:
        case WXK_END:
            return true;
        default:
            return false;
    }
}

bool CommentListPanel::Show(bool show) {
    if (show && !m_rows.IsCurrent()) Refill();
    const bool changed = wxPanel::Show(show);
    // The timer runs only while the list can be seen.
    if (show && !m_follow.IsRunning()) {
        m_follow.Start(kFollowIntervalMs);
    } else if (!show) {
        m_follow.Stop();
    }
    return changed;
}

void CommentListPanel::OnSearchText(wxCommandEvent&) {
    Refill();
}

void CommentListPanel::OnRowActivated(wxListEvent& event) {
    const Comment* comment = m_rows.At(static_cast<std::size_t>(event.GetIndex()));
    if (!comment) return;
    m_owner.SeekToComment(*comment);
    // The row clicked stays the one shown until playback reaches another.
    m_followedRow = static_cast<std::size_t>(event.GetIndex());
}

void CommentListPanel::OnFollowTimer(wxTimerEvent&) {
    if (!IsShownOnScreen()) return;
    // Comments taken out by a new NG entry: the rows are made again from what is left.
    if (!m_rows.IsCurrent()) Refill();
    FollowPlayback();
}
