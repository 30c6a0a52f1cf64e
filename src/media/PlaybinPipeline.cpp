#include "media/PlaybinPipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/pbutils/missing-plugins.h>
#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <thread>

#include "media/FramePainter.h"

namespace {

// playbin's flags (GstPlayFlags is not in a public header): video, audio and the software volume
// that works on every sink; no subtitles, visualisation or colour balance.
constexpr guint kPlayFlagVideo = 1u << 0;
constexpr guint kPlayFlagAudio = 1u << 1;
constexpr guint kPlayFlagSoftVolume = 1u << 4;

std::int64_t NanosecondsToMs(gint64 ns) {
    return ns / GST_MSECOND;
}

GstElement* SinkFloating(GstElement* element) {
    return element != nullptr ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr;
}

GstElement* CreateFrameSink() {
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (sink == nullptr) {
        return nullptr;
    }
    // BGRx is Cairo's RGB24 layout, so frames are painted without touching pixels. One frame
    // deep and dropping: the sink keeps the newest frame, decoding never waits for the painter.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    g_object_set(sink, "caps", caps, "max-buffers", 1u, "drop", TRUE, "sync", TRUE,
                 "enable-last-sample", FALSE, "wait-on-eos", FALSE, "emit-signals", FALSE, "qos",
                 TRUE, nullptr);
    gst_caps_unref(caps);
    return sink;
}

}  // namespace

namespace {

// What an error GStreamer posts means for the user.
MediaOpenProblem ProblemOf(const GError* error) {
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
            case GST_RESOURCE_ERROR_NOT_FOUND:
                return MediaOpenProblem::Missing;
            case GST_RESOURCE_ERROR_OPEN_READ:
            case GST_RESOURCE_ERROR_READ:
            case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
                return MediaOpenProblem::Unreadable;
            default:
                return MediaOpenProblem::Corrupt;
        }
    }
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
            case GST_STREAM_ERROR_TYPE_NOT_FOUND:
            case GST_STREAM_ERROR_WRONG_TYPE:
                return MediaOpenProblem::NotMedia;
            case GST_STREAM_ERROR_CODEC_NOT_FOUND:
                return MediaOpenProblem::Unsupported;
            default:
                return MediaOpenProblem::Corrupt;
        }
    }
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) {
        return MediaOpenProblem::Unsupported;
    }
    return MediaOpenProblem::Corrupt;
}

}  // namespace

std::unique_ptr<PlaybinPipeline> PlaybinPipeline::Open(const std::string& path, AudioOutput audio,
                                                       std::chrono::milliseconds prerollLimit,
                                                       MediaOpenFailure* why) {
    gst_pb_utils_init();  // names missing plugins; once is enough, later calls return at once
    std::unique_ptr<PlaybinPipeline> pipeline(new PlaybinPipeline());
    const auto failed = [&] {
        if (why) {
            std::lock_guard<std::mutex> lock(pipeline->m_eventLock);
            *why = pipeline->m_failure;
            if (why->problem == MediaOpenProblem::None) why->problem = MediaOpenProblem::NotMedia;
        }
        return nullptr;
    };
    if (!pipeline->Build(path, audio)) {
        return failed();
    }
    pipeline->ExpectPreroll();
    switch (gst_element_set_state(pipeline->m_playbin, GST_STATE_PAUSED)) {
        case GST_STATE_CHANGE_FAILURE:
            return failed();
        case GST_STATE_CHANGE_ASYNC:
            switch (pipeline->WaitForPreroll(prerollLimit)) {
                case Preroll::Done: {
                    // A stream without a decoder is skipped and the rest prerolls: a video
                    // that would play as sound alone is refused, saying what is missing.
                    std::unique_lock<std::mutex> lock(pipeline->m_eventLock);
                    const bool undecodable = pipeline->m_videoDecoderMissing;
                    lock.unlock();
                    if (undecodable) return failed();
                    break;
                }
                case Preroll::Failed:
                    return failed();
                case Preroll::TimedOut:
                    // A streaming thread is stuck (a stalled read): stopping it may block until
                    // the read returns, so that waits elsewhere and the caller hears "no" now.
                    // A cut or damaged file can leave the demuxer waiting for data that never
                    // comes; a stalled read looks the same.
                    if (why) why->problem = MediaOpenProblem::Corrupt;
                    std::thread([stuck = std::move(pipeline)]() mutable {
                        stuck.reset();
                    }).detach();
                    return nullptr;
            }
            break;
        default:
            break;
    }
    return pipeline;
}

