#include "comments/CommentList.h"

#include <utility>

Comment& CommentList::Insert(Comment comment) {
    const std::uint32_t key = KeyOf(comment.startMs);
    // multimap::emplace puts an element after the existing ones with an equal key.
    return m_comments.emplace(key, std::move(comment))->second;
}
