#pragma once
// The status line's texts and the status thread's once-a-second bookkeeping, without a window:
// whole seconds from milliseconds, "mm:ss" with the minutes never folded into hours, the running
// status line, the window title, and when playback has reached its end. Plain values, any thread;
// texts are UTF-8.

#include <cstdint>
#include <optional>
#include <string>

#include "comments/VideoInfo.h"

// "%02i:%02i" of minutes and seconds: 59 -> "00:59", 3900 -> "65:00". A negative time (a backend
// that cannot tell) shows as "00:00" rather than as "00:-5".
std::string FormatTime(int seconds);

// Milliseconds to whole seconds, truncated toward zero, kept within the range of int.
int WholeSeconds(std::int64_t ms);

// The counters' names on the status line; the interface's language replaces the originals.
struct StatusWords {
    std::string views = "再";
    std::string comments = "コメ";
    std::string mylists = "マイリス";
};

// What follows the position on the status line:
// " / <duration>  再:<views> コメ:<comments> マイリス:<mylists>", with words' names.
std::string StatusTail(int durationSeconds, const VideoInfo& counters,
                       const StatusWords& words = StatusWords());

// The position, then the tail.
std::string StatusLine(int positionSeconds, const std::string& tail);

// "telvo <name>": the video file's name without folder and extension. The single-instance
// handoff finds the running player by this title's first word.
std::string WindowTitle(const std::string& videoPath);

// The three things the status thread shows, in the order they are applied.
struct StatusUpdate {
    std::string line;   // status text, plain (an "&" is shown as such)
    int seconds = 0;    // seek slider value
    std::string title;  // frame title
};

// One playback's status: built when the status thread starts, fed a position reading every
// 100 ms. Not thread-safe; owned by one thread.
class StatusProgress {
  public:
    StatusProgress(std::int64_t durationMs, const VideoInfo& counters, const std::string& videoPath,
                   const StatusWords& words = StatusWords());

    int DurationSeconds() const { return m_durationSeconds; }
    const std::string& Tail() const { return m_tail; }

    // A position reading in ms. The update to show when its whole second differs from the last
    // one shown (so the first reading always shows), else nothing.
    std::optional<StatusUpdate> Read(std::int64_t positionMs);

    // The last update never reached the screen: the next reading shows whatever its second.
    void Forget() { m_lastShown = -1; }

    // The last reading is at (or, with a backend that overshoots, past) the duration's second:
    // the thread stops reading.
    bool AtEnd() const { return m_positionSeconds >= m_durationSeconds; }

    // Playback has come within a second of its end: the thread asks for a stop as it ends.
    bool EndsPlayback() const {
        return std::int64_t{m_positionSeconds} + 1 >= std::int64_t{m_durationSeconds};
    }

  private:
    int m_durationSeconds;
    std::string m_tail;
    std::string m_title;
    int m_positionSeconds = 0;
    int m_lastShown = -1;
};
