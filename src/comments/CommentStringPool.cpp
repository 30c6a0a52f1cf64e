/*
 * Interns strings in a flat open-addressing table with linear probing, whose slots point at copies
 * held by an arena. A lookup compares stored hash and size before any bytes, and growth places
 * slots again by the stored hash without reading a text. Taking or clearing the texts drops the
 * table too, since its slots point at those copies.
 */
#include "comments/CommentStringPool.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/HugePages.h"

namespace {

constexpr std::size_t kFirstSlots = 256;

std::uint32_t HashOf(std::string_view text) {
    const std::size_t full = std::hash<std::string_view>{}(text);
    return static_cast<std::uint32_t>(full ^ (full >> 32));
}

}  // namespace

CommentStringPool::Kept CommentStringPool::Keep(std::string_view text) {
    // At most half full, so a probe run stays short.
    if ((m_count + 1) * 2 > m_slots.size()) Grow();
    const std::uint32_t hash = HashOf(text);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = m_slots[at];
        if (slot.indexPlusOne == 0) {
            slot.kept = m_texts.Keep(text).data();
            slot.size = static_cast<std::uint32_t>(text.size());
            slot.hash = hash;
            slot.indexPlusOne = static_cast<std::uint32_t>(++m_count);
            return {{slot.kept, text.size()}, slot.indexPlusOne - 1, true};
        }
        if (slot.hash == hash && slot.size == text.size() &&
            (text.empty() || std::memcmp(slot.kept, text.data(), text.size()) == 0)) {
            return {{slot.kept, text.size()}, slot.indexPlusOne - 1, false};
        }
    }
}

// With 256 slots, the Keep after 128 distinct strings doubles the table, as 129 * 2 > 256.
void CommentStringPool::Grow() {
    std::vector<Slot> grown;
    grown.reserve(std::max(kFirstSlots, m_slots.size() * 2));
    AdviseHugePages(grown);
    // This first writes the new pages, so it follows the advice; it also zeroes indexPlusOne,
    // marking each slot free.
    grown.resize(grown.capacity());
    std::vector<Slot> old = std::exchange(m_slots, std::move(grown));
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.indexPlusOne == 0) continue;
        std::size_t at = slot.hash & mask;
        while (m_slots[at].indexPlusOne != 0) at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

CommentTextArena CommentStringPool::TakeTexts() {
    CommentTextArena texts;
    // Adopt also resets the write position of m_texts; a plain move would leave its m_free
    // pointing into a block given away.
    texts.Adopt(std::move(m_texts));
    std::vector<Slot>().swap(m_slots);
    m_count = 0;
    return texts;
}

void CommentStringPool::Clear() {
    std::vector<Slot>().swap(m_slots);
    m_count = 0;
    m_texts.Clear();
}
