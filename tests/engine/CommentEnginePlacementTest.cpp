// Pass-time placement: rows from the occupancy arrays, x over time, FindFreeRows and its
// fallback.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "FixedSizeMeasurer.h"
#include "engine/CommentEngine.h"

namespace {

using RowArray = CommentEngine::RowArray;

// A 512 x 384 picture at scale 1 (gap 34), rows allocated and cleared as a pass does.
class PlacementTest : public testing::Test {
  protected:
    // ClearRows starts a pass with no row taken. Tests that play several passes call it again
    // themselves before each one, since marks left from the last pass would otherwise count as
    // taken.
    void SetUp() override {
        engine.Prepare(512, 384, 1.0);
        engine.AllocateRows();
        engine.ClearRows();
    }

    // The engine stores its own comment and the returned reference points at that one, so changes
    // to row or x through it are what PlaceComment sees. Tests hold several such references across
    // later Add calls, which needs the engine to keep stored comments at fixed addresses. The
    // measurer dies on return, so sizes must be taken inside AddComment.
    Comment& Add(CommentPosition position, TextExtent size, std::int32_t startMs = 0) {
        FixedSizeMeasurer measurer(size);
        Comment comment;
        comment.startMs = startMs;
        comment.endMs = startMs + kCommentDurationMs;
        comment.position = position;
        comment.text = "t";
        return engine.AddComment(comment, CommentSize::Medium, measurer);
    }

    // Lists the indices of nonzero entries in ascending order, so a result can be compared
    // directly with Range.
    static std::vector<int> TakenRows(const RowArray& rows) {
        std::vector<int> taken;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] != 0) taken.push_back(static_cast<int>(i));
        }
        return taken;
    }

    // Both ends are included: Range(0, 19) is the 20 rows of a comment 20 pixels high.
    static std::vector<int> Range(int first, int last) {
        std::vector<int> rows;
        for (int i = first; i <= last; ++i) rows.push_back(i);
        return rows;
    }

    CommentEngine engine;
};

// A newly placed scrolling comment claims 20 rows of text plus the gap of 34, which is 54 rows, 0
// to 53. The marks go into the scrolling array alone, so top and bottom comments may overlap it.
TEST_F(PlacementTest, FirstScrollingCommentTakesItsHeightPlusTheGapFromRowZero) {
    Comment& comment = Add(CommentPosition::Scroll, {100, 20});
    engine.PlaceComment(comment, 16);
    EXPECT_EQ(comment.row, 0);
    EXPECT_EQ(TakenRows(engine.ScrollRows()), Range(0, 53));
    EXPECT_TRUE(TakenRows(engine.TopRows()).empty());
    EXPECT_TRUE(TakenRows(engine.BottomRows()).empty());
}

// Fixed comments claim their bare height with no gap. The bottom one starts at 384 - 20 = 364. The
// odd width 101 leaves 411 pixels to share, and integer division puts x at 205.
TEST_F(PlacementTest, FirstTopAndBottomCommentsStandAtTheEdgesCentred) {
    Comment& top = Add(CommentPosition::Top, {101, 20});
    Comment& bottom = Add(CommentPosition::Bottom, {200, 20});
    engine.PlaceComment(top, 16);
    engine.PlaceComment(bottom, 16);
    EXPECT_EQ(top.row, 0);
    EXPECT_EQ(top.x, (512 - 101) / 2);
    EXPECT_EQ(bottom.row, 364);
    EXPECT_EQ(bottom.x, 156);
    EXPECT_EQ(TakenRows(engine.TopRows()), Range(0, 19));
    EXPECT_EQ(TakenRows(engine.BottomRows()), Range(364, 383));
    EXPECT_TRUE(TakenRows(engine.ScrollRows()).empty());
}

// The search moves two rows at a time past taken rows: the second top comment goes from 0 to 20 in
// ten steps, the second bottom one from 364 up to 344.
TEST_F(PlacementTest, StackedTopAndBottomCommentsTakeTheNextFreeEvenRows) {
    Comment& top1 = Add(CommentPosition::Top, {100, 20});
    Comment& top2 = Add(CommentPosition::Top, {100, 20});
    Comment& bottom1 = Add(CommentPosition::Bottom, {100, 20});
    Comment& bottom2 = Add(CommentPosition::Bottom, {100, 20});
    for (Comment* c : {&top1, &top2, &bottom1, &bottom2}) engine.PlaceComment(*c, 16);
    EXPECT_EQ(top2.row, 20);
    EXPECT_EQ(bottom2.row, 344);
}

