#pragma once
// A counting sink for the movie's sound pipeline: what reaches it (duration, peak) and whether
// the stream ended, for tests to wait on.

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "SwfTestWriter.h"
#include "media/swf/SwfPlayer.h"
#include "media/swf/SwfSoundOutput.h"

// What reached the sink: duration of the samples, their peak, and whether the stream ended.
struct Heard {
    std::mutex mutex;
    std::condition_variable changed;
    double seconds = 0;
    double peak = 0;                 // of full scale
    double channelPeak[2] = {0, 0};  // left and right of a stereo sink
    double loudAt = -1;  // seconds into what was heard when a sample first passed a tenth of full
    bool ended = false;

    // Each waits at most 20 s; false when it did not come.
    bool WaitFor(double wanted) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20),
                                [&] { return seconds >= wanted || ended; });
    }
    bool WaitForEnd() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return ended; });
    }
    double Seconds() {
        std::lock_guard<std::mutex> lock(mutex);
        return seconds;
    }
};

// A sink that tells `heard`: as fast as the sound comes, or in real time as a device plays it.
SwfAudioSinkFactory CountingSink(Heard& heard, bool realTime = false);

// A player on a clock of the test's whose sound goes to a counting sink.
struct Played {
    Heard heard;
    ManualTickSource clock;
    SwfPlayer player{clock};
};

// Loads `movie` into `p` with a counting sink and plays it; false when it does not load.
bool Play(Played& p, const Bytes& movie, bool realTime);

// Plays `movie` as fast as the sink takes it and checks all that was heard: its length (the
// mix hands out 23 ms buffers, the last filled with silence) and its peak.
void ExpectHeardWhole(const Bytes& movie, double seconds, double peak, const std::string& name);
