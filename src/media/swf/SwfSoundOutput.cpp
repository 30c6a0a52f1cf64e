#include "media/swf/SwfSoundOutput.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

GstElement* DefaultSink() {
    const char* wanted = std::getenv("TELVO_AUDIO_SINK");
    if (wanted && std::strcmp(wanted, "fakesink") == 0) {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        if (sink) g_object_set(sink, "sync", TRUE, nullptr);  // real time, as a device would
        return sink;
    }
    return gst_element_factory_make("autoaudiosink", nullptr);
}

// The decoding part for the stream's format, ending in raw audio; null for formats we leave
// silent.
GstElement* MakeDecoder(const SwfStreamSound& sound, GstCaps** caps) {
    switch (static_cast<SwfSoundFormat>(sound.format)) {
        case SwfSoundFormat::Mp3: {
            *caps = gst_caps_new_simple("audio/mpeg", "mpegversion", G_TYPE_INT, 1, "layer",
                                        G_TYPE_INT, 3, nullptr);
            return gst_parse_bin_from_description("mpegaudioparse ! mpg123audiodec", TRUE, nullptr);
        }
        case SwfSoundFormat::PcmNative:
        case SwfSoundFormat::PcmLittle:
            *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING,
                                        sound.sixteenBit ? "S16LE" : "U8", "rate", G_TYPE_INT,
                                        sound.rate, "channels", G_TYPE_INT, sound.stereo ? 2 : 1,
                                        "layout", G_TYPE_STRING, "interleaved", nullptr);
            return gst_element_factory_make("identity", nullptr);
        default:
            return nullptr;
    }
}

}  // namespace

SwfSoundOutput::SwfSoundOutput(const SwfStreamSound& sound, SwfAudioSinkFactory sinkFactory)
    : m_sound(sound), m_sinkFactory(std::move(sinkFactory)) {}

SwfSoundOutput::~SwfSoundOutput() {
    Stop();
}

void SwfSoundOutput::Stop() {
    if (!m_pipeline) return;
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    m_volume = nullptr;
}

void SwfSoundOutput::SetGain(double gain) {
    m_gain = gain;
    if (m_volume) g_object_set(m_volume, "volume", m_gain, nullptr);
}

bool SwfSoundOutput::Position(double& seconds) {
    if (!m_pipeline || m_ended) return false;
    GstBus* bus = gst_element_get_bus(m_pipeline);
    GstMessage* message =
        gst_bus_pop_filtered(bus, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    if (message) {
        gst_message_unref(message);
        m_ended = true;
        return false;
    }
    gint64 position = 0;
    if (!gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position) || position < 0)
        return false;
    seconds = double(position) / GST_SECOND;
    return true;
}

bool SwfSoundOutput::Start(std::uint32_t frame, std::uint32_t* firstFrame) {
    Stop();
    m_ended = false;
    auto first = m_sound.blocks.lower_bound(frame);
    if (first == m_sound.blocks.end()) return false;
    if (firstFrame) *firstFrame = first->first;
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return false;

    GstCaps* caps = nullptr;
    GstElement* decoder = MakeDecoder(m_sound, &caps);
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* volume = gst_element_factory_make("volume", nullptr);
    GstElement* sink = m_sinkFactory ? m_sinkFactory() : DefaultSink();
    GstElement* all[] = {source, decoder, convert, resample, volume, sink};
    bool made = true;
    for (GstElement* e : all) made = made && e;
    if (!made) {
        for (GstElement* e : all)
            if (e) gst_object_unref(gst_object_ref_sink(e));
        if (caps) gst_caps_unref(caps);
        return false;
    }
    m_pipeline = gst_pipeline_new("swf-sound");
    gst_bin_add_many(GST_BIN(m_pipeline), source, decoder, convert, resample, volume, sink,
                     nullptr);
    m_volume = volume;
    g_object_set(volume, "volume", m_gain, nullptr);
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    if (!gst_element_link_many(source, decoder, convert, resample, volume, sink, nullptr)) {
        Stop();
        return false;
    }
    // The whole rest of the sound is queued at once: it is small and already in memory.
    g_object_set(source, "max-bytes", static_cast<guint64>(0), nullptr);
    const bool raw = m_sound.format != static_cast<std::uint8_t>(SwfSoundFormat::Mp3);
    const int frameBytes = (m_sound.sixteenBit ? 2 : 1) * (m_sound.stereo ? 2 : 1);
    std::uint64_t samples = 0;
    for (auto it = first; it != m_sound.blocks.end(); ++it) {
        const auto& data = *it->second;
        GstBuffer* buffer = gst_buffer_new_memdup(data.data(), data.size());
        if (raw && m_sound.rate > 0) {
            // Raw audio carries no timing of its own: stamp it from the samples before it.
            GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(samples, GST_SECOND, m_sound.rate);
            samples += data.size() / frameBytes;
            GST_BUFFER_DURATION(buffer) =
                gst_util_uint64_scale(samples, GST_SECOND, m_sound.rate) - GST_BUFFER_PTS(buffer);
        }
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Stop();
        return false;
    }
    return true;
}
