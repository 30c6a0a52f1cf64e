/*
 * Checks a list that holds comments in order of start time, with the start compared as an unsigned
 * key and equal starts kept in the order they arrived. Each test fills a list through Insert or
 * Adopt, then walks it from begin to end and looks at entry.second, the stored comment. The later
 * tests are about storage: the reference Insert returns has to survive later insertions, and the
 * texts have to outlive the strings they came from.
 */
#include "comments/CommentList.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

// A literal passed as text becomes a temporary string that lives to the end of the full statement,
// so calling Make inside the Insert call keeps the characters alive while the list takes them.
Comment Make(std::int32_t startMs, const std::string& text) {
    Comment comment;
    comment.startMs = startMs;
    comment.text = text;
    return comment;
}

std::vector<std::string> TextsInOrder(const CommentList& list) {
    std::vector<std::string> texts;
    for (const auto& entry : list) texts.emplace_back(entry.second.text);
    return texts;
}

// As 32-bit keys, INT_MIN becomes 2147483648, one above INT_MAX, and -10 becomes 4294967286, hence
// their places at the end.
TEST(CommentList, OrdersByStartTakenAsUnsignedAndKeepsInsertionOrderForEqualStarts) {
    CommentList list;
    list.Insert(Make(3000, "3000 first"));
    list.Insert(Make(-10, "-10"));
    list.Insert(Make(0, "0"));
    list.Insert(Make(3000, "3000 second"));
    list.Insert(Make(INT_MIN, "INT_MIN"));
    list.Insert(Make(1500, "1500"));
    list.Insert(Make(INT_MAX, "INT_MAX"));
    list.Insert(Make(3000, "3000 third"));

    // Negative starts count as large unsigned keys and come after every non-negative one.
    const std::vector<std::string> expected = {"0",          "1500",    "3000 first", "3000 second",
                                               "3000 third", "INT_MAX", "INT_MIN",    "-10"};
    EXPECT_EQ(TextsInOrder(list), expected);
}

TEST(CommentList, ManyEqualStartsInterleavedWithOthersStayInFileOrder) {
    CommentList list;
    for (int i = 0; i < 200; ++i) {
        list.Insert(Make(500, "same " + std::to_string(i)));
        // These starts climb in steps of 7 and wrap at i = 143 (1001 gives 1). They pass from 497
        // to 504, so they land on both sides of the run at 500 and never join it.
        list.Insert(Make(i * 7 % 1000, "other"));
    }
    int expectedNext = 0;
    for (const auto& entry : list) {
        if (entry.second.text.rfind("same ", 0) == 0) {
            EXPECT_EQ(entry.second.text, "same " + std::to_string(expectedNext));
            ++expectedNext;
        }
    }
    // Without this total, a list that lost the last comments of the run would still pass the loop.
    EXPECT_EQ(expectedNext, 200);
}

TEST(CommentList, StoredCommentsKeepTheirAddressWhileOthersAreInsertedAndClearEmpties) {
    CommentList list;
    Comment& first = list.Insert(Make(100, "first"));
    for (int i = 0; i < 10000; ++i) list.Insert(Make(i, "filler"));
    EXPECT_EQ(first.text, "first");
    // Written through the old reference and read back by iteration, so a stale copy that merely
    // still reads "first" would not pass.
    first.row = 42;
    bool seen = false;
    for (const auto& entry : list) {
        if (entry.second.text == "first") seen = entry.second.row == 42;
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(list.Size(), 10001u);

    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.begin(), list.end());
}

TEST(CommentList, KeepsItsOwnCopiesOfTheStringsOfEveryComment) {
    CommentList list;
    // Short and long texts, enough of them to fill several arena blocks.
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i) {
        std::string text = "text " + std::to_string(i);
        if (i % 5000 == 0) text.append(std::size_t{300} << 10, 'x');
        std::string user = "user" + std::to_string(i % 7);
        Comment comment;
        comment.startMs = i;
        comment.text = text;
        comment.userId = user;
        comment.mail = "184 big";
        list.Insert(comment);
        expected.push_back(text);
        // The caller's strings are gone before the list is read.
        text.assign(text.size(), '?');
        // Overwriting at the same length leaves question marks where the characters were, which a
        // list still pointing at the caller's buffers would show.
        user.assign(user.size(), '?');
    }
    std::size_t i = 0;
    for (const auto& entry : list) {
        ASSERT_EQ(entry.second.text, expected[i]) << i;
        EXPECT_EQ(entry.second.userId, "user" + std::to_string(i % 7));
        EXPECT_EQ(entry.second.mail, "184 big");
        ++i;
    }
    EXPECT_EQ(i, expected.size());
}

TEST(CommentList, AdoptedEntriesGoAfterTheCommentsHeldWithTheSameStart) {
    CommentList list;
    list.Insert(Make(100, "held 100"));
    list.Insert(Make(300, "held 300"));
    CommentTextArena texts;
    std::vector<CommentListEntry> entries;
    for (const auto& [start, text] : std::vector<std::pair<int, std::string>>{
             {50, "new 50"}, {100, "new 100"}, {300, "new 300 a"}, {300, "new 300 b"}}) {
        Comment comment = Make(start, "");
        comment.text = texts.Keep(text);
        entries.push_back({CommentList::KeyOf(start), comment});
    }
    // The arena goes in together with the entries, since their texts came from its Keep.
    list.Adopt(std::move(entries), std::move(texts));
    const std::vector<std::string> expected = {"new 50",   "held 100",  "new 100",
                                               "held 300", "new 300 a", "new 300 b"};
    EXPECT_EQ(TextsInOrder(list), expected);
    EXPECT_EQ(list.Size(), 6u);
}

}  // namespace
