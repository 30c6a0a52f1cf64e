#pragma once
// The main timeline's stream sound as stored in the file: the format from SoundStreamHead(2)
// and each frame's SoundStreamBlock, kept compressed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class SwfReader;

enum class SwfSoundFormat : std::uint8_t {
    PcmNative = 0,  // little-endian on every machine that wrote these files
    Adpcm = 1,
    Mp3 = 2,
    PcmLittle = 3,
};

struct SwfStreamSound {
    bool present = false;  // a SoundStreamHead was read
    std::uint8_t format = 0;
    int rate = 0;  // samples per second: 5512, 11025, 22050, 44100
    bool sixteenBit = false;
    bool stereo = false;
    std::uint16_t samplesPerBlock = 0;
    // Block data by main-timeline frame (MP3: the frames after the sample count and seek).
    std::map<std::uint32_t, std::shared_ptr<const std::vector<std::uint8_t>>> blocks;
    std::size_t bytes = 0;
};

// SoundStreamHead or SoundStreamHead2. False when the tag is cut short.
bool ParseSoundStreamHead(SwfReader& r, SwfStreamSound& out);
// A SoundStreamBlock on main-timeline frame `frame`. False when the block is damaged or the
// sound's byte budget is spent.
bool AddSoundStreamBlock(SwfStreamSound& sound, std::uint32_t frame, SwfReader& r);
