/*
 * Turns millisecond readings into the player's status texts and decides when a reading deserves a
 * new update. The tail and title are built once, when StatusProgress is constructed, so each
 * reading only formats the position in front of the stored tail. State is carried between
 * readings, so they must be fed one after another.
 */
#include "media/StatusLine.h"

#include <climits>
#include <cstdio>
#include <filesystem>

std::string FormatTime(int seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    // Both numbers are at least 0 here; the largest int gives 35791394:07, well within the buffer.
    std::snprintf(text, sizeof text, "%02i:%02i", seconds / 60, seconds % 60);
    return text;
}

// 1999 gives 1 and -1999 gives -1.
int WholeSeconds(std::int64_t ms) {
    const std::int64_t seconds = ms / 1000;
    if (seconds > INT_MAX) return INT_MAX;
    if (seconds < INT_MIN) return INT_MIN;
    return static_cast<int>(seconds);
}

std::string StatusTail(int durationSeconds, const VideoInfo& counters, const StatusWords& words) {
    return " / " + FormatTime(durationSeconds) + "  " + words.views + ":" +
           std::to_string(int{counters.viewCount}) + " " + words.comments + ":" +
           std::to_string(int{counters.commentCount}) + " " + words.mylists + ":" +
           std::to_string(int{counters.mylistCount});
}

std::string StatusLine(int positionSeconds, const std::string& tail) {
    return FormatTime(positionSeconds) + tail;
}

std::string WindowTitle(const std::string& videoPath) {
    return "telvo " + std::filesystem::path(videoPath).stem().string();
}

// m_tail is computed from m_durationSeconds, so the header must keep declaring the duration first:
// members initialize in declaration order.
StatusProgress::StatusProgress(std::int64_t durationMs, const VideoInfo& counters,
                               const std::string& videoPath, const StatusWords& words)
    : m_durationSeconds(WholeSeconds(durationMs)),
      m_tail(StatusTail(m_durationSeconds, counters, words)),
      m_title(WindowTitle(videoPath)) {}

std::optional<StatusUpdate> StatusProgress::Read(std::int64_t positionMs) {
    // Stored before the early return, because AtEnd and EndsPlayback judge the latest reading,
    // shown or not.
    m_positionSeconds = WholeSeconds(positionMs);
    if (m_positionSeconds == m_lastShown) return std::nullopt;
    m_lastShown = m_positionSeconds;
    return StatusUpdate{StatusLine(m_positionSeconds, m_tail), m_positionSeconds, m_title};
}
