#pragma once
// Decoded bitmaps as Cairo ARGB32 surfaces by character id, decoded on first use and evicted
// least-recently-used beyond a byte budget. GUI thread only.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "media/swf/SwfMovie.h"

class SwfBitmapCache {
  public:
    SwfBitmapCache(const SwfMovie& movie, std::size_t budgetBytes)
        : m_movie(movie), m_budget(budgetBytes) {}
    ~SwfBitmapCache();
    SwfBitmapCache(const SwfBitmapCache&) = delete;
    SwfBitmapCache& operator=(const SwfBitmapCache&) = delete;

    // Borrowed surface, valid until the next Get; null when the id is no bitmap or fails to decode.
    cairo_surface_t* Get(std::uint16_t id, std::uint32_t frame);
    std::size_t BytesHeld() const { return m_bytes; }

  private:
    struct Entry {
        cairo_surface_t* surface = nullptr;  // null: decoding failed, remembered
        std::size_t bytes = 0;
        std::uint64_t lastUse = 0;
    };
    void EvictFor(std::size_t incoming);

    const SwfMovie& m_movie;
    std::size_t m_budget;
    std::size_t m_bytes = 0;
    std::uint64_t m_clock = 0;
    std::unordered_map<const SwfBitmapSource*, Entry> m_entries;  // by definition
};
