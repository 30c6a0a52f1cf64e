#pragma once
// The comment engine's store: the comments in start order with the drawing pass's cursor, the
// fonts they point to, the colour table, the point size of each size class, the counters and
// the NG lists. GUI thread only. Sizes in points, widths in picture pixels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "comments/Comment.h"
#include "comments/CommentColour.h"
#include "comments/CommentList.h"
#include "comments/NgWordList.h"
#include "comments/VideoInfo.h"
#include "platform/Fonts.h"
#include "platform/TextMeasurer.h"

class CommentStore {
  public:
    static constexpr int kBaseMediumSize = 18;
    static constexpr int kBaseBigSize = 29;
    static constexpr int kBaseSmallSize = 11;

    CommentStore();
    CommentStore(const CommentStore&) = delete;
    CommentStore& operator=(const CommentStore&) = delete;

    // Scaled sizes := trunc(base x scale).
    void SetScale(double scale);
    // How long each comment shows (ms, > 0): the pace Layout gives scrolling comments.
    void SetDurationMs(int durationMs) { m_durationMs = durationMs; }
    int DurationMs() const { return m_durationMs; }
    int ScaledSize(CommentSize size) const { return m_scaledSizes[static_cast<std::size_t>(size)]; }

    // The one font of this point size, made on first use; sizes below 1 point give the 1-point
    // font. Valid until the store is destroyed.
    const CommentFont& GetFont(int pointSize);
    const CommentColour& Colour(CommentColourId id) const {
        return m_colours[static_cast<std::size_t>(id)];
    }

    // Picks the font for size, measures the text once, sets x := pictureWidth, row -1 and
    // speed, and shrinks the font of a text wider than the picture (height and speed keep the
    // full-size values).
    void Layout(Comment& comment, CommentSize size, int pictureWidth, TextMeasurer& measurer);
    // Layout, then stores the comment after those with the same start.
    Comment& Add(Comment comment, CommentSize size, int pictureWidth, TextMeasurer& measurer);
    // Deletes every comment; the cursor points at the end of the empty list.
    void Clear();
    // Takes out the comments for which drops(comment) is true (CommentList::RemoveIf); the
    // cursor stays on the first comment kept at or after it. Returns how many went.
    template <typename Predicate>
    std::size_t RemoveComments(Predicate drops) {
        std::size_t index = 0;
        std::size_t goneBeforeCursor = 0;
        const std::size_t removed = m_comments.RemoveIf([&](const Comment& comment) {
            const bool gone = drops(comment);
            if (gone && index < m_cursor) ++goneBeforeCursor;
            ++index;
            return gone;
        });
        if (m_cursor != kAtEnd) m_cursor -= goneBeforeCursor;
        if (m_cursor >= m_comments.Size()) m_cursor = kAtEnd;
        return removed;
    }

    CommentList& Comments() { return m_comments; }
    const CommentList& Comments() const { return m_comments; }
    // The first comment the drawing pass looks at. Kept as a position, so it stays at the end
    // (or the start) while comments are added.
    CommentList::Iterator Cursor() {
        return m_cursor < m_comments.Size() ? m_comments.begin() + m_cursor : m_comments.end();
    }
    CommentList::ConstIterator Cursor() const {
        return m_cursor < m_comments.Size() ? m_comments.begin() + m_cursor : m_comments.end();
    }
    std::size_t CursorIndex() const { return m_cursor; }
    void SetCursorIndex(std::size_t index) { m_cursor = index; }
    void SetCursor(CommentList::Iterator cursor);
    void Rewind() { m_cursor = m_comments.Empty() ? kAtEnd : 0; }

    VideoInfo& Counters() { return m_counters; }
    const VideoInfo& Counters() const { return m_counters; }
    NgWordList& NgLists() { return m_ngLists; }
    const NgWordList& NgLists() const { return m_ngLists; }

    // A cursor position past every comment.
    static constexpr std::size_t kAtEnd = SIZE_MAX;

  private:
    CommentList m_comments;
    std::size_t m_cursor = kAtEnd;
    std::map<int, std::unique_ptr<CommentFont>> m_fontCache;
    std::array<CommentColour, kCommentColourCount> m_colours;
    // Indexed by CommentSize: Medium, Big, Small.
    std::array<int, 3> m_baseSizes{kBaseMediumSize, kBaseBigSize, kBaseSmallSize};
    std::array<int, 3> m_scaledSizes{kBaseMediumSize, kBaseBigSize, kBaseSmallSize};
    NgWordList m_ngLists;
    VideoInfo m_counters;
    int m_durationMs = kCommentDurationMs;
};
