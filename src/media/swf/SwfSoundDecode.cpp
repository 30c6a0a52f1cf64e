#include "media/swf/SwfSoundDecode.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <string>

#include "media/swf/SwfLimits.h"

namespace {

// What the decoder takes and the elements that make raw audio of it; false for formats left
// silent.
bool DecoderFor(const SwfSoundCoding& coding, GstCaps** caps, const char** elements) {
    const int channels = coding.stereo ? 2 : 1;
    switch (static_cast<SwfSoundFormat>(coding.format)) {
        case SwfSoundFormat::Mp3:
            *caps = gst_caps_new_simple("audio/mpeg", "mpegversion", G_TYPE_INT, 1, "layer",
                                        G_TYPE_INT, 3, nullptr);
            *elements = "mpegaudioparse ! mpg123audiodec";
            return true;
        case SwfSoundFormat::PcmNative:
        case SwfSoundFormat::PcmLittle:
            *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING,
                                        coding.sixteenBit ? "S16LE" : "U8", "rate", G_TYPE_INT,
                                        coding.rate, "channels", G_TYPE_INT, channels, "layout",
                                        G_TYPE_STRING, "interleaved", nullptr);
            *elements = "identity";
            return true;
        case SwfSoundFormat::Adpcm:
            *caps = gst_caps_new_simple("audio/x-adpcm", "layout", G_TYPE_STRING, "swf", "rate",
                                        G_TYPE_INT, coding.rate, "channels", G_TYPE_INT, channels,
                                        nullptr);
            *elements = "avdec_adpcm_swf";
            return true;
        case SwfSoundFormat::Nellymoser:
        case SwfSoundFormat::Nellymoser16k:
        case SwfSoundFormat::Nellymoser8k:
            *caps = gst_caps_new_simple("audio/x-nellymoser", "rate", G_TYPE_INT, coding.rate,
                                        "channels", G_TYPE_INT, channels, nullptr);
            *elements = "avdec_nellymoser";
            return true;
        default:
            return false;
    }
}

// The most frames a byte of any format gives at the mix's rate (2-bit ADPCM at 5.5 kHz: 32),
// so a declared length cannot make room out of proportion to the data.
constexpr std::size_t kMaxFramesPerByte = 32;

// On the streaming thread, for every decoded buffer.
GstFlowReturn TakeSample(GstAppSink* sink, gpointer user) {
    auto* pcm = static_cast<SwfPcm*>(user);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_EOS;
    bool more = true;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        more = pcm->Append(reinterpret_cast<const std::int16_t*>(map.data), map.size / 4,
                           kSwfMaxDecodedSoundBytes);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return more ? GST_FLOW_OK : GST_FLOW_EOS;
}

void TakeEnd(GstAppSink*, gpointer user) {
    static_cast<SwfPcm*>(user)->Finish();
}

// On whichever thread posts: an error ends decoding (the source stops); nobody reads this bus,
// so nothing is kept on it. A dropped message is the handler's to release: it holds its
// element, and through it the pipeline and the bus's socket pair.
GstBusSyncReply OnMessage(GstBus*, GstMessage* message, gpointer user) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) static_cast<SwfPcm*>(user)->Finish();
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void ReleaseChunk(gpointer chunk) {
    delete static_cast<std::shared_ptr<const std::vector<std::uint8_t>>*>(chunk);
}

}  // namespace

std::unique_ptr<SwfSoundDecoding> SwfSoundDecoding::Start(const SwfSoundCoding& coding,
                                                          const Chunks& chunks,
                                                          std::size_t expectedFrames) {
    std::size_t bytes = 0;
    for (const auto& chunk : chunks)
        if (chunk) bytes += chunk->size();
    if (bytes == 0 || coding.rate <= 0) return nullptr;
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return nullptr;
    GstCaps* caps = nullptr;
    const char* elements = nullptr;
    if (!DecoderFor(coding, &caps, &elements)) return nullptr;
    // A description of our own making; the caps go to appsrc below.
    std::string description = std::string("appsrc name=in format=time ! ") + elements +
                              " ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=" +
                              std::to_string(kSwfMixRate) +
                              ",channels=2,layout=interleaved ! appsink name=out sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
        g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        gst_caps_unref(caps);
        return nullptr;
    }
    std::unique_ptr<SwfSoundDecoding> decoding(new SwfSoundDecoding);
    decoding->m_pipeline = pipeline;
    SwfPcm* pcm = decoding->m_pcm.get();
    pcm->Reserve(
        std::min({expectedFrames, bytes * kMaxFramesPerByte, kSwfMaxDecodedSoundBytes / 4}));

    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, &OnMessage, pcm, nullptr);
    gst_object_unref(bus);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &TakeSample;
    callbacks.eos = &TakeEnd;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, pcm, nullptr);
    gst_object_unref(sink);

    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "in");
    g_object_set(source, "caps", caps, "max-bytes", static_cast<guint64>(0), nullptr);
    gst_caps_unref(caps);
    const bool raw = coding.format == static_cast<std::uint8_t>(SwfSoundFormat::PcmNative) ||
                     coding.format == static_cast<std::uint8_t>(SwfSoundFormat::PcmLittle);
    const std::size_t frameBytes = (coding.sixteenBit ? 2 : 1) * (coding.stereo ? 2 : 1);
    std::uint64_t samples = 0;
    for (const auto& chunk : chunks) {
        if (!chunk) continue;
        // A raw block cut inside a sample is passed without its broken tail: the converter
        // refuses a buffer that is not whole samples and the decoding would end there.
        const std::size_t size = raw ? chunk->size() - chunk->size() % frameBytes : chunk->size();
        if (size == 0) continue;
        // The movie's bytes are lent to the buffer, kept alive by it, not copied.
        auto* kept = new std::shared_ptr<const std::vector<std::uint8_t>>(chunk);
        GstBuffer* buffer = gst_buffer_new_wrapped_full(
            GST_MEMORY_FLAG_READONLY, const_cast<std::uint8_t*>(chunk->data()), chunk->size(), 0,
            size, kept, &ReleaseChunk);
        if (raw) {
            // Raw audio carries no timing of its own: stamp it from the samples before it.
            GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(samples, GST_SECOND, coding.rate);
            samples += size / frameBytes;
        }
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    gst_object_unref(source);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        pcm->Finish();
    return decoding;
}

SwfSoundDecoding::~SwfSoundDecoding() {
    // Joins the streaming thread: no callback runs after this.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pcm->Finish();
}
