#pragma once
// All comments of the open video in start-time order; owns them. GUI thread only.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "comments/Comment.h"
#include "comments/CommentTextArena.h"

// An entry reads like a map's: first is the key, second the comment.
struct CommentListEntry {
    std::uint32_t first;
    Comment second;
};

// Ordered by startMs taken as an unsigned 32-bit number, so a negative start sorts after every
// non-negative one; equal keys keep insertion (file) order. Comments are stored in blocks that
// never move, so references to them stay valid until Clear(); iteration goes through an index
// kept in key order. Inserting in key order only appends. The list keeps the comments' strings
// in one arena, so a comment's views stay valid as long as the comment.
class CommentList {
    template <typename EntryT>
    class BasicIterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CommentListEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = EntryT*;
        using reference = EntryT&;

        BasicIterator() = default;
        explicit BasicIterator(CommentListEntry* const* at) : m_at(at) {}
        // A mutable iterator converts to a const one.
        operator BasicIterator<const CommentListEntry>() const {
            return BasicIterator<const CommentListEntry>(m_at);
        }

        reference operator*() const { return **m_at; }
        pointer operator->() const { return *m_at; }
        BasicIterator& operator++() {
            ++m_at;
            return *this;
        }
        BasicIterator operator++(int) { return BasicIterator(m_at++); }
        BasicIterator& operator--() {
            --m_at;
            return *this;
        }
        BasicIterator operator--(int) { return BasicIterator(m_at--); }
        BasicIterator& operator+=(difference_type n) {
            m_at += n;
            return *this;
        }
        BasicIterator& operator-=(difference_type n) {
            m_at -= n;
            return *this;
        }
        BasicIterator operator+(difference_type n) const { return BasicIterator(m_at + n); }
        BasicIterator operator-(difference_type n) const { return BasicIterator(m_at - n); }
        reference operator[](difference_type n) const { return *m_at[n]; }
        template <typename Other>
        difference_type operator-(const BasicIterator<Other>& other) const {
            return m_at - other.Position();
        }
        template <typename Other>
        bool operator==(const BasicIterator<Other>& other) const {
            return m_at == other.Position();
        }
        template <typename Other>
        bool operator!=(const BasicIterator<Other>& other) const {
            return m_at != other.Position();
        }
        template <typename Other>
        bool operator<(const BasicIterator<Other>& other) const {
            return m_at < other.Position();
        }

        CommentListEntry* const* Position() const { return m_at; }

      private:
        CommentListEntry* const* m_at = nullptr;
    };

  public:
    using Entry = CommentListEntry;
    using Iterator = BasicIterator<Entry>;
    using ConstIterator = BasicIterator<const Entry>;

    CommentList() = default;
    CommentList(const CommentList&) = delete;
    CommentList& operator=(const CommentList&) = delete;

    static std::uint32_t KeyOf(std::int32_t startMs) { return static_cast<std::uint32_t>(startMs); }

    // Copies the comment's strings into the list's arena and puts the comment after every
    // comment with the same key; returns the stored comment.
    Comment& Insert(Comment comment);
    // A whole load at once: takes entries as one block and the arena their strings are kept in.
    // Entries must come in key order (file order within a key); they go after the comments
    // already held with the same key.
    void Adopt(std::vector<Entry>&& entries, CommentTextArena&& texts);

    // Takes out every comment for which drops(comment) is true, keeping the order of the rest;
    // references to the comments kept stay valid, iterators do not. Returns how many went.
    // Their memory stays until Clear().
    template <typename Predicate>
    std::size_t RemoveIf(Predicate drops) {
        const std::size_t before = m_order.size();
        std::size_t kept = 0;
        for (Entry* entry : m_order) {
            if (!drops(static_cast<const Comment&>(entry->second))) m_order[kept++] = entry;
        }
        m_order.resize(kept);
        return before - kept;
    }

    // Deletes every comment and frees their memory; all iterators except end() become invalid.
    void Clear();

    bool Empty() const { return m_order.empty(); }
    std::size_t Size() const { return m_order.size(); }

    // Iteration in key order; it->second is the comment.
    Iterator begin() { return Iterator(m_order.data()); }
    Iterator end() { return Iterator(m_order.data() + m_order.size()); }
    ConstIterator begin() const { return ConstIterator(m_order.data()); }
    ConstIterator end() const { return ConstIterator(m_order.data() + m_order.size()); }

  private:
    // Blocks are never grown past their reserved capacity, so their entries never move.
    std::vector<std::vector<Entry>> m_blocks;
    std::vector<Entry*> m_order;
    CommentTextArena m_texts;
};
