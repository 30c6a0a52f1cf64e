// The density rules on comments in file order: merging repeated texts within a second, the
// per-second limit on scrolling comments with its two drop orders, and the marked text.

#include "comments/CommentThinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The text is only a pointer, so its characters must stay in place while the entries made from it
// are in use. Literals do; the random-drop test keeps its strings in a separate vector.
struct In {
    std::int32_t startMs;
    const char* text;
    CommentPosition position = CommentPosition::Scroll;
};

// Entries stay in the order given and are not sorted by key, because that order is what the
// thinning takes as file order.
std::vector<CommentListEntry> Entries(const std::vector<In>& comments) {
    std::vector<CommentListEntry> entries;
    for (const In& in : comments) {
        CommentListEntry entry{};
        entry.second.startMs = in.startMs;
        entry.second.endMs = in.startMs + kCommentDurationMs;
        entry.second.text = in.text;
        entry.second.position = in.position;
        entry.first = CommentList::KeyOf(in.startMs);
        entries.push_back(entry);
    }
    return entries;
}

constexpr CommentPosition kTop = CommentPosition::Top;

struct ThinCase {
    const char* what;
    std::vector<In> comments;  // file order
    CommentThinningRule rule;
    // One number per comment, at the same index as in comments: 0 for one that is not shown,
    // otherwise how many comments the shown one stands for.
    std::vector<std::uint32_t> shown;
};

void PrintTo(const ThinCase& c, std::ostream* os) {
    *os << c.what;
}

CommentThinningRule Merge() {
    CommentThinningRule rule;
    rule.mergeRepeats = true;
    return rule;
}

// With the defaults the limit drops the oldest posted first and leaves repeats unmerged.
CommentThinningRule Limit(int perSecond, bool random = false, bool merge = false) {
    CommentThinningRule rule;
    rule.maxScrollPerSecond = perSecond;
    rule.dropAtRandom = random;
    rule.mergeRepeats = merge;
    return rule;
}

class ThinCommentsTest : public ::testing::TestWithParam<ThinCase> {};

TEST_P(ThinCommentsTest, ShowsWhatTheRuleKeeps) {
    const ThinCase& c = GetParam();
    EXPECT_EQ(ThinComments(Entries(c.comments), c.rule), c.shown);
}

// The second is measured from the head of a run, not from the latest repeat. With starts 0, 600,
// 1000 and 1500, 600 joins the run at 0, but 1000 is a full second after it and heads a new run,
// which 1500 joins: {2, 0, 2, 0}. The count goes to the index of the earliest start, so 500
// followed by 100 in the file gives {0, 2}.
INSTANTIATE_TEST_SUITE_P(
    Merge, ThinCommentsTest,
    ::testing::Values(
        ThinCase{"no rule keeps everything", {{0, "a"}, {0, "a"}, {0, "a"}}, {}, {1, 1, 1}},
        ThinCase{"three repeats within a second become one",
                 {{0, "www"}, {300, "www"}, {999, "www"}},
                 Merge(),
                 {3, 0, 0}},
        ThinCase{"a second after the first of the run starts a new run",
                 {{0, "www"}, {600, "www"}, {1000, "www"}, {1500, "www"}},
                 Merge(),
                 {2, 0, 2, 0}},
        ThinCase{"other texts between them do not break the run",
                 {{0, "www"}, {100, "x"}, {200, "www"}},
                 Merge(),
                 {2, 1, 0}},
        ThinCase{"the first in time heads the run, whatever the file order",
                 {{500, "www"}, {100, "www"}},
                 Merge(),
                 {0, 2}},
        ThinCase{"equal texts in other positions are not merged",
                 {{0, "www"}, {100, "www", kTop}, {200, "www", kTop}},
                 Merge(),
                 {1, 2, 0}},
        ThinCase{"case and width are not folded", {{0, "www"}, {100, "WWW"}}, Merge(), {1, 1}},
        ThinCase{"a lone comment stays as it is", {{0, "www"}}, Merge(), {1}}));

