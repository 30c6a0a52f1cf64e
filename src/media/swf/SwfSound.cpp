#include "media/swf/SwfSound.h"

#include "media/swf/SwfLimits.h"
#include "media/swf/SwfReader.h"

bool ParseSoundStreamHead(SwfReader& r, SwfStreamSound& out) {
    r.U8();  // the playback format: a hint to the player, the stream's own fields rule
    std::uint8_t stream = r.U8();
    out.samplesPerBlock = r.U16();
    if (r.Failed()) return false;
    static const int kRates[] = {5512, 11025, 22050, 44100};
    out.format = stream >> 4;
    out.rate = kRates[(stream >> 2) & 3];
    out.sixteenBit = stream & 2;
    out.stereo = stream & 1;
    // 8-bit sound is always uncompressed; compressed formats decode to 16 bits.
    if (out.format != static_cast<std::uint8_t>(SwfSoundFormat::PcmNative) &&
        out.format != static_cast<std::uint8_t>(SwfSoundFormat::PcmLittle))
        out.sixteenBit = true;
    out.present = true;
    return true;
}

bool AddSoundStreamBlock(SwfStreamSound& sound, std::uint32_t frame, SwfReader& r) {
    if (!sound.present) return false;
    if (sound.format == static_cast<std::uint8_t>(SwfSoundFormat::Mp3)) {
        r.U16();  // samples in the block
        r.U16();  // samples to skip at the start: where a seek lands inside the block
    }
    if (r.Failed() || r.Remaining() == 0) return false;
    if (sound.bytes + r.Remaining() > kSwfMaxSoundBytes) return false;
    auto data =
        std::make_shared<const std::vector<std::uint8_t>>(r.Current(), r.Current() + r.Remaining());
    auto& slot = sound.blocks[frame];
    if (slot) sound.bytes -= slot->size();
    sound.bytes += data->size();
    slot = std::move(data);
    return true;
}
