#include "engine/CommentEngine.h"

#include <utility>

CommentEngine::CommentEngine() = default;

CommentEngine::~CommentEngine() = default;

void CommentEngine::Prepare(int width, int height, double scale) {
    m_store.SetScale(scale);
    m_rows.SetPicture(width, height);
    m_store.Counters() = VideoInfo{};
    Clear();
}

Comment& CommentEngine::AddComment(Comment comment, CommentSize size, TextMeasurer& measurer) {
    return m_store.Add(std::move(comment), size, m_rows.PictureWidth(), measurer);
}
