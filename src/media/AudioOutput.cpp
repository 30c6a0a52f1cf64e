/*
 * Decides where audio goes and builds the matching GStreamer sink. The environment variable has
 * the first say; without it a throwaway automatic sink is opened to see whether it settles on real
 * output. The choice and the building are separate steps, so one probe can serve many sinks.
 */
#include "media/AudioOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Searches nested bins too, and compares the factory name, because an element's own name can be
// anything.
bool HasFakeSinkInside(GstElement* autoSink) {
    if (!GST_IS_BIN(autoSink)) {
        return false;
    }
    bool found = false;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(autoSink));
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstElement* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        found =
            factory != nullptr &&
            std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "fakesink") == 0;
        // Drops the reference to this child, leaving the value ready for the next one.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

// The default output falls back to a fake sink of its own when no device answers, and complains
// on every load while doing so; asking once lets the caller use a quiet fake sink instead.
bool DefaultOutputWorks() {
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (sink == nullptr) {
        return false;
    }
    // Takes over the floating reference, so the unref below is the one that frees the sink.
    gst_object_ref_sink(sink);
    // The automatic sink picks its real sink on the way to READY, so its children are worth
    // inspecting only after this.
    const bool ready = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    const bool works = ready && !HasFakeSinkInside(sink);
    // An element must be back in NULL before its last reference goes.
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_object_unref(sink);
    return works;
}

}  // namespace

AudioOutput ChooseAudioOutput() {
    const char* wanted = std::getenv("TELVO_AUDIO_SINK");
    if (wanted != nullptr && std::strcmp(wanted, "fakesink") == 0) {
        return AudioOutput::Silent;
    }
    if (wanted != nullptr && *wanted != '\0') {
        return AudioOutput::Described;
    }
    return DefaultOutputWorks() ? AudioOutput::Default : AudioOutput::Silent;
}

GstElement* CreateAudioSink(AudioOutput output) {
    if (output == AudioOutput::Default) {
        return gst_element_factory_make("autoaudiosink", nullptr);
    }
    if (output == AudioOutput::Described) {
        const char* description = std::getenv("TELVO_AUDIO_SINK");
        GError* error = nullptr;
        GstElement* bin =
            gst_parse_bin_from_description(description ? description : "", TRUE, &error);
        // The parser can report an error and still return a bin; the message is printed either
        // way, and the bin, if there is one, is used.
        if (error != nullptr) {
            std::fprintf(stderr, "telvo: TELVO_AUDIO_SINK: %s\n", error->message);
            g_error_free(error);
        }
        if (bin != nullptr) return bin;
    }
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (sink != nullptr) {
        g_object_set(sink, "sync", TRUE, nullptr);  // play in real time, not as fast as decoding
    }
    return sink;
}
