#pragma once
// The movie's voices mixed in one place: the main timeline's stream sound, up to
// kSwfMaxClipStreamVoices clips' stream sounds and kSwfMaxEventVoices event sounds at once, each
// with its in and out points, loops and envelope, scaled by its clip's volume and pan and the whole
// movie's, summed and clipped to 16 bits. Voices are started and stopped on the GUI thread while
// the sound pipeline's streaming thread mixes; every call takes the mixer's lock.
//
// A voice's sound may still be decoding (SwfPcm fills as it goes). While every voice waits for
// its next decoded frame, Mix itself waits: the pipeline's clock starts with its first buffer,
// so a sound begins whole however long its first frames took, and a sink faster than real time
// hears no gaps. A voice that waits while others play is silent, and its stream's start moves
// on by the frames it waited, so what follows the stream's clock waits with it.
//
// The mix runs from position 0 (frames mixed) until a Mix finds no voice left: it is then
// closed, and starting a voice is refused until Reset, so whoever owns the pipeline knows to
// start a new one. A clip's stream holds the mix open from its start to its stop even while its
// voice has played out, so a clip that loops starts its sound again without a gap.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "media/swf/SwfPcm.h"
#include "media/swf/SwfSound.h"

// Stream voice numbers: the main timeline's stream; clips' streams take numbers above it.
constexpr std::uint32_t kSwfMainStream = 1;

// Whom a voice belongs to: the clip whose volume applies (its target path; "" none but the
// movie's), and the scripts' Sound object that started it (0 none), told when it completes.
struct SwfVoiceOwner {
    std::string target;
    std::uint32_t script = 0;
};

class SwfSoundMixer {
  public:
    // Event sound `id` from `pcm` as `info` gives its points, loops and envelope (its stop and
    // no-multiple flags are the caller's). False when the mix is closed; true, unheard, when
    // kSwfMaxEventVoices event voices play already.
    bool Start(std::uint16_t id, std::shared_ptr<const SwfPcm> pcm, const SwfSoundInfo& info,
               const SwfVoiceOwner& owner = {});
    // Event voices of sound `id`.
    void Stop(std::uint16_t id);
    // Event voices started for `target` ("": any), of sound `id` (0: every sound).
    void StopTarget(const std::string& target, std::uint16_t id);
    void StopEvents();
    bool Playing(std::uint16_t id) const;

    // `pcm` from frame `from` on as stream `stream`, replacing any; `at` gets the mix position
    // its first frame is mixed at if it is decoded by then. False when the mix is closed; true,
    // unheard (no clock, not holding the mix open), for a clip's stream when
    // kSwfMaxClipStreamVoices other clips' streams play already.
    bool StartStream(std::shared_ptr<const SwfPcm> pcm, std::size_t from, std::uint64_t& at,
                     std::uint32_t stream = kSwfMainStream, const std::string& target = {});
    void StopStream(std::uint32_t stream = kSwfMainStream);

    // Where a started stream stands: its frame `from` sounds at mix position `startAt` (later
    // than `at` by the frames it waited for decoding); `begun` once a frame of it was mixed;
    // `ended` once it played out, its end at `endAt`.
    struct StreamClock {
        std::uint64_t startAt = 0;
        bool begun = false;
        bool ended = false;
        std::uint64_t endAt = 0;
    };
    // False when stream `stream` was not started since the last Reset or its stop.
    bool Clock(std::uint32_t stream, StreamClock& clock) const;

    // Volume and pan by target path; "" applies to every voice on top of its own clip's.
    void SetTransforms(const std::map<std::string, SwfSoundTransform>& transforms);
    // Seconds into its sound of the last voice a Sound object started; false when none plays.
    bool Position(std::uint32_t script, double& seconds) const;
    // The Sound objects whose voices played to their end since the last call.
    std::vector<std::uint32_t> TakeCompleted();

    // The next `frames` frames into `out` (interleaved left/right). False, writing nothing, when
    // no voice is left: the mix closes. Waits while every voice waits for decoded frames.
    bool Mix(std::int16_t* out, std::size_t frames);
    // Closes the mix and wakes a Mix that waits: before the pipeline that mixes is stopped.
    void Close();
    // Drops every voice and opens the mix again at position 0.
    void Reset();

    // A voice's speaker mix, kUnity (32768) full: left out = ll * left in + lr * right in, and
    // right out = rl * left in + rr * right in.
    struct Gain {
        std::int64_t ll, lr, rl, rr;
    };

  private:
    struct Voice {
        std::uint16_t id = 0;      // the event sound's; 0 for streams
        std::uint32_t stream = 0;  // 0: an event sound
        SwfVoiceOwner owner;
        std::shared_ptr<const SwfPcm> pcm;
        // Frames of pcm; `end` past the decoded ones means to the sound's end, wherever that is.
        std::size_t begin = 0, end = 0, pos = 0;
        std::uint32_t loopsLeft = 1;
        std::uint64_t played = 0;  // frames since the voice began, for the envelope
        std::vector<SwfSoundInfo::EnvelopePoint> envelope;
        std::size_t envelopeAt = 0;  // the point at or before `played`
        StreamClock clock;           // in mix positions
    };
    // Adds this voice's next `frames` frames, the first at mix position `at`, into `sum` through
    // `gain`; false when it has ended.
    static bool MixVoice(Voice& v, std::int32_t* sum, std::size_t frames, std::uint64_t at,
                         const Gain& gain);
    // The voice has its next `frames` frames decoded (or all it will play), or never will: it
    // need not wait for decoding.
    static bool Ready(const Voice& v, std::size_t frames);
    // The voice's mix from its clip's transform and the movie's.
    Gain GainOf(const Voice& v) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_closing;
    std::vector<Voice> m_voices;
    std::map<std::uint32_t, StreamClock> m_clocks;  // streams started, kept after they end
    std::vector<std::int32_t> m_sum;
    std::map<std::string, SwfSoundTransform> m_transforms;
    std::vector<std::uint32_t> m_completed;
    std::set<std::uint32_t> m_held;  // clips' streams started and not stopped
    std::uint64_t m_position = 0;
    bool m_closed = false;
};
