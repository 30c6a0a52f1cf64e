/*
 * Measures the sound that reaches the end of a player's GStreamer pipeline. CountingSink makes the
 * fakesink and hangs Listen on its pad; Listen then runs for each buffer and downstream event,
 * adds what it finds to the shared Heard under its mutex and wakes the waiting test. Play hands
 * the factory to the player before loading the movie, and ExpectHeardWhole compares the totals
 * once the end of the stream has been seen.
 */
#include "SwfSoundProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

GstPadProbeReturn Listen(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* heard = static_cast<Heard*>(data);
    std::lock_guard<std::mutex> lock(heard->mutex);
    // One callback serves events and buffers, so an event has to return here, before its data
    // would be read as a buffer.
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
            heard->ended = true;
            heard->changed.notify_all();
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstStructure* s = gst_caps_get_structure(caps, 0);
    int rate = 0, channels = 0;
    gst_structure_get_int(s, "rate", &rate);
    gst_structure_get_int(s, "channels", &channels);
    const std::string format = gst_structure_get_string(s, "format");
    gst_caps_unref(caps);
    GstMapInfo map;
    if (rate <= 0 || channels <= 0 || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_PAD_PROBE_OK;
    const std::size_t width = format == "S16LE" ? 2 : 4;
    const std::size_t samples = map.size / width;
    for (std::size_t i = 0; i < samples; ++i) {
        double v = 0;
        if (format == "S16LE")
            v = reinterpret_cast<const std::int16_t*>(map.data)[i] / 32768.0;
        else if (format == "F32LE")
            v = reinterpret_cast<const float*>(map.data)[i];
        heard->peak = std::max(heard->peak, std::fabs(v));
        if (channels == 2)
            heard->channelPeak[i % 2] = std::max(heard->channelPeak[i % 2], std::fabs(v));
        // Samples are interleaved, so i / channels is the time step: stereo sample 4410 at 44100
        // Hz lies 2205 / 44100 = 0.05 s into this buffer.
        if (heard->loudAt < 0 && std::fabs(v) > 0.1)
            heard->loudAt = heard->seconds + double(i / channels) / rate;
    }
    // Added after the loop, since loudAt needs the time at which this buffer began.
    heard->seconds += double(samples) / channels / rate;
    heard->changed.notify_all();
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

}  // namespace

SwfAudioSinkFactory CountingSink(Heard& heard, bool realTime) {
    // The sink keeps a reference to `heard`, which must outlive the pipeline.
    return [&heard, realTime]() {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", realTime ? TRUE : FALSE, nullptr);
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(pad,
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                       GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          Listen, &heard, nullptr);
        gst_object_unref(pad);
        return sink;
    };
}

bool Play(Played& p, const Bytes& movie, bool realTime) {
    p.player.SetAudioSinkFactory(CountingSink(p.heard, realTime));
    if (p.player.LoadBytes(movie.data(), movie.size()) != SwfParseStatus::Ok) return false;
    p.player.Play();
    return true;
}

void ExpectHeardWhole(const Bytes& movie, double seconds, double peak, const std::string& name) {
    Played p;
    ASSERT_TRUE(Play(p, movie, false)) << name;
    ASSERT_TRUE(p.heard.WaitForEnd()) << name;
    EXPECT_NEAR(p.heard.seconds, seconds, 0.03) << name;
    EXPECT_NEAR(p.heard.peak, peak, 0.01) << name;
}
