/*
 * Plays the movie's sounds through one GStreamer pipeline whose appsrc pulls buffers from the
 * mixer. A start call gets the sound's SwfPcm from Decoded, which decodes on first use and caches
 * the result, then adds a voice through WithVoice, which launches a fresh pipeline when there is
 * none or its mix has closed. NeedData runs on the streaming thread and reaches the voices through
 * m_mixer. m_mixed and the mixer's position both restart at 0 with a new pipeline, which lets
 * StreamPosition compare the playing position with the stream's clock.
 */
#include "media/swf/SwfSoundOutput.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/swf/SwfLimits.h"
#include "media/swf/SwfMovie.h"

namespace {

// Frames in one buffer the source asks for: 23 ms, the longest a started sound waits to be mixed.
constexpr unsigned kBufferFrames = 1024;

// Just the value fakesink changes the choice; anything else gives the automatic sink. The result
// is null when the element cannot be made, which Launch checks.
GstElement* DefaultSink() {
    const char* wanted = std::getenv("TELVO_AUDIO_SINK");
    if (wanted && std::strcmp(wanted, "fakesink") == 0) {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        if (sink) g_object_set(sink, "sync", TRUE, nullptr);  // real time, as a device would
        return sink;
    }
    return gst_element_factory_make("autoaudiosink", nullptr);
}

}  // namespace

SwfSoundOutput::SwfSoundOutput(const SwfMovie& movie, SwfAudioSinkFactory sinkFactory)
    : m_movie(movie), m_sinkFactory(std::move(sinkFactory)) {
    // Playing starts with it, so its decoding starts now; a long soundtrack has a head start.
    if (m_movie.streamSound.present) Decoded(m_movie.streamSound);
}

SwfSoundOutput::~SwfSoundOutput() {
    Stop();
    m_decodings.clear();  // before the movie whose bytes they read
}

void SwfSoundOutput::Stop() {
    m_streamOn = false;
    if (m_pipeline) {
        // A mix waiting for decoded frames holds the streaming thread the state change joins.
        m_mixer.Close();
        // Once this returns no NeedData runs, so the mixer can be reset below without a late
        // buffer advancing it.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        m_volume = nullptr;
    }
    // Done without a pipeline as well: it reopens a closed mix and drops its voices, which
    // WithVoice counts on.
    m_mixer.Reset();
}

void SwfSoundOutput::SetGain(double gain) {
    m_gain = gain;
    if (m_volume) g_object_set(m_volume, "volume", m_gain, nullptr);
}

void SwfSoundOutput::NeedData(GstAppSrc* source, unsigned, void* self) {
    auto* out = static_cast<SwfSoundOutput*>(self);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, kBufferFrames * 4, nullptr);
    GstMapInfo map;
    bool mixed = false;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        mixed = out->m_mixer.Mix(reinterpret_cast<std::int16_t*>(map.data), kBufferFrames);
        gst_buffer_unmap(buffer, &map);
    }
    if (!mixed) {
        gst_buffer_unref(buffer);
        // The mix has closed. The end of stream lets queued buffers play out and then comes up on
        // the bus, where StreamPosition sees it.
        gst_app_src_end_of_stream(source);
        return;
    }
    // Stamped from the frames mixed before it: the sink keeps time by these.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(out->m_mixed, GST_SECOND, kSwfMixRate);
    out->m_mixed += kBufferFrames;
    // The difference of two stamps scaled from frame totals, so a buffer ends where the next
    // begins and rounding does not add up over time.
    GST_BUFFER_DURATION(buffer) =
        gst_util_uint64_scale(out->m_mixed, GST_SECOND, kSwfMixRate) - GST_BUFFER_PTS(buffer);
    gst_app_src_push_buffer(source, buffer);
}

bool SwfSoundOutput::Launch() {
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return false;
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* volume = gst_element_factory_make("volume", nullptr);
    GstElement* sink = m_sinkFactory ? m_sinkFactory() : DefaultSink();
    GstElement* all[] = {source, convert, resample, volume, sink};
    bool made = true;
    for (GstElement* e : all) made = made && e;
    if (!made) {
        // New elements are floating and no bin has taken them: ref_sink makes the reference ours,
        // and the unref then releases it.
        for (GstElement* e : all)
            if (e) gst_object_unref(gst_object_ref_sink(e));
        return false;
    }
    m_pipeline = gst_pipeline_new("swf-sound");
    gst_bin_add_many(GST_BIN(m_pipeline), source, convert, resample, volume, sink, nullptr);
    m_volume = volume;
    g_object_set(volume, "volume", m_gain, nullptr);
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                        G_TYPE_INT, kSwfMixRate, "channels", G_TYPE_INT, 2,
                                        "layout", G_TYPE_STRING, "interleaved", nullptr);
    // Two buffers queued at most, so what the movie starts now is mixed soon.
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, "do-timestamp", FALSE,
                 "max-bytes", static_cast<guint64>(2 * kBufferFrames * 4), "stream-type",
                 GST_APP_STREAM_TYPE_STREAM, nullptr);
    gst_caps_unref(caps);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &SwfSoundOutput::NeedData;
    gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, this, nullptr);
    // Reset before PLAYING, since from then on NeedData runs on another thread and advances
    // m_mixed.
    m_ended = false;
    m_mixed = 0;
    if (!gst_element_link_many(source, convert, resample, volume, sink, nullptr) ||
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Stop();
        return false;
    }
    return true;
}

