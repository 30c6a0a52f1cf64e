#include "media/swf/SwfSoundDecode.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <cstring>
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

}  // namespace

std::shared_ptr<const SwfPcm> DecodeSwfSound(
    const SwfSoundCoding& coding,
    const std::vector<std::shared_ptr<const std::vector<std::uint8_t>>>& chunks) {
    if (chunks.empty() || coding.rate <= 0) return nullptr;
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
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "in");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(source, "caps", caps, "max-bytes", static_cast<guint64>(0), nullptr);
    gst_caps_unref(caps);
    const bool raw = coding.format == static_cast<std::uint8_t>(SwfSoundFormat::PcmNative) ||
                     coding.format == static_cast<std::uint8_t>(SwfSoundFormat::PcmLittle);
    const std::size_t frameBytes = (coding.sixteenBit ? 2 : 1) * (coding.stereo ? 2 : 1);
    std::uint64_t samples = 0;
    for (const auto& chunk : chunks) {
        if (!chunk || chunk->empty()) continue;
        GstBuffer* buffer = gst_buffer_new_memdup(chunk->data(), chunk->size());
        if (raw) {
            // Raw audio carries no timing of its own: stamp it from the samples before it.
            GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(samples, GST_SECOND, coding.rate);
            samples += chunk->size() / frameBytes;
        }
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(source));

    auto pcm = std::make_shared<SwfPcm>();
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        GstBus* bus = gst_element_get_bus(pipeline);
        for (int idle = 0; idle < 10;) {
            // A decoder error ends the stream too (the source stops and sends it on), but a stuck
            // element must not hold the caller forever: wait in steps and look at the bus.
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), GST_SECOND);
            if (!sample) {
                if (gst_app_sink_is_eos(GST_APP_SINK(sink))) break;
                GstMessage* failed = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
                if (failed) {
                    gst_message_unref(failed);
                    break;
                }
                ++idle;
                continue;
            }
            idle = 0;
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                const std::size_t have = pcm->samples.size() * sizeof(std::int16_t);
                const std::size_t take = std::min<std::size_t>(
                    map.size & ~std::size_t(3),
                    kSwfMaxDecodedSoundBytes - std::min(have, kSwfMaxDecodedSoundBytes));
                const std::size_t at = pcm->samples.size();
                pcm->samples.resize(at + take / sizeof(std::int16_t));
                std::memcpy(pcm->samples.data() + at, map.data, take);
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
            if (pcm->samples.size() * sizeof(std::int16_t) >= kSwfMaxDecodedSoundBytes) break;
        }
        gst_object_unref(bus);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(source);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    if (pcm->samples.empty()) return nullptr;
    return pcm;
}
