#pragma once
// The rows of the comment list beside the picture, without a window: which comments of the open
// video it shows (every one, or those whose text, user id or mail holds the search text), in the
// list's start order; the row of a playback time; each cell's text. It keeps positions in a
// CommentList that it reads but does not own: the list must outlive the rows, and Fill must run
// again whenever the list changes (At answers null once the list's size differs from the one
// filled from). One thread at a time (the GUI thread in the player).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comments/CommentList.h"

class CommentListRows {
  public:
    enum Column { kTimeColumn, kTextColumn, kUserColumn, kMailColumn, kColumnCount };
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

    // Takes every comment of comments whose text, user id or mail contains search, both
    // compared as NG matching folds them (FoldNgText: case and full/half width ignored, so
    // "www" finds "ＷＷＷ"); an empty search takes every comment. The texts' folded forms are
    // made at the first search and kept for the next ones while the list and its size stay the
    // same: after a change that keeps the size, Clear first.
    void Fill(const CommentList& comments, std::string_view search);
    // No rows, no list read any more, no folded texts kept.
    void Clear();

    std::size_t Size() const { return m_rows.size(); }
    // Filled from a list that has not changed size since (comments only go, as NG entries are
    // added, or all at once).
    bool IsCurrent() const { return !m_comments || m_comments->Size() == m_filledSize; }
    // The comment shown in row; null past the last row or when the list has changed since Fill.
    const Comment* At(std::size_t row) const;
    // The last row whose comment starts at or before t (ms), in the list's order (negative
    // starts sort last); kNoRow before the first row or without rows.
    std::size_t RowAt(std::int64_t t) const;
    // A cell as the list shows it (UTF-8): the start as "mm:ss", the text on one line (line
    // breaks become spaces), the user id, the mail. Empty for a row that At does not give.
    std::string Cell(std::size_t row, Column column) const;

  private:
    const CommentList* m_comments = nullptr;
    std::size_t m_filledSize = 0;
    // Folds every text of *m_comments into m_foldedTexts unless they are those already.
    void FoldTexts();

    std::vector<std::uint32_t> m_rows;  // positions in *m_comments, ascending
    const CommentList* m_foldedFrom = nullptr;
    std::vector<std::string> m_foldedTexts;  // FoldNgText of each text, in list order
};
