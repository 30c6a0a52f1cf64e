#pragma once
// Bounded polling for end-to-end tests.

#include <chrono>
#include <thread>

// Polls `done` every 20 ms until it is true or `limit` has passed; returns its last answer.
template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
