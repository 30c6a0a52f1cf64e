#include "media/swf/SwfSound.h"

#include <algorithm>

#include "media/swf/SwfLimits.h"
#include "media/swf/SwfReader.h"

namespace {

const int kRates[] = {5512, 11025, 22050, 44100};

bool IsPcm(std::uint8_t format) {
    return format == static_cast<std::uint8_t>(SwfSoundFormat::PcmNative) ||
           format == static_cast<std::uint8_t>(SwfSoundFormat::PcmLittle);
}

// The coding byte of SoundStreamHead's stream half and of DefineSound.
SwfSoundCoding ReadCoding(std::uint8_t bits) {
    SwfSoundCoding c;
    c.format = bits >> 4;
    c.rate = kRates[(bits >> 2) & 3];
    c.sixteenBit = bits & 2;
    c.stereo = bits & 1;
    // 8-bit sound is always uncompressed; compressed formats decode to 16 bits.
    if (!IsPcm(c.format)) c.sixteenBit = true;
    // These two name their rate in the format; the rate field does not apply.
    if (c.format == static_cast<std::uint8_t>(SwfSoundFormat::Nellymoser16k)) c.rate = 16000;
    if (c.format == static_cast<std::uint8_t>(SwfSoundFormat::Nellymoser8k)) c.rate = 8000;
    return c;
}

}  // namespace

bool ParseSoundStreamHead(SwfReader& r, SwfStreamSound& out) {
    r.U8();  // the playback format: a hint to the player, the stream's own fields rule
    std::uint8_t stream = r.U8();
    out.samplesPerBlock = r.U16();
    if (r.Failed()) return false;
    SwfSoundCoding c = ReadCoding(stream);
    out.format = c.format;
    out.rate = c.rate;
    out.sixteenBit = c.sixteenBit;
    out.stereo = c.stereo;
    out.present = true;
    return true;
}

bool AddSoundStreamBlock(SwfStreamSound& sound, std::uint32_t frame, SwfReader& r) {
    if (!sound.present) return false;
    std::uint32_t samples = sound.samplesPerBlock;
    if (sound.format == static_cast<std::uint8_t>(SwfSoundFormat::Mp3)) {
        samples = r.U16();  // samples in the block
        r.U16();            // samples to skip at the start: where a seek lands inside the block
    }
    if (r.Failed() || r.Remaining() == 0) return false;
    if (sound.bytes + r.Remaining() > kSwfMaxSoundBytes) return false;
    if (IsPcm(sound.format))
        samples = r.Remaining() / ((sound.sixteenBit ? 2 : 1) * (sound.stereo ? 2 : 1));
    auto data =
        std::make_shared<const std::vector<std::uint8_t>>(r.Current(), r.Current() + r.Remaining());
    auto& slot = sound.blocks[frame];
    if (slot) sound.bytes -= slot->size();
    sound.bytes += data->size();
    slot = std::move(data);
    sound.blockSamples[frame] = samples;
    return true;
}

bool ParseDefineSound(SwfReader& r, std::size_t& budget, SwfEventSound& out) {
    out.coding = ReadCoding(r.U8());
    out.samples = r.U32();
    if (out.coding.format == static_cast<std::uint8_t>(SwfSoundFormat::Mp3))
        r.U16();  // seek samples: the decoder's delay, which playing from the start ignores
    if (r.Failed() || r.Remaining() == 0 || r.Remaining() > budget) return false;
    budget -= r.Remaining();
    out.data =
        std::make_shared<const std::vector<std::uint8_t>>(r.Current(), r.Current() + r.Remaining());
    return true;
}

bool ParseSoundInfo(SwfReader& r, SwfSoundInfo& out) {
    std::uint8_t flags = r.U8();
    out.stop = flags & 0x20;
    out.noMultiple = flags & 0x10;
    out.hasInPoint = flags & 0x01;
    out.hasOutPoint = flags & 0x02;
    if (out.hasInPoint) out.inPoint = r.U32();
    if (out.hasOutPoint) out.outPoint = r.U32();
    if (flags & 0x04) out.loops = std::max<std::uint16_t>(1, r.U16());
    if (flags & 0x08) {
        unsigned points = r.U8();
        for (unsigned i = 0; i < points && !r.Failed(); ++i) {
            SwfSoundInfo::EnvelopePoint p;
            p.position = r.U32();
            p.left = r.U16();
            p.right = r.U16();
            out.envelope.push_back(p);
        }
    }
    return !r.Failed();
}
