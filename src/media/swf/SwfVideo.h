#pragma once
// Embedded video as stored in the file: a DefineVideoStream and the VideoFrame packets that
// follow it on the timeline, kept compressed. A placed stream shows the packet its ratio names.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class SwfReader;

enum class SwfVideoCodec : std::uint8_t {
    H263 = 2,          // Sorenson H.263
    ScreenVideo = 3,   // Screen Video 1
    Vp6 = 4,           // On2 VP6
    Vp6Alpha = 5,      // VP6 with an alpha channel
    ScreenVideo2 = 6,  // Screen Video 2
};

struct SwfVideoPacket {
    std::shared_ptr<const std::vector<std::uint8_t>> data;
    bool key = false;  // decodes on its own; a seek starts from the nearest one before
};

struct SwfVideoStream {
    std::uint16_t declaredFrames = 0;
    std::uint16_t width = 0, height = 0;  // stage pixels the picture covers
    std::uint8_t deblocking = 0;
    bool smoothing = false;
    std::uint8_t codec = 0;  // SwfVideoCodec, or an unknown id that draws nothing
    std::map<std::uint16_t, SwfVideoPacket> packets;  // by frame number
    std::size_t bytes = 0;                            // packet bytes held

    // The packet a ratio shows: the one with that number, else the nearest before it (a writer
    // may skip numbers); end() when the stream has no packet at or before it.
    std::map<std::uint16_t, SwfVideoPacket>::const_iterator PacketFor(std::uint16_t ratio) const;
};

// DefineVideoStream after its character id. False when the tag is cut short.
bool ParseDefineVideoStream(SwfReader& r, SwfVideoStream& out);
// Adds a VideoFrame's data (after the stream id and frame number). False when the stream's
// packet budget is spent; a number seen again replaces the earlier packet.
bool AddSwfVideoPacket(SwfVideoStream& stream, std::uint16_t frame, const std::uint8_t* data,
                       std::size_t size);
// Whether a packet of `codec` decodes without the ones before it.
bool IsSwfVideoKeyPacket(std::uint8_t codec, const std::uint8_t* data, std::size_t size);
// The picture size a Sorenson H.263 packet's own header gives: what its decoder allocates,
// whatever the stream declared (16 bits a side, so a few bytes can ask for gigabytes). False
// when the packet is cut short or its size code is the reserved one.
bool SwfH263PictureSize(const std::uint8_t* data, std::size_t size, int& width, int& height);
