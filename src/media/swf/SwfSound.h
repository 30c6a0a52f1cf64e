#pragma once
// Sounds as stored in the file, kept compressed: a timeline's stream sound (the format
// from SoundStreamHead(2) and each frame's SoundStreamBlock), event sounds (DefineSound) and how
// a frame or a button starts one (SOUNDINFO in StartSound, StartSound2, DefineButtonSound).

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
    Nellymoser16k = 4,
    Nellymoser8k = 5,
    Nellymoser = 6,
};

// How the samples of a sound are coded.
struct SwfSoundCoding {
    std::uint8_t format = 0;
    int rate = 0;  // samples per second: 5512, 11025, 22050, 44100 (8000, 16000 Nellymoser)
    bool sixteenBit = false;
    bool stereo = false;
};

struct SwfStreamSound {
    bool present = false;  // a SoundStreamHead was read
    std::uint8_t format = 0;
    int rate = 0;  // samples per second: 5512, 11025, 22050, 44100
    bool sixteenBit = false;
    bool stereo = false;
    std::uint16_t samplesPerBlock = 0;
    // Block data by frame of its timeline (MP3: the frames after the sample count and seek).
    std::map<std::uint32_t, std::shared_ptr<const std::vector<std::uint8_t>>> blocks;
    // Samples each block holds (at `rate`), by frame: where in the sound a frame begins.
    std::map<std::uint32_t, std::uint32_t> blockSamples;
    // MP3: samples into its block where a frame's sound begins (before it when negative), by
    // frame; frames without one begin with their block.
    std::map<std::uint32_t, std::int16_t> seekSamples;
    std::size_t bytes = 0;

    SwfSoundCoding Coding() const { return {format, rate, sixteenBit, stereo}; }
};

// DefineSound.
struct SwfEventSound {
    SwfSoundCoding coding;
    std::uint32_t samples = 0;                              // as the tag gives it (per channel)
    std::shared_ptr<const std::vector<std::uint8_t>> data;  // MP3: after the seek samples
};

// SOUNDINFO. Points and envelope positions count 44.1 kHz samples whatever the sound's rate.
struct SwfSoundInfo {
    bool stop = false;        // stop the sound instead of starting it
    bool noMultiple = false;  // start only when it is not playing already
    bool hasInPoint = false, hasOutPoint = false;
    std::uint32_t inPoint = 0, outPoint = 0;
    std::uint16_t loops = 1;  // times played, at least once
    struct EnvelopePoint {
        std::uint32_t position = 0;
        std::uint16_t left = 32768, right = 32768;  // 32768 full level
    };
    std::vector<EnvelopePoint> envelope;
};

// How loud a clip's sounds are, as scripts' Sound objects set it: volume 0..100 of full (more
// amplifies), and how much (0..100) of each input channel goes to each speaker: ll left to left,
// lr right to left, rl left to right, rr right to right. A pan is such a mix too.
struct SwfSoundTransform {
    double volume = 100;
    double ll = 100, lr = 0, rl = 0, rr = 100;

    // Pan -100 (left only) .. 100 (right only): the far side turned down, nothing crossing over.
    void SetPan(double pan);
    // The pan the mix amounts to: how far the quieter side is turned down.
    double Pan() const;
    bool operator==(const SwfSoundTransform& o) const {
        return volume == o.volume && ll == o.ll && lr == o.lr && rl == o.rl && rr == o.rr;
    }
    bool operator!=(const SwfSoundTransform& o) const { return !(*this == o); }
};

// A frame's StartSound or StartSound2 (the latter resolved through the movie's class names).
struct SwfSoundStart {
    std::uint16_t soundId = 0;
    SwfSoundInfo info;
};

// SoundStreamHead or SoundStreamHead2. False when the tag is cut short.
bool ParseSoundStreamHead(SwfReader& r, SwfStreamSound& out);
// A SoundStreamBlock on frame `frame` of its timeline. False when the block is damaged or the
// sound's byte budget is spent.
bool AddSoundStreamBlock(SwfStreamSound& sound, std::uint32_t frame, SwfReader& r);
// DefineSound after the id; `budget` is the movie's sound bytes left, taken from. False when
// damaged or over budget.
bool ParseDefineSound(SwfReader& r, std::size_t& budget, SwfEventSound& out);
// SOUNDINFO; false when cut short.
bool ParseSoundInfo(SwfReader& r, SwfSoundInfo& out);
