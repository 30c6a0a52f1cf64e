#pragma once
// Decodes a sound of the movie, whole, to what the movie's mixer plays: 44.1 kHz stereo signed
// 16-bit samples. GStreamer's decoders do the work (mpg123 for MP3, the libav plugins' for ADPCM
// and Nellymoser), fed from appsrc and read back from appsink; the call returns when the sound
// is decoded. Any thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "media/swf/SwfSound.h"

constexpr int kSwfMixRate = 44100;

// Interleaved left/right pairs at kSwfMixRate.
struct SwfPcm {
    std::vector<std::int16_t> samples;
    std::size_t Frames() const { return samples.size() / 2; }
};

// The chunks are decoded as one stream, each handed to the decoder as one packet (stream sound
// blocks, or DefineSound's data). Null when the format has no decoder here (Speex, unknown) or
// nothing decoded; decoding stops at kSwfMaxDecodedSoundBytes.
std::shared_ptr<const SwfPcm> DecodeSwfSound(
    const SwfSoundCoding& coding,
    const std::vector<std::shared_ptr<const std::vector<std::uint8_t>>>& chunks);
