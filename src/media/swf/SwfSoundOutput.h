#pragma once
// Plays the movie's stream sound through one GStreamer pipeline: appsrc → decoder (MP3) →
// audioconvert → audioresample → volume → sink. Starting at a frame feeds the blocks from that
// frame on; stopping drops the pipeline, so a later start begins cleanly wherever it is asked.
// GUI thread only.

#include <cstdint>
#include <functional>

#include "media/swf/SwfSound.h"

typedef struct _GstElement GstElement;

// Makes the sink the sound ends in, as a floating reference; null for the default: a fake sink
// that keeps time when TELVO_AUDIO_SINK is "fakesink", else the desktop's output.
using SwfAudioSinkFactory = std::function<GstElement*()>;

class SwfSoundOutput {
  public:
    SwfSoundOutput(const SwfStreamSound& sound, SwfAudioSinkFactory sinkFactory);
    ~SwfSoundOutput();
    SwfSoundOutput(const SwfSoundOutput&) = delete;
    SwfSoundOutput& operator=(const SwfSoundOutput&) = delete;

    // Plays from the block of main-timeline frame `frame` (the next one with a block) to the end.
    // False when nothing plays: no block from there, or no decoder or sink. `firstFrame` gets the
    // frame whose block plays first: sound time 0.
    bool Start(std::uint32_t frame, std::uint32_t* firstFrame = nullptr);
    // Seconds of sound played since Start, from the pipeline's clock; false before the sound has
    // begun and after it has ended.
    bool Position(double& seconds);
    void Stop();
    bool Playing() const { return m_pipeline != nullptr; }
    // Linear gain 0..1.
    void SetGain(double gain);

  private:
    const SwfStreamSound& m_sound;
    SwfAudioSinkFactory m_sinkFactory;
    GstElement* m_pipeline = nullptr;
    GstElement* m_volume = nullptr;
    double m_gain = 1;
    bool m_ended = false;
};
