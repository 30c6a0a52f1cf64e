#pragma once
// Keeps one copy of each distinct string (a user id, a mail) of a load and numbers them in the
// order first seen. A file of a hundred thousand chats has tens of thousands of user ids: a
// lookup reads one slot of a flat table and the kept copy, where a node-based set reads a
// bucket, a node and the copy; the copies sit together in the pool's own arena, away from the
// comment texts, so more of them stay in cache. Slots are small because every page of a load's
// memory costs a page fault when first written. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "comments/CommentTextArena.h"

class CommentStringPool {
  public:
    struct Kept {
        std::string_view text;  // the pool's copy, in the arena given to Keep
        std::uint32_t index;    // 0 for the first distinct string, 1 for the next, ...
        bool added;             // first seen now
    };

    // The pool's copy of text, made the first time; later calls with an equal text give the
    // same view and index. Views stay valid until Clear(), or as long as the arena that takes
    // them with TakeTexts().
    Kept Keep(std::string_view text);
    std::size_t Size() const { return m_count; }
    // Hands the copies over (for a caller to Adopt) and forgets every string.
    CommentTextArena TakeTexts();
    // Forgets every string and frees the copies.
    void Clear();

  private:
    struct Slot {
        const char* kept;
        std::uint32_t size;
        std::uint32_t hash;
        std::uint32_t indexPlusOne;  // 0: free
    };

    void Grow();

    std::vector<Slot> m_slots;
    CommentTextArena m_texts;
    std::size_t m_count = 0;
};
