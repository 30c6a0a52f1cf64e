#pragma once
// The comment list beside the picture: a search field over a list of the open video's comments
// (time, text, user id, mail; those the NG lists let through, in start order). The list is
// virtual: it asks for the text of the rows on screen only, so 100k comments cost a vector of
// row numbers, not 100k items. Typing in the field keeps the rows whose text, user id or mail
// holds it; a double-click on a row asks the owner to seek to that comment; while a video
// plays, a timer a few times a second selects the row of the playback time and scrolls it into
// view (only when that row changes). The panel reads the engine's comments, it never changes
// them; comments taken out of them (a new NG entry) leave the rows at the next tick or Show.
// GUI thread only.

#include <wx/panel.h>
#include <wx/timer.h>

#include <cstdint>
#include <optional>

#include "ui/CommentListRows.h"

class wxKeyEvent;
class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

// What the list asks of the main window. GUI thread.
class CommentListOwner {
  public:
    virtual ~CommentListOwner() = default;
    // The playback time (ms) the comments are drawn at now; nothing while no video plays.
    virtual std::optional<std::int64_t> PlayingTime() const = 0;
    // A row was double-clicked: play on from comment.
    virtual void SeekToComment(const Comment& comment) = 0;
};

class CommentListPanel : public wxPanel {
  public:
    static constexpr int kDefaultWidth = 400;
    static constexpr int kMinWidth = 200;
    static constexpr int kMaxWidth = 1000;
    // How often the list looks for the row of the playback time.
    static constexpr int kFollowIntervalMs = 250;

    // Created hidden, width pixels wide (clamped to kMinWidth..kMaxWidth), named "commentList".
    // owner must outlive the panel.
    CommentListPanel(wxWindow* parent, CommentListOwner& owner, int width);

    // Shows the comments of comments that the search field lets through. comments must stay
    // alive, and unchanged, until the next ShowComments or Clear: call it again after a change.
    void ShowComments(const CommentList& comments);
    // No rows; the search text stays for the next video.
    void Clear();

    // Looks once for the row of the playback time and selects it when it changed (the timer's
    // work; tests call it to follow at once).
    void FollowPlayback();

    // A key pressed while the focus is in the panel that its control should have rather than
    // the player's keys: every key without Ctrl or Alt in the search field, the moving keys
    // (up, down, page up/down, home, end) in the list.
    bool WantsKey(const wxKeyEvent& event) const;

    bool Show(bool show = true) override;

    int PanelWidth() const { return m_width; }
    const CommentListRows& Rows() const { return m_rows; }
    wxTextCtrl* SearchField() const { return m_search; }
    wxListCtrl* RowList() const { return m_list; }

  private:
    class VirtualRows;

    void Refill();
    void OnSearchText(wxCommandEvent& event);
    void OnRowActivated(wxListEvent& event);
    void OnFollowTimer(wxTimerEvent& event);

    CommentListOwner& m_owner;
    int m_width;
    CommentListRows m_rows;
    const CommentList* m_comments = nullptr;
    wxTextCtrl* m_search = nullptr;
    wxListCtrl* m_list = nullptr;
    wxTimer m_follow;
    std::size_t m_followedRow = CommentListRows::kNoRow;
};