// Once a row is set, later passes mark that row again instead of searching. Since the rows are
// cleared before each pass, a comment that failed to mark itself would let another one take its
// place. The odd height 21 shows that the marks cover exactly the height, rows 0 to 20, although
// the search goes in steps of two.
TEST_F(PlacementTest, PlacedTopCommentKeepsItsRowAndXAndHoldsExactlyItsRowsEachPass) {
    Comment& top = Add(CommentPosition::Top, {100, 21});
    engine.PlaceComment(top, 16);
    const int row = top.row;
    const int x = top.x;
    for (int t = 32; t < 3000; t += 500) {
        engine.ClearRows();
        engine.PlaceComment(top, t);
        EXPECT_EQ(top.row, row);
        EXPECT_EQ(top.x, x);
        EXPECT_EQ(TakenRows(engine.TopRows()), Range(row, row + 20));
    }
}

// The distance is truncated before it is subtracted from 512. At 1001 ms it is 0.204, cut to 0, so
// x stays 512; truncating 511.796 afterwards would give 511. At 3999 ms it is 611.796, cut to 611,
// which gives -99.
TEST_F(PlacementTest, ScrollingXFollowsSpeedTimesElapsedTruncated) {
    // speed = (512 + 100) / 3000 = 0.204 px/ms
    Comment& comment = Add(CommentPosition::Scroll, {100, 20}, 1000);
    struct Step {
        std::int64_t t;
        int x;
    };
    for (const Step step :
         {Step{1001, 512}, Step{1005, 511}, Step{2500, 206}, Step{3999, -99}, Step{4000, -100}}) {
        engine.ClearRows();
        engine.PlaceComment(comment, step.t);
        EXPECT_EQ(comment.x, step.x) << "t=" << step.t;
    }
}

// The first pass gives A its 54 rows, so the probe lands at 54. In later passes A marks only 20 +
// 10 rows, decided by the x it had before the pass moves it. At 540 ms the old x is 404, and 404 +
// 110 = 514 still blocks; at 550 ms it is 402, and 512 is not above 512, so row 0 is free.
TEST_F(PlacementTest, ScrollingRowsAreFreedOnceTheTextIsTenPixelsInside) {
    // A: 100 x 20, speed 0.204 px/ms. It blocks rows 0..29 while x + 100 + 10 > 512 for the x
    // of the previous pass, i.e. until a pass has left x <= 402 (t = 540 gives x = 402).
    Comment& a = Add(CommentPosition::Scroll, {100, 20}, 0);
    Comment& probe = Add(CommentPosition::Scroll, {100, 20}, 0);
    struct Pass {
        std::int64_t t;
        int probeRow;
    };
    const Pass passes[] = {{10, 54}, {530, 30}, {540, 30}, {550, 0}, {560, 0}};
    for (const Pass& pass : passes) {
        engine.ClearRows();
        // A goes first so that its marks are there when the probe searches.
        engine.PlaceComment(a, pass.t);
        // Row -1 means not placed yet, so the probe searches afresh in each pass instead of
        // keeping its last row.
        probe.row = -1;
        engine.PlaceComment(probe, pass.t);
        EXPECT_EQ(probe.row, pass.probeRow) << "t=" << pass.t;
    }
    // A keeps its row after it stops marking it; the row is freed for others, not given up by A.
    EXPECT_EQ(a.row, 0);
}

// Setting row by hand makes the engine take the comment as placed, so it marks without searching.
// Marks stop at row 383, and a start beyond the array marks nothing; the array must neither be
// overrun nor grow.
TEST_F(PlacementTest, MarksThatWouldRunPastTheLastRowAreClamped) {
    Comment& scroll = Add(CommentPosition::Scroll, {100, 20}, 0);
    scroll.row = 370;  // placed earlier; 20 + 10 rows would reach row 399
    scroll.x = 500;    // still entering
    engine.PlaceComment(scroll, 10);
    EXPECT_EQ(TakenRows(engine.ScrollRows()), Range(370, 383));

    Comment& top = Add(CommentPosition::Top, {100, 50}, 0);
    top.row = 380;
    engine.PlaceComment(top, 10);
    EXPECT_EQ(TakenRows(engine.TopRows()), Range(380, 383));

    Comment& outside = Add(CommentPosition::Bottom, {100, 50}, 0);
    outside.row = 5000;
    engine.PlaceComment(outside, 10);
    EXPECT_TRUE(TakenRows(engine.BottomRows()).empty());
    EXPECT_EQ(engine.BottomRows().size(), 384u);
}

