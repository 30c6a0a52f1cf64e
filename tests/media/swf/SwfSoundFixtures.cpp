/*
 * Serialises sound tags field by field into a BitWriter, then has SwfTestMovie::TagBytes wrap each
 * body with its tag code. SoundCoding and SoundInfoBytes return bare pieces that the tag builders
 * embed. The tone helpers share one coding, SoundCoding(3, 3), which must match the samples
 * TonePcm produces. ClipAndScriptSoundMovie combines these parts with hand-assembled actions into
 * a whole movie.
 */
#include "SwfSoundFixtures.h"

// Fields are packed without masking, so `format` must fit four bits and `rateIndex` two.
// SoundCoding(3, 3) gives 0x30 | 0x0C | 2 = 0x3E.
std::uint8_t SoundCoding(int format, int rateIndex, bool sixteenBit, bool stereo) {
    return static_cast<std::uint8_t>(format << 4 | rateIndex << 2 | (sixteenBit ? 2 : 0) |
                                     (stereo ? 1 : 0));
}

Bytes DefineSoundTag(std::uint16_t id, std::uint8_t coding, std::uint32_t samples,
                     const Bytes& data) {
    BitWriter w;
    w.U16(id);
    w.U8(coding);
    w.U32(samples);
    w.Append(data);
    return SwfTestMovie::TagBytes(kDefineSoundTag, w.Take());
}

Bytes SoundInfoBytes(const SwfSoundInfo& info) {
    BitWriter w;
    // The flags announce which optional fields follow, so each condition here must match its `if`
    // below, and the fields must keep this order. A loop count of 1 is left out; 0 is written.
    w.U8(static_cast<std::uint8_t>((info.stop ? 0x20 : 0) | (info.noMultiple ? 0x10 : 0) |
                                   (info.envelope.empty() ? 0 : 0x08) |
                                   (info.loops != 1 ? 0x04 : 0) | (info.hasOutPoint ? 0x02 : 0) |
                                   (info.hasInPoint ? 0x01 : 0)));
    if (info.hasInPoint) w.U32(info.inPoint);
    if (info.hasOutPoint) w.U32(info.outPoint);
    if (info.loops != 1) w.U16(info.loops);
    if (!info.envelope.empty()) {
        // The point count is one byte, so an envelope may hold at most 255 points.
        w.U8(static_cast<std::uint8_t>(info.envelope.size()));
        for (const auto& p : info.envelope) {
            w.U32(p.position);
            w.U16(p.left);
            w.U16(p.right);
        }
    }
    return w.Take();
}

Bytes StartSoundTag(std::uint16_t id, const SwfSoundInfo& info) {
    BitWriter w;
    w.U16(id);
    w.Append(SoundInfoBytes(info));
    return SwfTestMovie::TagBytes(kStartSoundTag, w.Take());
}

Bytes ExportTag(std::uint16_t id, const std::string& name) {
    BitWriter w;
    // The count of id and name pairs that follow.
    w.U16(1);
    w.U16(id);
    w.String(name);
    return SwfTestMovie::TagBytes(kExportAssetsTag, w.Take());
}

Bytes TonePcm(double seconds) {
    Bytes pcm;
    const int samples = int(44100 * seconds);
    for (int i = 0; i < samples; ++i) {
        pcm.push_back(0x00);
        // High byte second: 0x2000 is 8192, a quarter of 32768.
        pcm.push_back(0x20);  // 8192
    }
    return pcm;
}

Bytes ToneSound(std::uint16_t id, double seconds) {
    // The declared count truncates just as TonePcm does, so the two agree: 0.02 s gives 882
    // samples, 1764 bytes.
    return DefineSoundTag(id, SoundCoding(3, 3), std::uint32_t(44100 * seconds), TonePcm(seconds));
}

Bytes ToneStreamHead(std::uint16_t samplesPerBlock) {
    BitWriter w;
    // Playback format first, then the stream's own; here they are the same.
    w.U8(SoundCoding(3, 3));
    w.U8(SoundCoding(3, 3));
    w.U16(samplesPerBlock);
    return SwfTestMovie::TagBytes(kSoundStreamHeadTag, w.Take());
}

Bytes ToneStreamBlock(std::uint16_t samples) {
    return SwfTestMovie::TagBytes(kSoundStreamBlockTag, TonePcm(samples / 44100.0));
}

Bytes ClipAndScriptSoundMovie() {
    constexpr std::uint16_t kSamples = 441;  // 10 ms blocks: short work for the fuzz target
    SwfTestMovie m(160, 120, 100);
    // The head precedes the first block, and each clip frame carries one block: 44100 / 100 = 441
    // samples.
    m.DefineSprite(5, {Joined({ToneStreamHead(kSamples), ToneStreamBlock(kSamples)}),
                       ToneStreamBlock(kSamples)});
    SwfTestMovie::Place place;
    place.character = 5;
    place.name = "clip";
    m.Raw(ToneSound(1, 0.02)).Raw(ExportTag(1, "tone")).PlaceObject(place);
    // s = new Sound(clip); s.attachSound("tone"); s.setVolume(50); s.setPan(20);
    // s.onSoundComplete = function () { s.stop(); }; s.start(0.01, 2)
    ActionWriter w, complete;
    // Calls take their arguments last first, then the argument count, the object and the method
    // name; 0x52 calls and 0x17 drops the unused result.
    complete.PushInt(0).Get("s").Push("stop").Op(0x52).Op(0x17);
    // The first "s" waits at the bottom of the stack as the name under which 0x1D stores the new
    // object.
    w.Push("s").Push("clip").PushInt(1).Push("Sound").Op(0x40).Op(0x1D);
    w.Push("tone").PushInt(1).Get("s").Push("attachSound").Op(0x52).Op(0x17);
    w.PushInt(50).PushInt(1).Get("s").Push("setVolume").Op(0x52).Op(0x17);
    w.PushInt(20).PushInt(1).Get("s").Push("setPan").Op(0x52).Op(0x17);
    // An empty name leaves the function on the stack, where 0x4F takes it as the member's value.
    w.Get("s").Push("onSoundComplete").DefineFunction("", {}, complete).Op(0x4F);
    w.PushInt(2).Push(0.01).PushInt(2).Get("s").Push("start").Op(0x52).Op(0x17);
    m.Raw(SwfTestMovie::DoActionTag(w.Take())).ShowFrame();
    // s.stop("tone")
    ActionWriter stop;
    // Relies on the `s` that the first frame's script set.
    stop.Push("tone").PushInt(1).Get("s").Push("stop").Op(0x52).Op(0x17);
    m.Raw(SwfTestMovie::DoActionTag(stop.Take())).ShowFrame();
    return m.Build();
}
