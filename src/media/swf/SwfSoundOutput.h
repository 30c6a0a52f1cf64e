#pragma once
// Plays the movie's sound through one GStreamer pipeline: appsrc (our own mix, 44.1 kHz stereo)
// → audioconvert → audioresample → volume → sink. The main stream sound starts decoding when the
// output is made, the event sounds and clips' streams on first use (SwfSoundDecode, on
// GStreamer's threads: nothing here waits for it), and SwfSoundMixer mixes them as they fill,
// asked by the source for a buffer at a time, so a sound started now is heard within a buffer
// or two of its first decoded frames. The pipeline runs while any voice plays and ends with the
// last; the next sound starts a new one. Destroying the output stops any decoding.
// GUI thread only (the mixer and the decoded sounds are what other threads share).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/swf/SwfSoundDecode.h"
#include "media/swf/SwfSoundMixer.h"

typedef struct _GstElement GstElement;
typedef struct _GstAppSrc GstAppSrc;
struct SwfMovie;

// Makes the sink the sound ends in, as a floating reference; null for the default: a fake sink
// that keeps time when TELVO_AUDIO_SINK is "fakesink", else the desktop's output.
using SwfAudioSinkFactory = std::function<GstElement*()>;

class SwfSoundOutput {
  public:
    // `movie` must outlive the output.
    SwfSoundOutput(const SwfMovie& movie, SwfAudioSinkFactory sinkFactory);
    ~SwfSoundOutput();
    SwfSoundOutput(const SwfSoundOutput&) = delete;
    SwfSoundOutput& operator=(const SwfSoundOutput&) = delete;

    // Plays the stream sound from the block of main-timeline frame `frame` (the next one with a
    // block) to its end, replacing any stream sound playing. False when nothing plays: no block
    // from there, or no decoder or sink. `firstFrame` gets the frame whose block plays first:
    // stream time 0.
    bool StartStream(std::uint32_t frame, std::uint32_t* firstFrame = nullptr);
    void StopStream();
    // The stream sound was started and not stopped since (it may have played out).
    bool StreamStarted() const { return m_streamOn; }
    // Seconds of the stream sound played, from the pipeline's clock: 0 while its first frames
    // are being decoded (the picture waits for its sound), false while the pipeline has not
    // reached it yet. Once it has played out: its length, with `ended` set; when the pipeline
    // failed, where it was, with `ended` set.
    bool StreamPosition(double& seconds, bool& ended);

    // A clip's stream sound, as voice `stream` (above kSwfMainStream), from the block of the
    // clip's frame `frame` (that frame must have one) to its end. False when nothing plays.
    bool StartClipStream(std::uint32_t stream, const SwfStreamSound& sound, std::uint32_t frame,
                         const std::string& target);
    void StopClipStream(std::uint32_t stream);

    // An event sound (DefineSound id) as a frame, a button or a script gives it: started, or
    // stopped when the info says stop; with no-multiple not started again while it plays.
    void StartSound(std::uint16_t id, const SwfSoundInfo& info, const SwfVoiceOwner& owner = {});
    // Every event sound stops (stream sounds play on).
    void StopSounds();
    // Event sounds started for `target` ("": any) of sound `id` (0: all) stop.
    void StopSounds(const std::string& target, std::uint16_t id) { m_mixer.StopTarget(target, id); }
    // Volume and pan by clip (see SwfSoundMixer), what scripts' Sound objects see and are told.
    void SetTransforms(const std::map<std::string, SwfSoundTransform>& transforms) {
        m_mixer.SetTransforms(transforms);
    }
    bool Position(std::uint32_t script, double& seconds) const {
        return m_mixer.Position(script, seconds);
    }
    std::vector<std::uint32_t> TakeCompleted() { return m_mixer.TakeCompleted(); }
    // Everything stops; the pipeline goes.
    void Stop();
    bool Running() const { return m_pipeline != nullptr; }
    // Linear gain 0..1.
    void SetGain(double gain);

  private:
    // Runs `add` against an open mix: the running pipeline's, or a fresh one started after it.
    bool WithVoice(const std::function<bool()>& add);
    bool Launch();
    static void NeedData(GstAppSrc* source, unsigned length, void* self);
    std::shared_ptr<const SwfPcm> Decoded(std::uint16_t id);
    std::shared_ptr<const SwfPcm> Decoded(const SwfStreamSound& sound);
    std::shared_ptr<const SwfPcm> Decode(const SwfSoundCoding& coding,
                                         const SwfSoundDecoding::Chunks& chunks,
                                         std::uint64_t samples);
    // Lets go of finished decodings, and ends any that gave nothing for kSwfStalledDecodeSeconds
    // (a stuck decoder must not hold a voice, or the picture following it, forever).
    void TidyDecodings();
    // Starts `sound` as voice `stream` from the block of frame `frame` or the next one with a
    // block.
    bool StartStreamVoice(const SwfStreamSound& sound, std::uint32_t stream, std::uint32_t& frame,
                          const std::string& target);

    const SwfMovie& m_movie;
    SwfAudioSinkFactory m_sinkFactory;
    SwfSoundMixer m_mixer;
    GstElement* m_pipeline = nullptr;
    GstElement* m_volume = nullptr;
    double m_gain = 1;
    bool m_ended = false;       // the pipeline reported its end or an error
    std::uint64_t m_mixed = 0;  // frames handed to the pipeline (its streaming thread's)
    // Decoded sounds by id and stream sounds by timeline (null: cannot be decoded).
    std::map<std::uint16_t, std::shared_ptr<const SwfPcm>> m_decoded;
    std::map<const SwfStreamSound*, std::shared_ptr<const SwfPcm>> m_streams;
    std::vector<std::unique_ptr<SwfSoundDecoding>> m_decodings;  // not finished when last looked
    bool m_streamOn = false;
    double m_streamSeconds = 0;  // the last position told
};