// Row -1 and x 512, the picture's width, are the values the comment still has from AddComment. A
// position outside the enumeration must neither move it nor mark rows in any of the three arrays.
TEST_F(PlacementTest, UnknownPositionIsLeftWhereItStands) {
    Comment& odd = Add(static_cast<CommentPosition>(7), {100, 20}, 0);
    engine.PlaceComment(odd, 100);
    EXPECT_EQ(odd.row, -1);
    EXPECT_EQ(odd.x, 512);
    EXPECT_TRUE(TakenRows(engine.ScrollRows()).empty());
    EXPECT_TRUE(TakenRows(engine.TopRows()).empty());
    EXPECT_TRUE(TakenRows(engine.BottomRows()).empty());
}

// A block as high as the array is already too tall, because a candidate also needs one more row
// beyond its far end to look at. With no range left to pick from, the fallback gives row 0.
TEST_F(PlacementTest, CommentAsTallAsThePictureGoesToRowZeroWithoutMarking) {
    // Scrolling: 350 + gap 34 >= 384 rows; top and bottom: 384 and 1000 rows.
    Comment& scroll = Add(CommentPosition::Scroll, {100, 350});
    Comment& top = Add(CommentPosition::Top, {100, 384});
    Comment& bottom = Add(CommentPosition::Bottom, {100, 1000});
    for (Comment* c : {&scroll, &top, &bottom}) engine.PlaceComment(*c, 16);
    EXPECT_EQ(scroll.row, 0);
    EXPECT_EQ(top.row, 0);
    EXPECT_EQ(bottom.row, 0);
    EXPECT_TRUE(TakenRows(engine.TopRows()).empty());
    EXPECT_TRUE(TakenRows(engine.BottomRows()).empty());
}

// With empty arrays there is no candidate and no fallback range, so the comment gets row 0 and the
// array must stay empty.
TEST(PlacementWithoutRows, PlacingBeforeRowsExistGivesRowZeroAndTouchesNothing) {
    CommentEngine engine;
    engine.Prepare(512, 384, 1.0);  // AllocateRows never called: the arrays are empty
    FixedSizeMeasurer measurer({100, 20});
    Comment comment;
    comment.position = CommentPosition::Bottom;
    Comment& stored = engine.AddComment(comment, CommentSize::Medium, measurer);
    engine.PlaceComment(stored, 16);
    EXPECT_EQ(stored.row, 0);
    EXPECT_TRUE(engine.BottomRows().empty());
}

