/*
 * Stores comments in blocks and keeps a separate index of pointers sorted by key. Insert and Adopt
 * first secure the strings in the arena, then store the entries, then place their pointers, so
 * sorting moves pointers and never comments.
 */
#include "comments/CommentList.h"

#include <algorithm>
#include <utility>

#include "platform/HugePages.h"

namespace {

// Blocks made without a Reserve() hold this many comments.
constexpr std::size_t kBlockSize = 1024;

}  // namespace

void CommentList::Adopt(std::vector<Entry>&& entries, CommentTextArena&& texts) {
    m_texts.Adopt(std::move(texts));
    if (entries.empty()) return;
    // Decided before the move below empties entries.
    const bool inOrder = m_order.empty() || m_order.back()->first <= entries.front().first;
    // Moving the vector takes over its buffer, so the entries keep their addresses, also when
    // m_blocks itself grows.
    std::vector<Entry>& block = m_blocks.emplace_back(std::move(entries));
    m_order.reserve(m_order.size() + block.size());
    AdviseHugePages(m_order);
    for (Entry& entry : block) m_order.push_back(&entry);
    // Stable: among equal keys the comments held before stay first.
    if (!inOrder) {
        std::stable_sort(m_order.begin(), m_order.end(),
                         [](const Entry* a, const Entry* b) { return a->first < b->first; });
    }
}

Comment& CommentList::Insert(Comment comment) {
    // A block is replaced when full, since growing it would move entries that m_order points to.
    if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity()) {
        m_blocks.emplace_back().reserve(kBlockSize);
    }
    comment.text = m_texts.Keep(comment.text);
    comment.userId = m_texts.Keep(comment.userId);
    comment.mail = m_texts.Keep(comment.mail);
    const std::uint32_t key = KeyOf(comment.startMs);
    Entry* stored = &m_blocks.back().emplace_back(Entry{key, std::move(comment)});
    // In key order (a load) the comment goes last; otherwise after its equal keys.
    if (m_order.empty() || m_order.back()->first <= key) {
        m_order.push_back(stored);
    } else {
        // Inserting 20 into keys 10, 20, 20, 30 finds the 30, so the new comment follows both
        // equal ones.
        const auto at =
            std::upper_bound(m_order.begin(), m_order.end(), key,
                             [](std::uint32_t k, const Entry* e) { return k < e->first; });
        m_order.insert(at, stored);
    }
    return stored->second;
}

void CommentList::Clear() {
    std::vector<Entry*>().swap(m_order);
    std::vector<std::vector<Entry>>().swap(m_blocks);
    m_texts.Clear();
}
