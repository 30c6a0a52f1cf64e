#include "comments/CommentTextArena.h"

#include <cstring>
#include <utility>

namespace {

// Large enough that a busy file takes a handful of blocks, small enough to waste little.
constexpr std::size_t kBlockSize = std::size_t{256} << 10;

}  // namespace

std::string_view CommentTextArena::Keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > m_left) {
        // A text longer than a block gets a block of its own; the current one stays open.
        const std::size_t size = text.size() > kBlockSize / 4 ? text.size() : kBlockSize;
        // Not value-initialised: zeroing would touch every page of the block before its use.
        m_blocks.push_back(Block{std::unique_ptr<char[]>(new char[size]), size});
        m_bytes += size;
        char* data = m_blocks.back().data.get();
        if (size != kBlockSize) {
            std::memcpy(data, text.data(), text.size());
            return {data, text.size()};
        }
        m_free = data;
        m_left = size;
    }
    char* at = m_free;
    std::memcpy(at, text.data(), text.size());
    m_free += text.size();
    m_left -= text.size();
    return {at, text.size()};
}

void CommentTextArena::Adopt(CommentTextArena&& other) {
    m_blocks.reserve(m_blocks.size() + other.m_blocks.size());
    for (Block& block : other.m_blocks) m_blocks.push_back(std::move(block));
    m_bytes += other.m_bytes;
    other.m_blocks.clear();
    other.m_free = nullptr;
    other.m_left = 0;
    other.m_bytes = 0;
}

void CommentTextArena::Clear() {
    std::vector<Block>().swap(m_blocks);
    m_free = nullptr;
    m_left = 0;
    m_bytes = 0;
}
