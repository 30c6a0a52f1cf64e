// The status line's texts and the once-a-second bookkeeping of the status thread, without a window.
#include "media/StatusLine.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

struct TimeCase {
    int seconds;
    const char* text;
};

// Minutes are the whole division by 60 and do not roll over into hours: 3900 s is 65 x 60 + 0, so
// "65:00", and INT_MAX is 35791394 x 60 + 7. Minutes are padded to two digits but may grow wider,
// and a negative time shows as zero.
TEST(FormatTimeTest, MinutesAndSecondsWithTheMinutesNeverFolded) {
    const TimeCase cases[] = {
        {0, "00:00"},    {1, "00:01"},       {59, "00:59"},
        {60, "01:00"},   {61, "01:01"},      {599, "09:59"},
        {3599, "59:59"}, {3600, "60:00"},    {3900, "65:00"},
        {5999, "99:59"}, {6000, "100:00"},   {-1, "00:00"},
        {-65, "00:00"},  {INT_MIN, "00:00"}, {INT_MAX, "35791394:07"},
    };
    for (const TimeCase& c : cases) EXPECT_EQ(FormatTime(c.seconds), c.text) << c.seconds;
}

struct SecondsCase {
    std::int64_t ms;
    int seconds;
};

TEST(WholeSecondsTest, TruncatesTowardZeroWithinTheRangeOfInt) {
    // The -999 case tells truncation from rounding down, which would give -1. The int64 extremes
    // must be held to the int limits rather than cut to their low bits. The last row is the
    // largest reading whose second still fits without that: INT_MAX is widened before the
    // multiplication so that the product does not overflow int.
    const SecondsCase cases[] = {
        {0, 0},
        {999, 0},
        {1000, 1},
        {1999, 1},
        {30000, 30},
        {-999, 0},
        {-1000, -1},
        {3900999, 3900},
        {INT64_MAX, INT_MAX},
        {INT64_MIN, INT_MIN},
        {std::int64_t{INT_MAX} * 1000 + 999, INT_MAX},
    };
    for (const SecondsCase& c : cases) EXPECT_EQ(WholeSeconds(c.ms), c.seconds) << c.ms;
}

TEST(StatusTextTest, TailLineAndTitle) {
    VideoInfo counters;
    counters.viewCount = 12;
    counters.commentCount = 3456;
    counters.mylistCount = 7;
    // The tail brings its own leading " / ", so StatusLine only has to put the current time in
    // front of it.
    const std::string tail = StatusTail(3900, counters);
    EXPECT_EQ(tail, " / 65:00  再:12 コメ:3456 マイリス:7");
    EXPECT_EQ(StatusLine(5, tail), "00:05 / 65:00  再:12 コメ:3456 マイリス:7");
    EXPECT_EQ(StatusTail(0, VideoInfo()), " / 00:00  再:0 コメ:0 マイリス:0");

    // Counters, unlike times, are printed as they are: a negative count keeps its sign instead of
    // turning into 0.
    counters.viewCount = INT32_MAX;
    counters.commentCount = -1;
    counters.mylistCount = INT32_MIN;
    EXPECT_EQ(StatusTail(1, counters), " / 00:01  再:2147483647 コメ:-1 マイリス:-2147483648");

    struct TitleCase {
        const char* path;
        const char* title;
    };
    // Only the last extension goes, whatever its case, and dots in directory names do not count:
    // "/a.b/c.d.flv" leaves "c.d". An empty path leaves the program name with its trailing space.
    const TitleCase titles[] = {
        {"/videos/sm9.mp4", "telvo sm9"},
        {"/a.b/c.d.flv", "telvo c.d"},
        {"noext", "telvo noext"},
        {"movie.FLV", "telvo movie"},
        {"/x/a & b.mp4", "telvo a & b"},
        {"/x/日本語の動画.swf", "telvo 日本語の動画"},
        {"", "telvo "},
    };
    for (const TitleCase& c : titles) EXPECT_EQ(WindowTitle(c.path), c.title) << c.path;
}

// Feeds position readings and writes down which produced an update (its second) and where the
// thread would stop reading.
struct ReadingRun {
    std::vector<int> shown;
    // Stays -1 when the readings run out before AtEnd() holds.
    int stoppedAt = -1;  // index of the reading that ended the loop
    bool endsPlayback = false;
};

