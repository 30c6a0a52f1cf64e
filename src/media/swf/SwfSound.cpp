#include "media/swf/SwfSound.h"

#include <algorithm>
#include <cstdint>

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

// Samples (at `rate`) the whole MP3 frames at the start of `data` decode to, by their headers;
// 0 when the data does not start with one.
std::uint32_t Mp3Samples(const std::uint8_t* data, std::size_t size, int rate) {
    static const int kBitrates[2][15] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},  // MPEG 1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // MPEG 2, 2.5
    };
    static const int kFrameRates[3] = {44100, 48000, 32000};  // MPEG 1; halved, quartered after
    std::uint64_t samples = 0;
    int frameRate = 0;
    for (std::size_t at = 0; at + 4 <= size;) {
        const std::uint8_t* h = data + at;
        unsigned version = (h[1] >> 3) & 3;  // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
        unsigned bitrate = h[2] >> 4, rateIndex = (h[2] >> 2) & 3;
        if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || version == 1 || ((h[1] >> 1) & 3) != 1 ||
            bitrate == 0 || bitrate == 15 || rateIndex == 3)
            break;
        const bool mpeg1 = version == 3;
        const int hz = kFrameRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
        if (frameRate && hz != frameRate) break;
        frameRate = hz;
        const int perFrame = mpeg1 ? 1152 : 576;
        const std::size_t bytes =
            std::size_t(perFrame / 8) * kBitrates[mpeg1 ? 0 : 1][bitrate] * 1000 / hz +
            ((h[2] >> 1) & 1);
        if (at + bytes > size) break;
        samples += perFrame;
        at += bytes;
    }
    if (!frameRate || rate <= 0) return 0;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(samples * rate / frameRate, UINT32_MAX));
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
    std::int16_t seek = 0;
    const bool mp3 = sound.format == static_cast<std::uint8_t>(SwfSoundFormat::Mp3);
    if (mp3) {
        samples = r.U16();  // samples in the block
        seek = r.S16();     // where in the block the frame's sound begins
    }
    if (r.Failed() || r.Remaining() == 0) return false;
    if (sound.bytes + r.Remaining() > kSwfMaxSoundBytes) return false;
    if (IsPcm(sound.format))
        samples = r.Remaining() / ((sound.sixteenBit ? 2 : 1) * (sound.stereo ? 2 : 1));
    // Writers differ on whether the count is the frame's share of time or what the block's MP3
    // frames hold; where the block begins in the decoded sound depends on the latter.
    if (mp3) {
        if (std::uint32_t counted = Mp3Samples(r.Current(), r.Remaining(), sound.rate))
            samples = counted;
        if (seek != 0)
            sound.seekSamples[frame] = seek;
        else
            sound.seekSamples.erase(frame);
    }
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

void SwfSoundTransform::SetPan(double pan) {
    pan = std::clamp(pan, -100.0, 100.0);
    ll = pan > 0 ? 100 - pan : 100;
    rr = pan < 0 ? 100 + pan : 100;
    lr = rl = 0;
}

double SwfSoundTransform::Pan() const {
    if (ll == rr) return 0;
    return ll > rr ? -(100 - rr) : 100 - ll;
}
