/*
 * Guards one growing sample buffer with a single mutex, so appending waits while a reader holds a
 * Snapshot. Append adds samples until Finish or the byte cap sets the finished flag; that flag is
 * never cleared, wakes WaitFinished and makes later appends fail.
 */
#include "media/swf/SwfPcm.h"

#include <algorithm>

SwfPcm::SwfPcm(std::vector<std::int16_t> samples) : m_samples(std::move(samples)) {
    // Clearing the low bit drops an unpaired last sample: 7 values become 6.
    m_samples.resize(m_samples.size() & ~std::size_t(1));
    m_finished = true;
}

SwfPcm::Snapshot SwfPcm::Read() const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The lock moves into the result, so no append can reallocate the buffer under the returned
    // pointer.
    return {std::move(lock), m_samples.data(), m_samples.size() / 2, m_finished};
}

std::size_t SwfPcm::Frames() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_samples.size() / 2;
}

bool SwfPcm::Finished() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}

bool SwfPcm::WaitFinished(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_finishedChanged.wait_for(lock, timeout, [this] { return m_finished; });
}

std::chrono::steady_clock::time_point SwfPcm::LastProgress() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastProgress;
}

void SwfPcm::Reserve(std::size_t frames) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_samples.reserve(frames * 2);
}

bool SwfPcm::Append(const std::int16_t* samples, std::size_t frames, std::size_t maxBytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_finished) return false;
    const std::size_t have = m_samples.size() / 2;
    // A frame is 4 bytes. The min keeps the unsigned subtraction from wrapping: with maxBytes
    // 4000, 990 frames leave room for 10, and 1200 leave 0.
    const std::size_t room = maxBytes / 4 - std::min(have, maxBytes / 4);
    const std::size_t take = std::min(frames, room);
    m_samples.insert(m_samples.end(), samples, samples + take * 2);
    m_lastProgress = std::chrono::steady_clock::now();
    if (take == frames) return true;
    m_finished = true;
    m_finishedChanged.notify_all();
    return false;
}

void SwfPcm::Finish() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_finished) return;
    // With 800 samples, a capacity above 900 is trimmed.
    m_finished = true;
    // A guess of the length that was far off leaves room nobody will use.
    if (m_samples.capacity() > m_samples.size() + m_samples.size() / 8) m_samples.shrink_to_fit();
    m_finishedChanged.notify_all();
}