// One call of FindFreeRows: the rows taken beforehand, the number of rows wanted and the end to
// search from.
struct FindCase {
    const char* name;
    int rowCount;
    std::vector<int> takenBefore;
    int count;
    bool fromBottom;
    int expectedRow;  // -1: the fallback, anywhere in [0, rowCount - count)
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of raw
// bytes, so it must stay in the namespace of FindCase.
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindFreeRowsTest : public testing::TestWithParam<FindCase> {};

// Compares the whole array and not just the returned row, so a mark outside the block or a lost
// earlier mark fails too.
TEST_P(FindFreeRowsTest, TakesTheFirstCandidateOrFallsBackWithoutMarking) {
    const FindCase& c = GetParam();
    CommentEngine engine;
    RowArray rows(static_cast<std::size_t>(c.rowCount), 0);
    for (int r : c.takenBefore) rows[static_cast<std::size_t>(r)] = 1;
    // FindFreeRows marks in place, so the state before the call has to be copied first.
    const RowArray before = rows;

    const int row = engine.FindFreeRows(rows, c.count, c.fromBottom);

    ASSERT_EQ(rows.size(), before.size());
    if (c.expectedRow >= 0) {
        EXPECT_EQ(row, c.expectedRow);
        RowArray expected = before;
        // Rows inside the block that were taken before simply stay 1. For a zero or negative count
        // the loop does not run, so the array must be unchanged.
        for (int r = row; r < row + c.count; ++r) expected[static_cast<std::size_t>(r)] = 1;
        EXPECT_EQ(rows, expected);
    } else {
        EXPECT_EQ(rows, before);
        // The fallback draws from rowCount - count rows: 80 for a full array of 100 and a count of
        // 20. At zero or below there is nothing to draw from and the row must be 0.
        const int range = c.rowCount - c.count;
        if (range <= 0) {
            EXPECT_EQ(row, 0);
        } else {
            EXPECT_GE(row, 0);
            EXPECT_LT(row, range);
        }
    }
}

std::vector<int> All(int n) {
    std::vector<int> rows;
    for (int i = 0; i < n; ++i) rows.push_back(i);
    return rows;
}

// From the top, candidate r looks at rows r and r + count; from the bottom the first candidate is
// rowCount - count, looking at the last row and the one just above the block. A taken far end
// jumps count + 2 rows: 0 to 22, or 80 to 58. The row beyond must exist, so with 30 rows and a
// count of 20 the last even candidate from the top is 8, and a count equal to rowCount has none.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindFreeRowsTest,
    testing::Values(FindCase{"emptyFromTop", 100, {}, 20, false, 0},
                    FindCase{"emptyFromBottom", 100, {}, 20, true, 80},
                    // Only the nearest row and the row beyond the far end are looked at: a short
                    // taken run inside the candidate does not stop it.
                    FindCase{"twoByteTestFromTop", 100, {5, 6}, 20, false, 0},
                    FindCase{"twoByteTestFromBottom", 100, {90}, 20, true, 80},
                    // rows[0] free but rows[20] taken: jump to 22.
                    FindCase{"farEndTakenJumps", 100, {20}, 20, false, 22},
                    FindCase{"farEndTakenJumpsFromBottom", 100, {79}, 20, true, 58},
                    // Steps of 2 over taken rows: the first free even candidate is 4.
                    FindCase{"stepsOfTwo", 100, {0, 1, 2, 3}, 10, false, 4},
                    FindCase{"oddRunSkipsToEven", 100, {0, 1, 2}, 10, false, 4},
                    FindCase{"lastCandidateFromTop", 30, All(8), 20, false, 8},
                    FindCase{"zeroCount", 10, {}, 0, false, 0},
                    FindCase{"fullFallsBack", 100, All(100), 20, false, -1},
                    FindCase{"fullFallsBackFromBottom", 100, All(100), 20, true, -1},
                    FindCase{"countEqualsRows", 100, {}, 100, false, -1},
                    FindCase{"countEqualsRowsFromBottom", 100, {}, 100, true, -1},
                    FindCase{"countAboveRows", 100, {}, 250, false, -1},
                    FindCase{"countAboveRowsFromBottom", 100, {}, 250, true, -1},
                    FindCase{"oneRowLeftForCandidates", 100, {}, 99, true, 1},
                    FindCase{"noRowsAtAll", 0, {}, 20, false, -1},
                    FindCase{"noRowsAtAllFromBottom", 0, {}, 0, true, -1},
                    FindCase{"negativeCountIsZero", 10, {}, -5, false, 0}));

// All 100 rows are taken, so each call ends in the fallback, which draws from 100 - 20 = 80 rows
// whichever end is asked for. Each draw uses a new engine, so equal lists show that the sequence
// depends on the seed alone.
TEST(FindFreeRowsFallback, SeededGeneratorRepeatsItsRowsAndSpreadsThem) {
    auto draw = [](std::uint32_t seed) {
        CommentEngine engine;
        engine.SeedFallbackRandom(seed);
        RowArray rows(100, 1);
        std::vector<int> picked;
        for (int i = 0; i < 50; ++i) picked.push_back(engine.FindFreeRows(rows, 20, i % 2 == 0));
        return picked;
    };
    const std::vector<int> first = draw(7);
    EXPECT_EQ(draw(7), first);
    EXPECT_NE(draw(8), first);
    // Rows spread over the range [0, 80) rather than sticking to one value.
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 10u);
    for (int row : first) {
        EXPECT_GE(row, 0);
        EXPECT_LT(row, 80);
    }
}

}  // namespace
