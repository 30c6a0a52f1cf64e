#pragma once
// One opened video file on GStreamer: a playbin whose video goes to an app sink that keeps only
// the newest decoded BGRx frame (never a window of its own) and whose audio goes to the sink it
// is given. Opening prerolls it paused at 0 with a bounded wait. Times are milliseconds.
// Threads: everything on the GUI thread, except Position, Duration and Ended, which any thread
// may call at any time while it holds the object.

#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/AudioOutput.h"
#include "media/MediaOpenFailure.h"

class FramePainter;

class PlaybinPipeline {
  public:
    // Null when the file cannot be opened or has not prerolled within prerollLimit (a pipeline
    // that is stuck then finishes stopping on a thread of its own); *why (may be null) then says
    // what GStreamer reported.
    static std::unique_ptr<PlaybinPipeline> Open(const std::string& path, AudioOutput audio,
                                                 std::chrono::milliseconds prerollLimit,
                                                 MediaOpenFailure* why = nullptr);
    PlaybinPipeline(const PlaybinPipeline&) = delete;
    PlaybinPipeline& operator=(const PlaybinPipeline&) = delete;
    ~PlaybinPipeline();  // stops the streaming threads and frees everything

    bool Play();  // false when the pipeline refused to start
    void Pause();
    void Stop();  // releases decoders and devices; Play starts again from 0
    // Flushing, frame-accurate seek; waits at most waitLimit for the new position's frame.
    void Seek(std::int64_t positionMs, std::chrono::milliseconds waitLimit);

    // The playing position; once the stream has ended (or failed) the duration, so that a reader
    // comparing position with duration sees the end. Last known value while it cannot be asked.
    std::int64_t Position() const;
    std::int64_t Duration() const;  // 0 while unknown
    bool Ended() const { return m_ended.load(); }

    // Negotiated size of the decoded frames; false when the file has no video.
    bool VideoSize(int& width, int& height) const;

    // Linear audio gain, 0..1.
    void SetGain(double gain);
    double Gain() const;

    // Copies the newest frame into painter if it is one not copied before. includePreroll also
    // takes the frame shown while paused. Returns whether a frame was copied.
    bool TakeNewestFrame(FramePainter& painter, bool includePreroll);

  private:
    PlaybinPipeline() = default;
    bool Build(const std::string& path, AudioOutput audio);
    enum class Preroll { Done, Failed, TimedOut };
    Preroll WaitForPreroll(std::chrono::milliseconds limit);
    void ExpectPreroll();
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    GstElement* m_playbin = nullptr;
    GstElement* m_frameSink = nullptr;

    // Filled by the bus handler on streaming threads.
    std::mutex m_eventLock;
    std::condition_variable m_eventSignal;
    bool m_prerolled = false;
    bool m_failed = false;
    MediaOpenFailure m_failure;  // the first error, or a missing plugin seen before it
    bool m_videoDecoderMissing = false;
    std::atomic<bool> m_ended{false};

    mutable std::atomic<std::int64_t> m_lastPositionMs{0};
    mutable std::atomic<std::int64_t> m_lastDurationMs{0};

    // GUI thread: what the newest copied frame was, and the layout of frames of m_frameCaps.
    GstBuffer* m_copiedBuffer = nullptr;
    GstCaps* m_frameCaps = nullptr;
    GstVideoInfo m_frameInfo{};
};