bool PlaybinPipeline::Build(const std::string& path, AudioOutput audio) {
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    if (uri == nullptr) {
        return false;
    }
    // Our own references from the start, so that every way out releases them alike.
    m_playbin = SinkFloating(gst_element_factory_make("playbin", nullptr));
    m_frameSink = SinkFloating(CreateFrameSink());  // beside the reference playbin takes
    GstElement* audioSink = CreateAudioSink(audio);
    if (m_playbin == nullptr || m_frameSink == nullptr || audioSink == nullptr) {
        g_free(uri);
        if (audioSink != nullptr) {
            gst_object_unref(gst_object_ref_sink(audioSink));
        }
        return false;
    }
    g_object_set(m_playbin, "uri", uri, "video-sink", m_frameSink, "audio-sink", audioSink, "flags",
                 kPlayFlagVideo | kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
    g_free(uri);

    GstBus* bus = gst_element_get_bus(m_playbin);
    gst_bus_set_sync_handler(bus, &PlaybinPipeline::OnBusMessage, this, nullptr);
    gst_object_unref(bus);
    return true;
}

PlaybinPipeline::~PlaybinPipeline() {
    if (m_playbin != nullptr) {
        gst_element_set_state(m_playbin, GST_STATE_NULL);  // joins the streaming threads
        GstBus* bus = gst_element_get_bus(m_playbin);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(m_playbin);
    }
    if (m_frameSink != nullptr) {
        gst_object_unref(m_frameSink);
    }
    gst_buffer_replace(&m_copiedBuffer, nullptr);
    gst_caps_replace(&m_frameCaps, nullptr);
}

GstBusSyncReply PlaybinPipeline::OnBusMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* pipeline = static_cast<PlaybinPipeline*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE: {
            std::lock_guard<std::mutex> lock(pipeline->m_eventLock);
            pipeline->m_prerolled = true;
            pipeline->m_eventSignal.notify_all();
            break;
        }
        case GST_MESSAGE_ELEMENT:
            if (gst_is_missing_plugin_message(message)) {
                gchar* description = gst_missing_plugin_message_get_description(message);
                gchar* detail = gst_missing_plugin_message_get_installer_detail(message);
                std::lock_guard<std::mutex> lock(pipeline->m_eventLock);
                const std::string what = detail ? detail : "";
                if (what.find("|decoder-video/") != std::string::npos) {
                    pipeline->m_videoDecoderMissing = true;
                }
                if (pipeline->m_failure.problem == MediaOpenProblem::None) {
                    pipeline->m_failure.problem = MediaOpenProblem::Unsupported;
                    pipeline->m_failure.detail = description ? description : "";
                    pipeline->m_failure.package = DebianPackageForMissingPlugin(what);
                }
                g_free(description);
                g_free(detail);
            }
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            // Streaming has stopped for good: the position will not move again.
            std::lock_guard<std::mutex> lock(pipeline->m_eventLock);
            if (pipeline->m_failure.problem == MediaOpenProblem::None && error) {
                pipeline->m_failure.problem = ProblemOf(error);
            }
            if (error) g_error_free(error);
            pipeline->m_failed = true;
            pipeline->m_ended = true;
            pipeline->m_eventSignal.notify_all();
            break;
        }
        case GST_MESSAGE_EOS:
            pipeline->m_ended = true;
            break;
        default:
            break;
    }
    // Nobody runs a main loop for this bus: dropping keeps messages from piling up. A handler
    // that drops a message owns it.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void PlaybinPipeline::ExpectPreroll() {
    std::lock_guard<std::mutex> lock(m_eventLock);
    m_prerolled = false;
    m_failed = false;
}

PlaybinPipeline::Preroll PlaybinPipeline::WaitForPreroll(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_eventLock);
    m_eventSignal.wait_for(lock, limit, [this] { return m_prerolled || m_failed; });
    if (m_failed) {
        return Preroll::Failed;
    }
    return m_prerolled ? Preroll::Done : Preroll::TimedOut;
}

