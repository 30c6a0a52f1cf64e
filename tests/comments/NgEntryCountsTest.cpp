// How many comments of a comment file each NG entry hides, counted on the file as read: users
// exact, words with and without folding, patterns, an entry that matches nothing, and a comment
// two entries match counted for both.

#include "comments/NgEntryCounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/TempFolder.h"

namespace {

const char kComments[] = R"(<?xml version="1.0" encoding="utf-8"?>
<packet>
<chat vpos="100" user_id="troll" mail="184">www buy now</chat>
<chat vpos="200" user_id="troll">ＷＷＷ</chat>
<chat vpos="300" user_id="fan">WWW</chat>
<chat vpos="400" user_id="fan">いいね</chat>
<chat vpos="500" user_id="trolls">buy buy</chat>
<chat vpos="600" user_id="other">ﾈﾀﾊﾞﾚ注意</chat>
</packet>
)";

const std::vector<NgEntry> kEntries = {
    {NgEntryKind::User, "troll"},    {NgEntryKind::Word, "www"},
    {NgEntryKind::Word, "ネタバレ"}, {NgEntryKind::Pattern, "^buy\\b"},
    {NgEntryKind::Pattern, "w{3}"},  {NgEntryKind::User, "nobody"},
    {NgEntryKind::Word, "absent"},   {NgEntryKind::Pattern, "(unclosed"},
};

struct CountCase {
    bool fold;
    std::vector<std::size_t> counts;  // for kEntries
};

TEST(NgEntryCounts, EachEntryCountsTheFilesCommentsItMatches) {
    TempFolder folder;
    const std::string file = folder.File("clip.xml");
    WriteTextFile(file, kComments);
    std::vector<NgCountedComment> comments;
    ASSERT_EQ(ReadCommentsForNgCounts(file, comments), CommentFileResult::Read);
    ASSERT_EQ(comments.size(), 6u);

    // Folded, "www" finds ＷＷＷ and WWW too, ネタバレ its half-width form, and the pattern w{3}
    // matches letters in either case; user ids stay exact ("trolls" is not "troll").
    const CountCase cases[] = {
        {false, {2, 1, 0, 1, 1, 0, 0, 0}},
        {true, {2, 3, 1, 1, 3, 0, 0, 0}},
    };
    for (const CountCase& c : cases) {
        NgWordList lists;
        lists.SetFoldsCaseAndWidth(c.fold);
        EXPECT_EQ(CountNgEntryHits(lists, kEntries, comments), c.counts) << "fold " << c.fold;
    }
}

TEST(NgEntryCounts, AFileThatCannotBeReadGivesNoComments) {
    TempFolder folder;
    std::vector<NgCountedComment> comments = {{"u", "t"}};
    EXPECT_EQ(ReadCommentsForNgCounts(folder.File("missing.xml"), comments),
              CommentFileResult::CannotOpen);
    EXPECT_TRUE(comments.empty());
    const std::string broken = folder.File("broken.xml");
    WriteTextFile(broken, "<packet><chat user_id=\"a\">x</chat>");
    EXPECT_EQ(ReadCommentsForNgCounts(broken, comments), CommentFileResult::Malformed);
    EXPECT_TRUE(comments.empty());
}

}  // namespace
