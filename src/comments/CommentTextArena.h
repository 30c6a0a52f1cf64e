#pragma once
// Keeps the strings of many comments in a few large blocks instead of one heap block each.
// Kept strings never move, so views of them stay valid until Clear() or destruction. One
// thread at a time.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class CommentTextArena {
  public:
    CommentTextArena() = default;
    CommentTextArena(CommentTextArena&&) = default;
    CommentTextArena& operator=(CommentTextArena&&) = default;
    CommentTextArena(const CommentTextArena&) = delete;
    CommentTextArena& operator=(const CommentTextArena&) = delete;

    // A copy of text that lives as long as the arena.
    std::string_view Keep(std::string_view text);
    // Takes over every block of other (its views stay valid); other is left empty.
    void Adopt(CommentTextArena&& other);
    // Frees every block.
    void Clear();
    // Bytes held in blocks.
    std::size_t Bytes() const { return m_bytes; }

  private:
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size;
    };
    std::vector<Block> m_blocks;
    char* m_free = nullptr;  // in the last ordinary block
    std::size_t m_left = 0;
    std::size_t m_bytes = 0;
};
