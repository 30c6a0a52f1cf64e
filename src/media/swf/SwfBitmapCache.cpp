/*
 * Finds a bitmap's definition, decodes it on first use into a Cairo surface owned by the cache,
 * and returns that surface on later calls. m_bytes totals the surfaces held, and m_clock, raised
 * on each successful lookup, gives EvictFor their order of use.
 */
#include "media/swf/SwfBitmapCache.h"

#include <cstring>

SwfBitmapCache::~SwfBitmapCache() {
    for (auto& [id, entry] : m_entries)
        if (entry.surface) cairo_surface_destroy(entry.surface);
}

void SwfBitmapCache::EvictFor(std::size_t incoming) {
    while (m_bytes + incoming > m_budget) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.surface &&
                (oldest == m_entries.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        // Entries without a surface are passed over, so failed decodes stay remembered. A bitmap
        // above the whole budget still gets in: with budget 100, 80 held and 150 incoming, the 80
        // goes and 150 is held.
        if (oldest == m_entries.end()) return;
        cairo_surface_destroy(oldest->second.surface);
        m_bytes -= oldest->second.bytes;
        m_entries.erase(oldest);
    }
}

cairo_surface_t* SwfBitmapCache::Get(std::uint16_t id, std::uint32_t frame) {
    const SwfCharacter* character = m_movie.Find(id, frame);
    const auto* source = character ? std::get_if<SwfBitmapSource>(character) : nullptr;
    if (!source) return nullptr;
    auto it = m_entries.find(source);
    if (it != m_entries.end()) {
        it->second.lastUse = ++m_clock;
        return it->second.surface;
    }
    SwfImage image;
    Entry entry;
    entry.lastUse = ++m_clock;
    if (DecodeSwfBitmap(*source, m_movie.jpegTables, image)) {
        entry.bytes = image.pixels.size() * 4;
        // Runs before the new entry is in the map, so it cannot evict itself.
        EvictFor(entry.bytes);
        entry.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
        if (cairo_surface_status(entry.surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(entry.surface);
            entry.surface = nullptr;
            entry.bytes = 0;
        } else {
            unsigned char* dst = cairo_image_surface_get_data(entry.surface);
            int stride = cairo_image_surface_get_stride(entry.surface);
            for (int y = 0; y < image.height; ++y)
                std::memcpy(dst + static_cast<std::size_t>(y) * stride,
                            &image.pixels[static_cast<std::size_t>(y) * image.width],
                            static_cast<std::size_t>(image.width) * 4);
            // Cairo must be told when pixels are written directly.
            cairo_surface_mark_dirty(entry.surface);
            m_bytes += entry.bytes;
        }
    }
    m_entries[source] = entry;
    return entry.surface;
}
