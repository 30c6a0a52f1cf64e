#include "engine/CommentRowLayout.h"

#include <algorithm>

#include "engine/CommentIntegers.h"

namespace {

// Marks rows first ... first + count - 1, limited to the rows that exist: a scrolling comment's
// trail or a fallback row near the bottom would otherwise run past the array.
void MarkRows(CommentRowLayout::RowArray& rows, std::int64_t first, std::int64_t count) {
    const std::int64_t begin = std::max<std::int64_t>(first, 0);
    const std::int64_t end = std::min<std::int64_t>(first + count, rows.size());
    if (begin >= end) return;
    std::fill(rows.begin() + begin, rows.begin() + end, std::uint8_t{1});
}

}  // namespace

void CommentRowLayout::SetPicture(int width, int height) {
    m_pictureWidth = width;
    m_pictureHeight = height;
    m_gap = height / 11;
}

void CommentRowLayout::AllocateRows() {
    const std::size_t rowCount = static_cast<std::size_t>(std::max(m_pictureHeight, 0));
    m_bottomRows.assign(rowCount, 0);
    m_topRows.assign(rowCount, 0);
    m_scrollRows.assign(rowCount, 0);
}

void CommentRowLayout::Place(Comment& comment, std::int64_t t) {
    switch (comment.position) {
        case CommentPosition::Scroll: {
            if (comment.row < 0) {
                comment.row = FindFreeRows(m_scrollRows, comment.height + m_gap, false);
            } else if (std::int64_t{comment.x} + comment.width + kScrollTrailRows >
                       m_pictureWidth) {
                // Still entering: hold the line against newcomers until the whole text plus
                // 10 pixels is inside the picture (x is the previous pass's).
                MarkRows(m_scrollRows, comment.row,
                         std::int64_t{comment.height} + kScrollTrailRows);
            }
            const double elapsed = static_cast<double>(t - comment.startMs);
            comment.x =
                ClampToInt(std::int64_t{m_pictureWidth} - TruncToInt(comment.speed * elapsed));
            break;
        }
        case CommentPosition::Top:
        case CommentPosition::Bottom: {
            const bool bottom = comment.position == CommentPosition::Bottom;
            RowArray& rows = bottom ? m_bottomRows : m_topRows;
            if (comment.row >= 0) {
                MarkRows(rows, comment.row, comment.height);
            } else {
                comment.row = FindFreeRows(rows, comment.height, bottom);
                comment.x = ClampToInt((std::int64_t{m_pictureWidth} - comment.width) / 2);
            }
            break;
        }
        default:
            // Unknown positions are drawn where they stand.
            break;
    }
}

int CommentRowLayout::FindFreeRows(RowArray& rows, int count, bool fromBottom) {
    const int n = static_cast<int>(rows.size());
    count = std::max(count, 0);
    // Only the candidate's nearest row and the row just beyond its far end are examined.
    if (!fromBottom) {
        int i = 0;
        while (i < n - count) {
            if (rows[i] != 0) {
                i += 2;
            } else if (rows[i + count] == 0) {
                MarkRows(rows, i, count);
                return i;
            } else {
                i += count + 2;
            }
        }
    } else {
        int i = n - 1;
        while (i >= count) {
            if (rows[i] != 0) {
                i -= 2;
            } else if (rows[i - count] == 0) {
                MarkRows(rows, i - count + 1, count);
                return i - count + 1;
            } else {
                i -= count + 2;
            }
        }
    }
    return FallbackRow(n, count);
}

void CommentRowLayout::ClearRows() {
    std::fill(m_bottomRows.begin(), m_bottomRows.end(), std::uint8_t{0});
    std::fill(m_topRows.begin(), m_topRows.end(), std::uint8_t{0});
    std::fill(m_scrollRows.begin(), m_scrollRows.end(), std::uint8_t{0});
}

int CommentRowLayout::FallbackRow(int rowCount, int count) {
    // A comment as tall as the picture (or taller) has no range to pick from: it goes to the
    // top instead of dividing by zero or a negative range.
    const int range = rowCount - count;
    if (range <= 0) return 0;
    return static_cast<int>(m_fallbackRandom() % static_cast<unsigned>(range));
}
