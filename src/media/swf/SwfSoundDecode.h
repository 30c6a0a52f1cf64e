#pragma once
// Decodes a sound of the movie to what the movie's mixer plays (SwfPcm). GStreamer's decoders
// do the work (mpg123 for MP3, the libav plugins' for ADPCM and Nellymoser), fed from appsrc and
// read back by appsink, on GStreamer's own streaming thread: starting returns at once and the
// pcm fills as decoding goes on (a three-minute soundtrack takes a second or more, longer on a
// busy machine, and must not hold the window). Start and destroy on one thread; the pcm may be
// read from any.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/swf/SwfPcm.h"
#include "media/swf/SwfSound.h"

typedef struct _GstElement GstElement;

class SwfSoundDecoding {
  public:
    using Chunks = std::vector<std::shared_ptr<const std::vector<std::uint8_t>>>;

    // Decodes the chunks as one stream, each handed to the decoder as one packet (stream sound
    // blocks, or DefineSound's data). `expectedFrames` (at the mix rate, as the movie declares
    // it) makes room up front. Null when the format has no decoder here (Speex, unknown) or
    // there is nothing to decode. Decoding stops at kSwfMaxDecodedSoundBytes.
    static std::unique_ptr<SwfSoundDecoding> Start(const SwfSoundCoding& coding,
                                                   const Chunks& chunks,
                                                   std::size_t expectedFrames);
    // Stops decoding if it still runs; the pcm is finished with what was decoded.
    ~SwfSoundDecoding();
    SwfSoundDecoding(const SwfSoundDecoding&) = delete;
    SwfSoundDecoding& operator=(const SwfSoundDecoding&) = delete;

    std::shared_ptr<const SwfPcm> Pcm() const { return m_pcm; }
    // Decoding has ended: all decoded, an error, or the size limit.
    bool Finished() const { return m_pcm->Finished(); }

  private:
    SwfSoundDecoding() = default;

    std::shared_ptr<SwfPcm> m_pcm = std::make_shared<SwfPcm>();
    GstElement* m_pipeline = nullptr;
};
