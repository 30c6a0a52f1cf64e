/*
 * Counts steady-clock milliseconds in 64 bits; the 32-bit form keeps the low half, so 4294967296
 * reads as 0.
 */
#include "platform/TickCount.h"

#include <chrono>

std::uint64_t TickCount64() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t TickCount() { return static_cast<std::uint32_t>(TickCount64()); }
