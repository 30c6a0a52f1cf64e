#include "engine/CommentStore.h"

#include <algorithm>
#include <utility>

#include "engine/CommentIntegers.h"

CommentStore::CommentStore() : m_colours(kCommentColourTable) {}

void CommentStore::SetScale(double scale) {
    for (std::size_t i = 0; i < m_baseSizes.size(); ++i) {
        m_scaledSizes[i] = TruncToInt(m_baseSizes[i] * scale);
    }
}

const CommentFont& CommentStore::GetFont(int pointSize) {
    // A text many times wider than the picture shrinks to size 0; it gets the smallest font.
    const int key = std::max(pointSize, 1);
    std::unique_ptr<CommentFont>& font = m_fontCache[key];
    if (!font) font = std::make_unique<CommentFont>(key);
    return *font;
}

void CommentStore::Layout(Comment& comment, CommentSize size, int pictureWidth,
                          TextMeasurer& measurer) {
    const int scaledSize = ScaledSize(size);
    comment.font = &GetFont(scaledSize);
    const TextExtent extent = measurer.Measure(*comment.font, comment.text);
    comment.width = extent.width;
    comment.height = extent.height;
    comment.x = pictureWidth;
    comment.row = -1;
    comment.speed = (static_cast<double>(pictureWidth) + comment.width) / m_durationMs;

    // Shrink to fit; a text exactly as wide as the picture is left alone. Height and speed
    // keep the full-size values, so the comment keeps the rows and pace of its full text.
    if (comment.width > pictureWidth) {
        const double ratio = comment.width > 0
                                 ? std::max(pictureWidth, 0) / static_cast<double>(comment.width)
                                 : 0.0;
        comment.font = &GetFont(TruncToInt(ratio * scaledSize));
        comment.width = pictureWidth;
    }
}

Comment& CommentStore::Add(Comment comment, CommentSize size, int pictureWidth,
                           TextMeasurer& measurer) {
    Layout(comment, size, pictureWidth, measurer);
    return m_comments.Insert(comment);
}

void CommentStore::Clear() {
    m_comments.Clear();
    m_cursor = kAtEnd;
}

void CommentStore::SetCursor(CommentList::Iterator cursor) {
    const std::ptrdiff_t index = cursor - m_comments.begin();
    m_cursor = index >= 0 && static_cast<std::size_t>(index) < m_comments.Size()
                   ? static_cast<std::size_t>(index)
                   : kAtEnd;
}
