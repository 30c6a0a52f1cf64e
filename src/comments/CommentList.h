#pragma once
// All comments of the open video in start-time order; owns them. GUI thread only.

#include <cstddef>
#include <cstdint>
#include <map>

#include "comments/Comment.h"

// Ordered by startMs taken as an unsigned 32-bit number, so a negative start sorts after every
// non-negative one; equal keys keep insertion (file) order. Comments live in the map's nodes,
// so references and iterators stay valid until the comment is removed by Clear().
class CommentList {
  public:
    using Map = std::multimap<std::uint32_t, Comment>;
    using Iterator = Map::iterator;
    using ConstIterator = Map::const_iterator;

    static std::uint32_t KeyOf(std::int32_t startMs) { return static_cast<std::uint32_t>(startMs); }

    // Puts the comment after every comment with the same key; returns the stored comment.
    Comment& Insert(Comment comment);

    // Deletes every comment; all iterators except End() become invalid.
    void Clear() { m_comments.clear(); }

    bool Empty() const { return m_comments.empty(); }
    std::size_t Size() const { return m_comments.size(); }

    // Iteration in key order; it->second is the comment.
    Iterator begin() { return m_comments.begin(); }
    Iterator end() { return m_comments.end(); }
    ConstIterator begin() const { return m_comments.begin(); }
    ConstIterator end() const { return m_comments.end(); }

  private:
    Map m_comments;
};
