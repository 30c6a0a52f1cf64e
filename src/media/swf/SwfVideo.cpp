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

namespace {

// Screen video has no key flag: a packet is one when it codes every block on its own. Version 1
// leaves out only unchanged blocks (size 0); version 2 may also code a block as a difference
// from the last picture or prime its compression with other blocks' data, and may carry a
// palette or an I-frame image we do not read, so such packets are not counted as key ones.
bool IsScreenVideoKeyPacket(bool version2, const std::uint8_t* data, std::size_t size) {
    SwfReader r(data, size);
    unsigned blockW = (r.UB(4) + 1) * 16, imageW = r.UB(12);
    unsigned blockH = (r.UB(4) + 1) * 16, imageH = r.UB(12);
    if (r.Failed() || imageW == 0 || imageH == 0) return false;
    if (version2 && (r.UB(8) & 3) != 0) return false;  // I-frame image or palette info
    const std::size_t blocks =
        std::size_t((imageW + blockW - 1) / blockW) * ((imageH + blockH - 1) / blockH);
    for (std::size_t i = 0; i < blocks; ++i) {
        unsigned bytes = r.UB(16);
        if (r.Failed() || bytes == 0) return false;
        if (version2 && (r.UB(8) & 7) != 0) return false;  // difference or primed block
        r.Skip(version2 ? bytes - 1 : bytes);
    }
    return !r.Failed();
}

}  // namespace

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

namespace {

// The start of a Sorenson H.263 picture header: start code (17 bits), version (5), temporal
// reference (8), the size code (3) with an explicit size of 8 or 16 bits a side for codes 0 and 1
// (a standard size for 2 to 6, 7 reserved), then the picture type: 0 intra, 1 inter, 2
// disposable inter.
struct H263Header {
    unsigned sizeCode = 0;
    int width = 0, height = 0;  // 0 for the reserved size code
    bool sized = false;         // the packet holds the header up to the size
    unsigned type = 0;
    bool typed = false;  // and the picture type
};

H263Header ReadH263Header(const std::uint8_t* data, std::size_t size) {
    static constexpr int kStandard[][2] = {
        {352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
    H263Header h;
    SwfReader r(data, size);
    r.UB(17 + 5 + 8);
    h.sizeCode = r.UB(3);
    if (h.sizeCode <= 1) {
        const unsigned bits = h.sizeCode == 0 ? 8 : 16;
        h.width = static_cast<int>(r.UB(bits));
        h.height = static_cast<int>(r.UB(bits));
    } else if (h.sizeCode <= 6) {
        h.width = kStandard[h.sizeCode - 2][0];
        h.height = kStandard[h.sizeCode - 2][1];
    }
    h.sized = !r.Failed();
    h.type = r.UB(2);
    h.typed = !r.Failed();
    return h;
}

}  // namespace

bool SwfH263PictureSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
    const H263Header h = ReadH263Header(data, size);
    if (!h.sized || h.sizeCode == 7) return false;
    width = h.width;
    height = h.height;
    return true;
}

bool IsSwfVideoKeyPacket(std::uint8_t codec, const std::uint8_t* data, std::size_t size) {
    switch (static_cast<SwfVideoCodec>(codec)) {
        case SwfVideoCodec::H263: {
            const H263Header h = ReadH263Header(data, size);
            return h.typed && h.type == 0;
        }
        case SwfVideoCodec::Vp6:
            return size >= 1 && !(data[0] & 0x80);  // frame mode bit clear: intra
        case SwfVideoCodec::Vp6Alpha:
            return size >= 4 && !(data[3] & 0x80);  // after the 24-bit offset to the alpha data
        case SwfVideoCodec::ScreenVideo:
        case SwfVideoCodec::ScreenVideo2:
            return IsScreenVideoKeyPacket(codec == 6, data, size);
        default:
            return false;
    }
}
