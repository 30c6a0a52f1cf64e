/*
 * Turns compressed video packets into Cairo pictures through a small GStreamer pipeline. The
 * constructor picks a decoder element by codec id, links it to a converter and an appsink, and
 * sends the opening events through a source pad outside the pipeline. Each Decode pushes one
 * packet through that pad, then collects what reached the sink and premultiplies it. m_pipeline
 * doubles as the ready flag: it stays null when set-up fails and becomes null again once a push
 * fails, after which Decode returns null.
 */
#include "media/swf/SwfVideoDecoder.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cstring>

#include "media/swf/SwfLimits.h"
#include "media/swf/SwfVideo.h"

namespace {

// The decoder element's factory name and the caps announced to it; both point at string literals,
// so nothing is freed.
struct CodecElements {
    const char* decoder;
    const char* caps;
};

// For an id outside the enum `out` stays untouched and the result is false, which leaves the
// decoder without a pipeline.
bool ElementsFor(std::uint8_t codec, CodecElements& out) {
    switch (static_cast<SwfVideoCodec>(codec)) {
        case SwfVideoCodec::H263:
            out = {"avdec_flv", "video/x-flash-video, flvversion=(int)1"};
            return true;
        case SwfVideoCodec::ScreenVideo:
            out = {"avdec_flashsv", "video/x-flash-screen"};
            return true;
        case SwfVideoCodec::Vp6:
            out = {"avdec_vp6f", "video/x-vp6-flash"};
            return true;
        case SwfVideoCodec::Vp6Alpha:
            out = {"avdec_vp6a", "video/x-vp6-alpha"};
            return true;
        case SwfVideoCodec::ScreenVideo2:
            out = {"avdec_flashsv2", "video/x-flash-screen2"};
            return true;
    }
    return false;
}

// Copies a BGRA sample into a Cairo surface, premultiplying (only VP6 with alpha has any).
cairo_surface_t* ToSurface(GstSample* sample) {
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer) return nullptr;
    GstStructure* s = gst_caps_get_structure(caps, 0);
    int width = 0, height = 0;
    if (!gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height))
        return nullptr;
    // Checked before the surface is allocated, and it also bounds the row and size arithmetic
    // below.
    if (width <= 0 || height <= 0 || width > kSwfMaxBitmapSide || height > kSwfMaxBitmapSide)
        return nullptr;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // videoconvert gives rows padded to 4 bytes: BGRA rows need none.
    if (map.size < rowBytes * height) {
        gst_buffer_unmap(buffer, &map);
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports a failed creation through an error surface, not a null pointer, so the status
    // has to be asked.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        gst_buffer_unmap(buffer, &map);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    unsigned char* out = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = map.data + y * rowBytes;
        unsigned char* row = out + static_cast<std::size_t>(y) * stride;
        // BGRA bytes are the memory order of ARGB32 on a little-endian machine, so rows are copied
        // as they are; the target's stride comes from Cairo, so each row is placed separately.
        std::memcpy(row, in, rowBytes);
        for (int x = 0; x < width; ++x) {
            // Cairo expects colours already multiplied by alpha: 200 at alpha 128 becomes 200 *
            // 128 / 255 = 100. Opaque pixels are left as copied.
            unsigned a = row[x * 4 + 3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c)
                row[x * 4 + c] = static_cast<unsigned char>(row[x * 4 + c] * a / 255);
        }
    }
    gst_buffer_unmap(buffer, &map);
    // Cairo must be told that the pixels were written behind its back.
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

