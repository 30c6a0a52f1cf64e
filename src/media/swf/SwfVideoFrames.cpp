/*
 * Serves the picture for a stream's ratio from a cache, decoding on a miss. Get maps the ratio to
 * a packet, then either continues with the stream's decoder or starts a new one at a key packet,
 * and hands each picture on the way to Keep. Keep makes room through EvictFor before storing, with
 * one use clock and one byte total across the streams.
 */
#include "media/swf/SwfVideoFrames.h"

#include <iterator>

SwfVideoFrames::~SwfVideoFrames() {
    for (auto& [stream, state] : m_streams) {
        for (auto& [number, picture] : state.pictures)
            if (picture.surface) cairo_surface_destroy(picture.surface);
        // lastPicture holds a reference of its own beside the cached one, so both are released.
        if (state.lastPicture) cairo_surface_destroy(state.lastPicture);
    }
}

cairo_surface_t* SwfVideoFrames::Get(const SwfVideoStream& stream, std::uint16_t ratio) {
    auto wanted = stream.PacketFor(ratio);
    if (wanted == stream.packets.end()) return nullptr;
    StreamState& state = m_streams[&stream];
    // Keyed by packet number, not ratio: with packets 5 and 8, ratios 5 to 7 share one entry. A
    // remembered null also counts as a hit and is not decoded again.
    auto cached = state.pictures.find(wanted->first);
    if (cached != state.pictures.end()) {
        cached->second.lastUse = ++m_clock;
        return cached->second.surface;
    }
    if (state.failed) return nullptr;

    // Where to start: just after what the decoder saw last when that lies between the key
    // packet and the wanted one, else the key packet (the first packet when none is marked).
    auto start = wanted;
    while (start != stream.packets.begin() && !start->second.key) --start;
    // With a key packet at 10 and 15 wanted, a decoder that last saw 12 continues at 13; one that
    // saw 8 or 15 is replaced and decoding starts at 10.
    if (state.decoder && state.positioned && state.last >= start->first &&
        state.last < wanted->first) {
        start = stream.packets.upper_bound(state.last);
    } else {
        state.decoder = std::make_unique<SwfVideoDecoder>(stream.codec);
        state.positioned = false;
        if (state.lastPicture) cairo_surface_destroy(state.lastPicture);
        state.lastPicture = nullptr;
        if (!state.decoder->Ready()) {
            state.failed = true;
            state.decoder.reset();
            return nullptr;
        }
    }
    for (auto it = start; it != std::next(wanted); ++it) {
        const auto& data = *it->second.data;
        // The first packet a new decoder sees stands for a key one, marked or not.
        const bool key = it->second.key || (it == start && !state.positioned);
        cairo_surface_t* surface = state.decoder->Decode(data.data(), data.size(), key);
        ++m_decoded;
        if (surface) {
            if (state.lastPicture) cairo_surface_destroy(state.lastPicture);
            state.lastPicture = cairo_surface_reference(surface);
        } else if (state.lastPicture) {
            // An extra reference, since the cache entry made by Keep releases its surface
            // independently of lastPicture.
            surface = cairo_surface_reference(state.lastPicture);
        }
        state.last = it->first;
        state.positioned = true;
        Keep(state, it->first, surface);
        if (!state.decoder->Ready()) {
            // The decoder gave up on the data; start afresh from a key packet next time.
            state.decoder.reset();
            state.positioned = false;
            break;
        }
    }
    // Missing when the decoder gave up on a packet before the wanted one.
    auto kept = state.pictures.find(wanted->first);
    return kept != state.pictures.end() ? kept->second.surface : nullptr;
}

void SwfVideoFrames::Keep(StreamState& state, std::uint16_t number, cairo_surface_t* surface) {
    Picture picture;
    picture.surface = surface;
    if (surface)
        picture.bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                        cairo_image_surface_get_height(surface);
    picture.lastUse = ++m_clock;
    // Evicting before storing keeps the new picture from being chosen itself. It may also erase
    // entries of this map, so the slot is looked up afterwards.
    EvictFor(picture.bytes, nullptr);
    auto& slot = state.pictures[number];
    if (slot.surface) {
        cairo_surface_destroy(slot.surface);
        m_bytes -= slot.bytes;
    }
    slot = picture;
    m_bytes += picture.bytes;
}

void SwfVideoFrames::EvictFor(std::size_t incoming, const Picture* keep) {
    while (m_bytes + incoming > m_budget) {
        StreamState* oldestState = nullptr;
        std::map<std::uint16_t, Picture>::iterator oldest;
        for (auto& [stream, state] : m_streams)
            for (auto it = state.pictures.begin(); it != state.pictures.end(); ++it)
                if (&it->second != keep && it->second.surface &&
                    (!oldestState || it->second.lastUse < oldest->second.lastUse)) {
                    oldestState = &state;
                    oldest = it;
                }
        // Nothing left to free: a picture larger than the whole budget is still stored.
        if (!oldestState) return;
        cairo_surface_destroy(oldest->second.surface);
        m_bytes -= oldest->second.bytes;
        oldestState->pictures.erase(oldest);
    }
}