// Oldest posted means earliest in the file: four comments under a limit of 2 lose indices 0 and 1,
// although the first of them starts last, at 900. Seconds are rounded down, so -1 and -999 share
// the second before 0; rounding towards zero would put them in with the comment at 0 and drop two
// instead of one. Merging comes before counting: three "w" and one "x" make two, which fits a
// limit of 2.
INSTANTIATE_TEST_SUITE_P(
    Density, ThinCommentsTest,
    ::testing::Values(
        ThinCase{"at the limit nothing goes", {{0, "a"}, {100, "b"}}, Limit(2), {1, 1}},
        ThinCase{"the oldest posted go first, whatever their start",
                 {{900, "a"}, {100, "b"}, {500, "c"}, {200, "d"}},
                 Limit(2),
                 {0, 0, 1, 1}},
        ThinCase{"each second counts apart",
                 {{0, "a"}, {999, "b"}, {1000, "c"}, {1999, "d"}, {2000, "e"}},
                 Limit(1),
                 {0, 1, 0, 1, 1}},
        ThinCase{"seconds before the video's start count downwards",
                 {{-1, "a"}, {-999, "b"}, {0, "c"}},
                 Limit(1),
                 {0, 1, 1}},
        ThinCase{"top and bottom comments are not counted",
                 {{0, "a", kTop}, {10, "b"}, {20, "c", CommentPosition::Bottom}, {30, "d"}},
                 Limit(1),
                 {1, 0, 1, 1}},
        ThinCase{"a merged run counts once",
                 {{0, "w"}, {10, "w"}, {20, "w"}, {30, "x"}},
                 Limit(2, false, true),
                 {3, 0, 0, 1}}));

// The random order depends only on each comment: the same burst gives the same choice, whatever
// else the file holds, and it is not the oldest-first choice.
TEST(ThinComments, RandomDropsAreFixedAndKeepTheLimit) {
    // Forty comments 20 ms apart start between 0 and 780, so all of them compete for the ten
    // places of one second.
    std::vector<In> burst;
    std::vector<std::string> texts;
    // The strings are complete before any c_str() is taken, because a push_back that reallocates
    // the vector would leave earlier pointers dangling.
    for (int i = 0; i < 40; ++i) texts.push_back("c" + std::to_string(i));
    for (int i = 0; i < 40; ++i)
        burst.push_back({i * 20, texts[static_cast<std::size_t>(i)].c_str()});
    const std::vector<std::uint32_t> first = ThinComments(Entries(burst), Limit(10, true));
    EXPECT_EQ(std::count(first.begin(), first.end(), 1u), 10);
    EXPECT_EQ(ThinComments(Entries(burst), Limit(10, true)), first);
    const std::vector<std::uint32_t> oldest = ThinComments(Entries(burst), Limit(10));
    // Oldest-first would keep indices 30 to 39, so equality here would mean the random flag had no
    // effect.
    EXPECT_NE(first, oldest);

    // Another second and a comment shown apart do not move this second's choice.
    std::vector<In> more = {{5000, "later"}, {100, "top", kTop}};
    // The two extra comments go in front, which moves each burst comment's file index by 2. The
    // choice therefore must not depend on the index, and the comparison below skips the first two
    // results.
    more.insert(more.end(), burst.begin(), burst.end());
    const std::vector<std::uint32_t> again = ThinComments(Entries(more), Limit(10, true));
    EXPECT_EQ(std::vector<std::uint32_t>(again.begin() + 2, again.end()), first);
}

TEST(ThinComments, MarkedTextEndsInTheCount) {
    EXPECT_EQ(RepeatMarkedText("www", 4), "www \u00D74");
    EXPECT_EQ(RepeatMarkedText("", 12), " \u00D712");
}

}  // namespace
