#pragma once
// The movie's voices mixed in one place: the stream sound and any number of event sounds, all
// decoded already (SwfPcm), each with its in and out points, loops and envelope, summed and
// clipped to 16 bits. Voices are started and stopped on the GUI thread while the sound
// pipeline's streaming thread mixes; every call takes the mixer's lock.
//
// The mix runs from position 0 (frames mixed) until a Mix finds no voice left: it is then
// closed, and starting a voice is refused until Reset, so whoever owns the pipeline knows to
// start a new one.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/swf/SwfSound.h"
#include "media/swf/SwfSoundDecode.h"

class SwfSoundMixer {
  public:
    // Event sound `id` from `pcm` as `info` gives its points, loops and envelope (its stop and
    // no-multiple flags are the caller's). False when the mix is closed.
    bool Start(std::uint16_t id, std::shared_ptr<const SwfPcm> pcm, const SwfSoundInfo& info);
    void Stop(std::uint16_t id);
    void StopEvents();
    bool Playing(std::uint16_t id) const;

    // `pcm` from frame `from` on as the stream sound, replacing any; `at` gets the mix position
    // its first frame is mixed at. False when the mix is closed.
    bool StartStream(std::shared_ptr<const SwfPcm> pcm, std::size_t from, std::uint64_t& at);
    void StopStream();

    // The next `frames` frames into `out` (interleaved left/right). False, writing nothing, when
    // no voice is left: the mix closes.
    bool Mix(std::int16_t* out, std::size_t frames);
    // Drops every voice and opens the mix again at position 0.
    void Reset();

  private:
    struct Voice {
        std::uint16_t id = 0;  // 0: the stream sound
        std::shared_ptr<const SwfPcm> pcm;
        std::size_t begin = 0, end = 0, pos = 0;  // frames of pcm
        std::uint32_t loopsLeft = 1;
        std::uint64_t played = 0;  // frames since the voice began, for the envelope
        const std::vector<SwfSoundInfo::EnvelopePoint>* envelope = nullptr;
        std::size_t envelopeAt = 0;  // the point at or before `played`
    };
    // Adds this voice's next `frames` frames into `sum`; false when it has ended.
    static bool MixVoice(Voice& v, std::int32_t* sum, std::size_t frames);

    mutable std::mutex m_mutex;
    std::vector<Voice> m_voices;
    std::vector<std::int32_t> m_sum;
    std::uint64_t m_position = 0;
    bool m_closed = false;
};