bool SwfSoundOutput::WithVoice(const std::function<bool()>& add) {
    // add may be called twice: it returns false when the mix has closed since the last buffer, and
    // is then repeated on the reset mixer. A callback must therefore not move its pcm away.
    if (m_pipeline && !m_ended && add()) return true;
    // No pipeline, or its mix has closed: a fresh one, with the voice in before it asks.
    Stop();
    if (!add()) return false;
    return Launch();
}

std::shared_ptr<const SwfPcm> SwfSoundOutput::Decode(const SwfSoundCoding& coding,
                                                     const SwfSoundDecoding::Chunks& chunks,
                                                     std::uint64_t samples) {
    // From the coding's rate to the mix's: one second of samples becomes kSwfMixRate frames. A
    // rate of 0 or less cannot be divided by and gives an expected length of 0.
    const std::size_t expected =
        coding.rate > 0 ? gst_util_uint64_scale(samples, kSwfMixRate, coding.rate) : 0;
    std::unique_ptr<SwfSoundDecoding> decoding = SwfSoundDecoding::Start(coding, chunks, expected);
    if (!decoding) return nullptr;
    std::shared_ptr<const SwfPcm> pcm = decoding->Pcm();
    // Kept because destroying a decoding stops it; the pcm is shared and outlives it.
    m_decodings.push_back(std::move(decoding));
    return pcm;
}

void SwfSoundOutput::TidyDecodings() {
    const auto now = std::chrono::steady_clock::now();
    const auto stalled = std::chrono::seconds(kSwfStalledDecodeSeconds);
    // Destroying a stalled decoding finishes its pcm, so voices waiting for more frames end
    // instead of holding up the mix. The caches keep the pcm, and what was decoded stays playable.
    m_decodings.erase(std::remove_if(m_decodings.begin(), m_decodings.end(),
                                     [&](const std::unique_ptr<SwfSoundDecoding>& d) {
                                         return d->Finished() ||
                                                now - d->Pcm()->LastProgress() > stalled;
                                     }),
                      m_decodings.end());
}

std::shared_ptr<const SwfPcm> SwfSoundOutput::Decoded(std::uint16_t id) {
    auto it = m_decoded.find(id);
    if (it != m_decoded.end()) return it->second;
    TidyDecodings();
    auto sound = m_movie.sounds.find(id);
    std::shared_ptr<const SwfPcm> pcm;
    if (sound != m_movie.sounds.end())
        pcm = Decode(sound->second.coding, {sound->second.data}, sound->second.samples);
    // A null result is stored too, so a sound that is absent or has no decoder is not tried again
    // at the next start.
    m_decoded[id] = pcm;
    return pcm;
}

std::shared_ptr<const SwfPcm> SwfSoundOutput::Decoded(const SwfStreamSound& sound) {
    // The key is the object's address, so a SwfStreamSound must stay in place while this object
    // lives.
    auto it = m_streams.find(&sound);
    if (it != m_streams.end()) return it->second;
    TidyDecodings();
    SwfSoundDecoding::Chunks chunks;
    for (const auto& [f, data] : sound.blocks) chunks.push_back(data);
    std::uint64_t samples = 0;
    for (const auto& [f, count] : sound.blockSamples) samples += count;
    auto pcm = Decode(sound.Coding(), chunks, samples);
    m_streams[&sound] = pcm;
    return pcm;
}

void SwfSoundOutput::StartSound(std::uint16_t id, const SwfSoundInfo& info,
                                const SwfVoiceOwner& owner) {
    if (info.stop) {
        m_mixer.Stop(id);
        return;
    }
    if (info.noMultiple && m_pipeline && m_mixer.Playing(id)) return;
    std::shared_ptr<const SwfPcm> pcm = Decoded(id);
    if (!pcm) return;
    WithVoice([&] { return m_mixer.Start(id, pcm, info, owner); });
}

void SwfSoundOutput::StopSounds() {
    m_mixer.StopEvents();
}

