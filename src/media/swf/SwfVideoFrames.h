#pragma once
// Decoded pictures of the movie's video streams for drawing: each stream keeps its decoder and
// where it stands, so playing forward decodes one packet per frame; going elsewhere decodes from
// the nearest key packet before the wanted one. Pictures are kept by (stream, packet) and
// evicted least-recently-used beyond a byte budget shared by all streams. GUI thread only.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "media/swf/SwfVideo.h"
#include "media/swf/SwfVideoDecoder.h"

class SwfVideoFrames {
  public:
    explicit SwfVideoFrames(std::size_t budgetBytes) : m_budget(budgetBytes) {}
    ~SwfVideoFrames();
    SwfVideoFrames(const SwfVideoFrames&) = delete;
    SwfVideoFrames& operator=(const SwfVideoFrames&) = delete;

    // Borrowed picture the stream shows at `ratio`, valid until the next Get; null when there is
    // none (no packet yet, no decoder, damaged data).
    cairo_surface_t* Get(const SwfVideoStream& stream, std::uint16_t ratio);
    std::size_t BytesHeld() const { return m_bytes; }
    std::size_t PacketsDecoded() const { return m_decoded; }

  private:
    struct Picture {
        cairo_surface_t* surface = nullptr;  // null: the packet gave none, remembered
        std::size_t bytes = 0;
        std::uint64_t lastUse = 0;
    };
    struct StreamState {
        std::unique_ptr<SwfVideoDecoder> decoder;
        bool failed = false;      // no decoder for the codec: never asked again
        bool positioned = false;  // `last` is the packet the decoder saw last
        std::uint16_t last = 0;
        cairo_surface_t* lastPicture = nullptr;  // shown again for packets that give none
        std::map<std::uint16_t, Picture> pictures;
    };

    void Keep(StreamState& state, std::uint16_t number, cairo_surface_t* surface);
    void EvictFor(std::size_t incoming, const Picture* keep);

    std::size_t m_budget;
    std::size_t m_bytes = 0;
    std::size_t m_decoded = 0;
    std::uint64_t m_clock = 0;
    std::unordered_map<const SwfVideoStream*, StreamState> m_streams;  // by definition
};