bool PlaybinPipeline::Play() {
    return gst_element_set_state(m_playbin, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void PlaybinPipeline::Pause() {
    gst_element_set_state(m_playbin, GST_STATE_PAUSED);
}

void PlaybinPipeline::Stop() {
    gst_element_set_state(m_playbin, GST_STATE_READY);
    m_ended = false;
    gst_buffer_replace(&m_copiedBuffer, nullptr);
}

void PlaybinPipeline::Seek(std::int64_t positionMs, std::chrono::milliseconds waitLimit) {
    ExpectPreroll();
    m_ended = false;
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (gst_element_seek_simple(m_playbin, GST_FORMAT_TIME, flags, positionMs * GST_MSECOND)) {
        m_lastPositionMs = positionMs;
        // Without the wait the next position query may still answer from before the seek.
        WaitForPreroll(waitLimit);
    }
}

std::int64_t PlaybinPipeline::Position() const {
    const std::int64_t duration = Duration();
    if (m_ended && duration > 0) {
        return duration;
    }
    gint64 ns = 0;
    if (gst_element_query_position(m_playbin, GST_FORMAT_TIME, &ns) && ns >= 0) {
        m_lastPositionMs = NanosecondsToMs(ns);
    }
    // A stream may run a little past the length its header gives; the end is the end.
    const std::int64_t position = m_lastPositionMs;
    return duration > 0 ? std::min(position, duration) : position;
}

std::int64_t PlaybinPipeline::Duration() const {
    gint64 ns = 0;
    if (gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &ns) && ns > 0) {
        m_lastDurationMs = NanosecondsToMs(ns);
    }
    return m_lastDurationMs;
}

bool PlaybinPipeline::VideoSize(int& width, int& height) const {
    GstPad* pad = gst_element_get_static_pad(m_frameSink, "sink");
    GstCaps* caps = pad != nullptr ? gst_pad_get_current_caps(pad) : nullptr;
    bool found = false;
    if (caps != nullptr) {
        GstVideoInfo info;
        found = gst_video_info_from_caps(&info, caps) && info.width > 0 && info.height > 0;
        if (found) {
            width = info.width;
            height = info.height;
        }
        gst_caps_unref(caps);
    }
    if (pad != nullptr) {
        gst_object_unref(pad);
    }
    return found;
}

void PlaybinPipeline::SetGain(double gain) {
    g_object_set(m_playbin, "volume", gain, nullptr);
}

double PlaybinPipeline::Gain() const {
    gdouble gain = 0.0;
    g_object_get(m_playbin, "volume", &gain, nullptr);
    return gain;
}

bool PlaybinPipeline::TakeNewestFrame(FramePainter& painter, bool includePreroll) {
    GstAppSink* sink = GST_APP_SINK(m_frameSink);
    GstSample* sample = includePreroll ? gst_app_sink_try_pull_preroll(sink, 0) : nullptr;
    if (sample == nullptr) {
        sample = gst_app_sink_try_pull_sample(sink, 0);
    }
    if (sample == nullptr) {
        return false;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    bool copied = false;
    // The paused frame comes back on every ask; holding the last buffer makes its identity safe
    // to compare.
    if (buffer != nullptr && caps != nullptr && buffer != m_copiedBuffer) {
        if (m_frameCaps == nullptr || !gst_caps_is_equal(caps, m_frameCaps)) {
            if (!gst_video_info_from_caps(&m_frameInfo, caps)) {
                gst_video_info_init(&m_frameInfo);
            }
        }
        gst_caps_replace(&m_frameCaps, caps);
        GstVideoFrame frame;
        if (GST_VIDEO_INFO_FORMAT(&m_frameInfo) == GST_VIDEO_FORMAT_BGRx &&
            gst_video_frame_map(&frame, &m_frameInfo, buffer, GST_MAP_READ)) {
            copied = painter.Store(
                static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
            gst_video_frame_unmap(&frame);
        }
        gst_buffer_replace(&m_copiedBuffer, buffer);
    }
    gst_sample_unref(sample);
    return copied;
}