// Each reading is taken before AtEnd() is asked, so the reading that ends the loop can still
// produce a last update. EndsPlayback() is asked once after the loop, whether that stopped at the
// end or ran out of readings.
ReadingRun Feed(std::int64_t durationMs, const std::vector<std::int64_t>& readings) {
    StatusProgress progress(durationMs, VideoInfo(), "/v/demo.mp4");
    ReadingRun run;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (auto update = progress.Read(readings[i])) {
            EXPECT_EQ(update->title, "telvo demo");
            EXPECT_EQ(update->line, StatusLine(update->seconds, progress.Tail()));
            run.shown.push_back(update->seconds);
        }
        if (progress.AtEnd()) {
            run.stoppedAt = static_cast<int>(i);
            break;
        }
    }
    run.endsPlayback = progress.EndsPlayback();
    return run;
}

struct ProgressCase {
    const char* name;
    std::int64_t durationMs;
    std::vector<std::int64_t> readings;
    std::vector<int> shown;
    int stoppedAt;
    // Can be true while stoppedAt is -1, when the readings stop short of the end but within the
    // last second.
    bool endsPlayback;
};

class StatusProgressTest : public ::testing::TestWithParam<ProgressCase> {};

// Traced for "to_the_end": 28900 shows 28, 29000 shows 29, 29900 is the same second and shows
// nothing, 30000 shows 30 and stops the loop at index 3, so the fifth reading is not fed.
TEST_P(StatusProgressTest, ShowsEachSecondOnceAndStopsAtTheEnd) {
    const ProgressCase& c = GetParam();
    const ReadingRun run = Feed(c.durationMs, c.readings);
    EXPECT_EQ(run.shown, c.shown);
    EXPECT_EQ(run.stoppedAt, c.stoppedAt);
    EXPECT_EQ(run.endsPlayback, c.endsPlayback);
}

// An update follows from a second that differs, not one that is greater, hence 6 and then 2 after
// a seek back. With 30 s of video, leaving at 29100 ends playback and leaving at 28900 does not; a
// 1 s video counts as ended even before its first reading. The names become test names, so they
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Readings, StatusProgressTest,
    ::testing::Values(
        ProgressCase{"first_reading_shows", 30000, {0, 100, 200}, {0}, -1, false},
        ProgressCase{"once_a_second",
                     30000,
                     {0, 400, 999, 1000, 1100, 1999, 2000, 2500},
                     {0, 1, 2},
                     -1,
                     false},
        ProgressCase{"late_first_reading", 30000, {4700, 4800}, {4}, -1, false},
        ProgressCase{
            "to_the_end", 30000, {28900, 29000, 29900, 30000, 30000}, {28, 29, 30}, 3, true},
        ProgressCase{"past_the_end", 30000, {29500, 31000}, {29, 31}, 1, true},
        ProgressCase{"shorter_than_a_second", 700, {0}, {0}, 0, true},
        ProgressCase{"no_duration", 0, {0}, {0}, 0, true},
        ProgressCase{
            "backwards_after_a_seek", 30000, {5000, 6000, 2000, 2100}, {5, 6, 2}, -1, false},
        ProgressCase{"left_in_the_last_second", 30000, {29100}, {29}, -1, true},
        ProgressCase{"left_before_the_last_second", 30000, {28900}, {28}, -1, false},
        ProgressCase{"not_yet_read", 1000, {}, {}, -1, true}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return info.param.name; });

TEST(StatusProgressTest, AnUpdateThatNeverReachedTheScreenIsShownAgain) {
    StatusProgress progress(30000, VideoInfo(), "demo.mp4");
    ASSERT_TRUE(progress.Read(3000));
    EXPECT_FALSE(progress.Read(3500));
    // Without this call 3600 would be silent like 3500, as second 3 has already been given out.
    // Forgetting lasts for one update: 3700 is silent again.
    progress.Forget();
    const auto again = progress.Read(3600);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->seconds, 3);
    EXPECT_FALSE(progress.Read(3700));
}

TEST(StatusProgressTest, TheTailIsBuiltOnceFromTheCountersAtTheStart) {
    VideoInfo counters;
    counters.viewCount = 5;
    StatusProgress progress(3900000, counters, "x.mp4");
    counters.viewCount = 6;  // later changes do not reach a running status line
    EXPECT_EQ(progress.DurationSeconds(), 3900);
    // The counter changed after construction but before this first reading, so seeing 5 shows that
    // the tail was fixed by the constructor and not by the first Read().
    EXPECT_EQ(progress.Read(0)->line, "00:00 / 65:00  再:5 コメ:0 マイリス:0");
}

}  // namespace
