#pragma once
// A sound decoded to what the movie's mixer plays: 44.1 kHz stereo signed 16-bit samples. It
// fills while a decoding thread appends to it and the mix reads what is there so far; once
// finished, nothing more comes. Every call takes the pcm's lock; a Snapshot holds it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

constexpr int kSwfMixRate = 44100;

class SwfPcm {
  public:
    SwfPcm() = default;
    // A sound decoded whole already: interleaved left/right pairs, finished.
    explicit SwfPcm(std::vector<std::int16_t> samples);

    // What is decoded so far, valid while the snapshot (and so the lock) lives.
    struct Snapshot {
        std::unique_lock<std::mutex> lock;
        const std::int16_t* samples;  // interleaved left/right
        std::size_t frames;
        bool finished;
    };
    Snapshot Read() const;
    std::size_t Frames() const;
    bool Finished() const;
    // Waits until finished, at most `timeout`; false when it was not.
    bool WaitFinished(std::chrono::milliseconds timeout) const;
    // When samples last came (or decoding began).
    std::chrono::steady_clock::time_point LastProgress() const;

    // The decoder's side. Room for `frames` is made up front so appending seldom moves the
    // samples while the mix waits for the lock.
    void Reserve(std::size_t frames);
    // Whole frames from `samples`, up to `maxBytes` in all; false once that is reached (the
    // rest is dropped and the pcm finished).
    bool Append(const std::int16_t* samples, std::size_t frames, std::size_t maxBytes);
    void Finish();

  private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_finishedChanged;
    std::vector<std::int16_t> m_samples;
    bool m_finished = false;
    std::chrono::steady_clock::time_point m_lastProgress = std::chrono::steady_clock::now();
};