bool SwfSoundOutput::StartStreamVoice(const SwfStreamSound& sound, std::uint32_t stream,
                                      std::uint32_t& frame, const std::string& target) {
    // A frame without a block moves on to the next that has one: with blocks at 3 and 6, frame 4
    // starts at 6. The caller's frame is changed only on success.
    auto first = sound.blocks.lower_bound(frame);
    if (first == sound.blocks.end() || sound.rate <= 0) return false;
    std::shared_ptr<const SwfPcm> pcm = Decoded(sound);
    if (!pcm) return false;
    // Where the frame's sound begins: the samples of the blocks before it, then (MP3) the
    // block's seek samples into it; at the mix's rate.
    std::int64_t before = 0;
    // With 500 samples in each of the blocks 1, 2 and 3, a start at 3 gives before = 1000; at a
    // mix rate four times the sound's that becomes frame 4000.
    for (auto it = sound.blockSamples.begin(); it != sound.blockSamples.end(); ++it) {
        if (it->first >= first->first) break;
        before += it->second;
    }
    auto seek = sound.seekSamples.find(first->first);
    // Held at 0 because the cast to unsigned below would turn a negative start into a huge one.
    if (seek != sound.seekSamples.end()) before = std::max<std::int64_t>(0, before + seek->second);
    const std::size_t from =
        gst_util_uint64_scale(static_cast<std::uint64_t>(before), kSwfMixRate, sound.rate);
    // Known short only once decoded whole; else the voice ends where the sound does.
    if (pcm->Finished() && from >= pcm->Frames()) return false;
    std::uint64_t at = 0;
    if (!WithVoice([&] { return m_mixer.StartStream(pcm, from, at, stream, target); }))
        return false;
    frame = first->first;
    return true;
}

bool SwfSoundOutput::StartStream(std::uint32_t frame, std::uint32_t* firstFrame) {
    StopStream();
    if (!StartStreamVoice(m_movie.streamSound, kSwfMainStream, frame, "_level0")) return false;
    // Set after the voice is in, because WithVoice may call Stop, which clears it.
    m_streamOn = true;
    m_streamSeconds = 0;
    if (firstFrame) *firstFrame = frame;
    return true;
}

bool SwfSoundOutput::StartClipStream(std::uint32_t stream, const SwfStreamSound& sound,
                                     std::uint32_t frame, const std::string& target) {
    // Unlike the main stream, a clip starts only at a frame with a block of its own; the search in
    // StartStreamVoice then finds that same frame.
    if (!sound.blocks.count(frame)) return false;
    return StartStreamVoice(sound, stream, frame, target);
}

void SwfSoundOutput::StopClipStream(std::uint32_t stream) {
    m_mixer.StopStream(stream);
}

void SwfSoundOutput::StopStream() {
    m_mixer.StopStream();
    m_streamOn = false;
}

bool SwfSoundOutput::StreamPosition(double& seconds, bool& ended) {
    ended = false;
    if (!m_pipeline || !m_streamOn) return false;
    TidyDecodings();
    if (!m_ended) {
        GstBus* bus = gst_element_get_bus(m_pipeline);
        // Takes one EOS or error if there is one and discards other messages before it, which
        // keeps the bus queue from growing.
        GstMessage* message = gst_bus_pop_filtered(
            bus, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        gst_object_unref(bus);
        if (message) {
            gst_message_unref(message);
            m_ended = true;
        }
    }
    SwfSoundMixer::StreamClock clock;
    if (!m_mixer.Clock(kSwfMainStream, clock)) return false;
    // The mixer runs ahead of the sink, so an ended clock alone does not mean the end was heard:
    // the pipeline must have ended too, unless no frame was mixed.
    if (clock.ended && (m_ended || !clock.begun)) {
        // Played out, or nothing of it was there to play.
        ended = true;
        seconds = double(clock.endAt - std::min(clock.endAt, clock.startAt)) / kSwfMixRate;
        return true;
    }
    if (m_ended) {
        // The pipeline failed before the sound's end: it stops where it was.
        ended = true;
        seconds = m_streamSeconds;
        return true;
    }
    if (!clock.begun) {
        seconds = 0;
        return true;
    }
    gint64 position = 0;
    if (!gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position) || position < 0)
        return false;
    std::uint64_t played = gst_util_uint64_scale(position, kSwfMixRate, GST_SECOND);
    // The stream is mixed but playback has not reached its first frame; the subtraction below
    // would wrap.
    if (played < clock.startAt) return false;
    // With startAt 5000, endAt 9000 and played 9500, played is cut to 9000: 4000 frames, and the
    // stream has ended.
    if (clock.ended && played >= clock.endAt) {
        played = clock.endAt;
        ended = true;
    }
    seconds = double(played - clock.startAt) / kSwfMixRate;
    m_streamSeconds = seconds;
    return true;
}
