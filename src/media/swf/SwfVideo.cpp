#include "media/swf/SwfVideo.h"

#include <iterator>

#include "media/swf/SwfLimits.h"
#include "media/swf/SwfReader.h"

std::map<std::uint16_t, SwfVideoPacket>::const_iterator SwfVideoStream::PacketFor(
    std::uint16_t ratio) const {
    auto after = packets.upper_bound(ratio);
    if (after == packets.begin()) return packets.end();
    return std::prev(after);
}

bool ParseDefineVideoStream(SwfReader& r, SwfVideoStream& out) {
    out.declaredFrames = r.U16();
    out.width = r.U16();
    out.height = r.U16();
    std::uint8_t flags = r.U8();
    out.deblocking = (flags >> 1) & 7;
    out.smoothing = flags & 1;
    out.codec = r.U8();
    return !r.Failed();
}

bool AddSwfVideoPacket(SwfVideoStream& stream, std::uint16_t frame, const std::uint8_t* data,
                       std::size_t size) {
    auto old = stream.packets.find(frame);
    std::size_t held = stream.bytes - (old != stream.packets.end() ? old->second.data->size() : 0);
    if (held + size > kSwfMaxVideoBytesPerStream) return false;
    SwfVideoPacket packet;
    packet.data = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    packet.key = IsSwfVideoKeyPacket(stream.codec, data, size);
    stream.packets[frame] = std::move(packet);
    stream.bytes = held + size;
    return true;
}

bool IsSwfVideoKeyPacket(std::uint8_t codec, const std::uint8_t* data, std::size_t size) {
    switch (static_cast<SwfVideoCodec>(codec)) {
        case SwfVideoCodec::H263: {
            // Start code (17 bits), version (5), temporal reference (8), size code (3), an
            // explicit size of 8 or 16 bits a side for codes 0 and 1, then the picture type:
            // 0 intra, 1 inter, 2 disposable inter.
            SwfReader r(data, size);
            r.UB(17 + 5 + 8);
            unsigned sizeCode = r.UB(3);
            if (sizeCode == 0) r.UB(16);
            if (sizeCode == 1) r.UB(32);
            unsigned type = r.UB(2);
            return !r.Failed() && type == 0;
        }
        case SwfVideoCodec::Vp6:
            return size >= 1 && !(data[0] & 0x80);  // frame mode bit clear: intra
        case SwfVideoCodec::Vp6Alpha:
            return size >= 4 && !(data[3] & 0x80);  // after the 24-bit offset to the alpha data
        default:
            // Screen video keeps no key flag in the packet: only the first counts as one.
            return false;
    }
}
