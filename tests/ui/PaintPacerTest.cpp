/*
 * Checks the arithmetic that decides when a playing picture is drawn again and which comment time
 * a tick stands for. Each test walks a table of cases and compares the result with a worked-out
 * value, with no window or real clock involved. The pacing cases feed ticks in order to one pacer,
 * because each answer depends on the last frame it drew. Ticks are 32-bit and may wrap, so several
 * cases straddle zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/FrameComposer.h"
#include "ui/Panel.h"

namespace {

// paints and drawn are read by the same index, so drawn needs an entry for every paint.
struct PacingCase {
    const char* what;
    std::vector<std::uint32_t> paints;  // tick of each paint while playing
    std::vector<bool> drawn;            // whether each one draws a frame
    std::uint32_t lastDrawTick;         // afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PacingCase; without it a failing case is printed as raw bytes.
void PrintTo(const PacingCase& c, std::ostream* os) {
    *os << c.what;
}

class PaintPacerTest : public ::testing::TestWithParam<PacingCase> {};

TEST_P(PaintPacerTest, DrawsAtMostOneFramePer15Ms) {
    const PacingCase& c = GetParam();
    PaintPacer pacer;
    for (std::size_t i = 0; i < c.paints.size(); ++i) {
        // ShouldDraw changes the pacer when it answers true, so it is called exactly once per
        // paint. With paints at 1000, 1010 and 1015, the last draws because the 15 ms count from
        // 1000, not from the refused 1010.
        EXPECT_EQ(pacer.ShouldDraw(c.paints[i]), c.drawn[i]) << "paint " << i;
    }
    EXPECT_EQ(pacer.LastDrawTick(), c.lastDrawTick);
}

// In the wrapping case 0x3 - 0xFFFFFFF5 is 14 in unsigned 32-bit arithmetic, too soon, and 0x4
// gives 15, which draws.
INSTANTIATE_TEST_SUITE_P(
    Ticks, PaintPacerTest,
    ::testing::Values(PacingCase{"the first paint draws, even at tick 0", {0}, {true}, 0},
                      PacingCase{"10 ms later draws nothing and keeps the last tick",
                                 {1000, 1010},
                                 {true, false},
                                 1000},
                      PacingCase{"15 ms after the last drawn frame draws",
                                 {1000, 1010, 1015},
                                 {true, false, true},
                                 1015},
                      PacingCase{"14 ms is still too soon", {1000, 1014}, {true, false}, 1000},
                      PacingCase{"early paints do not push the next frame back",
                                 {1000, 1005, 1010, 1016},
                                 {true, false, false, true},
                                 1016},
                      PacingCase{"the tick wrapping between two paints",
                                 {0xFFFFFFF5u, 0x00000003u, 0x00000004u},
                                 {true, false, true},
                                 0x00000004u},
                      PacingCase{"a long pause draws", {5000, 900000}, {true, true}, 900000}));

struct CycleCase {
    const char* what;
    std::vector<std::uint32_t> paints;  // tick of each paint while playing
    std::vector<std::int64_t> cycles;   // the frame clock cycle each paint falls in
    std::vector<bool> drawn;
};

// A paint draws if its cycle is new or if 15 ms have passed since the last drawn frame. So 1003
// draws in cycle 9 only 3 ms after a frame, while 1010 with no cycle is refused after one at 1000.
TEST(PaintPacerCycles, DrawsOneFramePerFrameClockCycleHoweverEarlyItComes) {
    constexpr std::int64_t none = PaintPacer::kNoCycle;
    const CycleCase cases[] = {
        {"each new cycle draws, 12 ms apart", {1000, 1012, 1024}, {5, 6, 7}, {true, true, true}},
        {"a second paint in the same cycle draws nothing", {1000, 1004}, {5, 5}, {true, false}},
        {"the same cycle 15 ms later still draws by the guard", {1000, 1015}, {5, 5}, {true, true}},
        {"a paint outside any cycle keeps the 15 ms guard", {1000, 1010}, {5, none}, {true, false}},
        {"the first cycle after paints outside the clock draws",
         {1000, 1003},
         {none, 9},
         {true, true}},
        {"a cycle drawn by the guard is not drawn again",
         {1000, 1020, 1022},
         {none, 3, 3},
         {true, true, false}},
    };
    for (const CycleCase& c : cases) {
        // A fresh pacer for each case, so no tick or cycle carries over from the one before.
        PaintPacer pacer;
        for (std::size_t i = 0; i < c.paints.size(); ++i) {
            EXPECT_EQ(pacer.ShouldDraw(c.paints[i], c.cycles[i]), c.drawn[i])
                << c.what << ", paint " << i;
        }
    }
}

struct IntervalCase {
    std::uint32_t start;
    std::uint32_t end;
    int interval;
};

// The wrapped pair 0xFFFFFFF0 to 0x18 costs 0x28, that is 40 ms; 0xFFFFFFFF to 0x4 costs 5 and is
// raised to 16.
TEST(PaintPacerInterval, IsThePaintCostButAtLeast16Ms) {
    const IntervalCase cases[] = {
        {1000, 1005, 16}, {1000, 1000, 16},         {1000, 1016, 16},        {1000, 1017, 17},
        {1000, 1040, 40}, {0xFFFFFFF0u, 0x18u, 40}, {0xFFFFFFFFu, 0x4u, 16},
    };
    for (const IntervalCase& c : cases) {
        EXPECT_EQ(PaintPacer::Interval(c.start, c.end), c.interval)
            << "start " << c.start << " end " << c.end;
    }
}

struct TimeCase {
    const char* what;
    std::uint32_t tick;
    std::uint64_t syncTick;
    std::int64_t syncPosition;
    std::int64_t t;
};

// The sum is tick - syncTick + syncPosition in 32 bits, then sign-extended. For the wrapped tick,
// 0x10 - 0xFFFFFFF0 is 32, and 1000 more gives 1032; 900 - 1000 gives -100, not a huge positive
// time.
TEST(CommentTime, CountsFromTheReferencePointIn32BitArithmetic) {
    const TimeCase cases[] = {
        {"at the reference point", 1000, 1000, 5000, 5000},
        {"half a second on", 1500, 1000, 5000, 5500},
        {"tick wrapped since the reference point", 0x10, 0xFFFFFFF0u, 1000, 1032},
        {"only the low half of the sync tick counts", 0x20, 0x100000010ull, 0, 0x10},
        {"only the low half of the position counts", 1000, 1000, 0x100000007ll, 7},
        {"a tick before the reference point gives a negative time", 900, 1000, 0, -100},
        {"negative results are widened with their sign", 0, 0, -2500, -2500},
    };
    for (const TimeCase& c : cases) {
        EXPECT_EQ(CommentTime(c.tick, c.syncTick, c.syncPosition), c.t) << c.what;
    }
}

}  // namespace
