/*
 * Sleeps 20 ms between readings of the live ticks, and pushes a manual source past the 32-bit
 * limit.
 */
#include "platform/TickCount.h"

#include <gtest/gtest.h>

#include <thread>

TEST(TickCount, AdvancesMonotonicallyAndMatchesTheWideClock) {
    const std::uint64_t wideBefore = TickCount64();
    const std::uint32_t before = TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint32_t after = TickCount();
    // Unsigned subtraction survives a wrap between the two readings.
    const std::uint32_t elapsed = after - before;
    // One below the 20 ms slept, leaving room for rounding in the readings.
    EXPECT_GE(elapsed, 19u);
    EXPECT_LT(elapsed, 5000u);
    EXPECT_GE(TickCount64(), wideBefore + 19);
}

TEST(ManualTickSource, WrapsLikeThe32BitTick) {
    ManualTickSource clock(0xFFFFFFF0u);
    const std::uint32_t start = clock.Now();
    clock.Advance(0x20);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10.
    EXPECT_EQ(clock.Now(), 0x10u);
    EXPECT_EQ(clock.Now() - start, 0x20u);
}
