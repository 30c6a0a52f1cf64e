#include "comments/CommentList.h"

#include <algorithm>
#include <utility>

namespace {

// Blocks made without a Reserve() hold this many comments.
constexpr std::size_t kBlockSize = 1024;

}  // namespace

void CommentList::Reserve(std::size_t count) {
    if (!m_blocks.empty()) {
        std::vector<Entry>& last = m_blocks.back();
        if (last.capacity() - last.size() >= count) return;
        if (last.empty()) m_blocks.pop_back();
    }
    m_blocks.emplace_back().reserve(std::max(count, kBlockSize));
    m_order.reserve(m_order.size() + count);
}

Comment& CommentList::Insert(Comment comment) {
    if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity()) {
        m_blocks.emplace_back().reserve(kBlockSize);
    }
    const std::uint32_t key = KeyOf(comment.startMs);
    Entry* stored = &m_blocks.back().emplace_back(Entry{key, std::move(comment)});
    // In key order (a load) the comment goes last; otherwise after its equal keys.
    if (m_order.empty() || m_order.back()->first <= key) {
        m_order.push_back(stored);
    } else {
        const auto at = std::upper_bound(m_order.begin(), m_order.end(), key,
                                         [](std::uint32_t k, const Entry* e) { return k < e->first; });
        m_order.insert(at, stored);
    }
    return stored->second;
}

void CommentList::Clear() {
    std::vector<Entry*>().swap(m_order);
    std::vector<std::vector<Entry>>().swap(m_blocks);
}