SwfVideoDecoder::SwfVideoDecoder(std::uint8_t codec) : m_codec(codec) {
    CodecElements elements;
    if (!ElementsFor(codec, elements)) return;
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return;
    GstElement* decoder = gst_element_factory_make(elements.decoder, nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!decoder || !convert || !sink) {
        // New elements carry a floating reference; sinking it first turns it into an owned one, so
        // the unref frees the element.
        for (GstElement* e : {decoder, convert, sink})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        return;
    }
    // A damaged packet must not end the stream: the next key packet decodes again.
    g_object_set(decoder, "max-errors", -1, nullptr);
    GstCaps* raw = gst_caps_from_string("video/x-raw, format=(string)BGRA");
    // Not async: the sink is playing at once and never waits for a first picture, which would
    // block the pushing thread (ours).
    g_object_set(sink, "caps", raw, "sync", FALSE, "async", FALSE, "enable-last-sample", FALSE,
                 nullptr);
    gst_caps_unref(raw);
    m_pipeline = gst_pipeline_new(nullptr);
    gst_bin_add_many(GST_BIN(m_pipeline), decoder, convert, sink, nullptr);
    // Borrowed: the pipeline owns the sink from here on, so Close only clears this pointer.
    m_sink = sink;
    m_source = gst_pad_new("src", GST_PAD_SRC);
    GstPad* decoderSink = gst_element_get_static_pad(decoder, "sink");
    bool linked = gst_element_link_many(decoder, convert, sink, nullptr) &&
                  gst_pad_link(m_source, decoderSink) == GST_PAD_LINK_OK;
    gst_object_unref(decoderSink);
    if (!linked ||
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Close();
        return;
    }
    // An inactive pad refuses data, and GStreamer wants stream-start, caps and segment in this
    // order before the first buffer.
    gst_pad_set_active(m_source, TRUE);
    gst_pad_push_event(m_source, gst_event_new_stream_start("swf-video"));
    gst_pad_push_event(m_source, gst_event_new_caps(gst_caps_from_string(elements.caps)));
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    gst_pad_push_event(m_source, gst_event_new_segment(&segment));
}

SwfVideoDecoder::~SwfVideoDecoder() {
    Close();
}

// Runs on failed set-up, failed push and destruction; the null checks make a repeated call
// harmless. The pipeline must reach the NULL state before its last reference goes.
void SwfVideoDecoder::Close() {
    if (m_source) {
        gst_pad_set_active(m_source, FALSE);
        gst_object_unref(m_source);
        m_source = nullptr;
    }
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }
    m_sink = nullptr;
}

cairo_surface_t* SwfVideoDecoder::Decode(const std::uint8_t* data, std::size_t size, bool key) {
    if (!m_pipeline || size == 0) return nullptr;
    // The other codecs' headers cannot name a picture past the bitmap caps; H.263's can, and its
    // decoder allocates the picture (and its references) before anything downstream refuses it.
    int width = 0, height = 0;
    if (m_codec == static_cast<std::uint8_t>(SwfVideoCodec::H263) &&
        SwfH263PictureSize(data, size, width, height) &&
        (width > kSwfMaxBitmapSide || height > kSwfMaxBitmapSide ||
         static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kSwfMaxBitmapPixels))
        return nullptr;
    // The packet is copied, so the buffer does not depend on the caller's memory. Packets refused
    // above never get here and use up no timestamp.
    GstBuffer* buffer = gst_buffer_new_memdup(data, size);
    if (!key) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
    // Any steady clock of timestamps will do: the sink does not sync, the decoder wants order.
    GST_BUFFER_PTS(buffer) = GST_BUFFER_DTS(buffer) = m_count * GST_MSECOND * 40;
    GST_BUFFER_DURATION(buffer) = GST_MSECOND * 40;
    // Packets are thus stamped 0, 40, 80 ms and so on, whatever frame numbers they had.
    ++m_count;
    // The push takes over the buffer and decodes in this thread, so any picture is already waiting
    // in the sink afterwards.
    GstFlowReturn flow = gst_pad_push(m_source, buffer);
    cairo_surface_t* picture = nullptr;
    // A zero timeout drains the queue without waiting. If several pictures came out, the last one
    // wins and the earlier ones are released.
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), 0)) {
        if (picture) cairo_surface_destroy(picture);
        picture = ToSurface(sample);
        gst_sample_unref(sample);
    }
    // Closing comes after the draining because it clears m_sink; a picture produced before the
    // failure is still returned.
    if (flow != GST_FLOW_OK) Close();
    return picture;
}
