// What the NG lists drop, as the comment reader's filter decides it: words compared exactly or
// folded (case and full/half width), patterns in ECMAScript syntax, and a pattern too costly to
// run left out of the load in bounded time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comments/CommentFileNgFilter.h"
#include "comments/NgPatternSet.h"
#include "comments/NgTextFold.h"
#include "comments/NgWordList.h"

namespace {

struct FoldCase {
    const char* text;
    const char* folded;
};

class FoldNgTextTest : public testing::TestWithParam<FoldCase> {};

TEST_P(FoldNgTextTest, FoldsWidthAndCase) {
    EXPECT_EQ(FoldNgText(GetParam().text), GetParam().folded);
}

// Folding can change the number of characters in either direction. Half-width ﾊﾞ is two
// characters, a base and a voicing mark, that become the single バ, so five characters turn into
// four, while ß becomes ss. Offsets in folded text therefore cannot be used in the original.
INSTANTIATE_TEST_SUITE_P(Table, FoldNgTextTest,
                         testing::Values(FoldCase{"ｗｗｗ", "www"}, FoldCase{"ＡＢＣ", "abc"},
                                         FoldCase{"MiXeD 123", "mixed 123"},
                                         FoldCase{"ﾈﾀﾊﾞﾚ", "ネタバレ"},  // half-width kana
                                         FoldCase{"ネタバレ", "ネタバレ"},
                                         FoldCase{"Ｓｐｏｉｌｅｒ！", "spoiler!"},
                                         FoldCase{"STRASSE Straße", "strasse strasse"},
                                         FoldCase{"", ""}));

// The name also becomes the generated test's name, so it has to be unique and made of letters and
// digits. The fold flag applies to words and patterns alike.
struct MatchCase {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::string> patterns;
    bool fold;
    const char* text;
    bool dropped;
};

std::ostream& operator<<(std::ostream& out, const MatchCase& c) {
    return out << c.name;
}

class NgMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(NgMatchTest, DropsExactlyTheMatchingTexts) {
    const MatchCase& c = GetParam();
    NgWordList lists;
    for (const std::string& word : c.words) lists.AddWord(word);
    for (const std::string& pattern : c.patterns) lists.AddPattern(pattern);
    // Set after the words and patterns were added, so it must also take effect on entries already
    // in the list: the full-width word ｗｗｗ has to find "lolwww".
    lists.SetFoldsCaseAndWidth(c.fold);
    std::vector<std::string> reports;
    // The callback holds a reference to reports, which is declared first and so outlives the
    // filter.
    CommentFileNgFilter filter(lists, [&](const std::string& line) { reports.push_back(line); });
    // No user is ever added to this list, so the id "someone" cannot cause a drop and the text
    // alone decides.
    EXPECT_EQ(filter.Drops("someone", c.text), c.dropped);
    // The list's own word search gives the same answer where no pattern is involved.
    if (c.patterns.empty()) {
        EXPECT_EQ(lists.HasNgWord(c.text), c.dropped);
    }
    // A pattern that was left out would also match nothing, and the cases expecting false would
    // then pass for the wrong reason. An empty report list rules that out.
    EXPECT_EQ(reports, std::vector<std::string>{});
}

// Some cases pin down ECMAScript rules that other regex dialects do not share. In "(a)?\1b"
// against "xb" the group takes no part, so \1 matches the empty string and b matches. In "end$"
// the dollar does not match before a final newline. The cases with several patterns guard the
// joining: each pattern must act as it would alone, so \1 must still mean its own group ("baab"
// contains aa, "ab" does not) and ^abc must not match inside "dabc". An empty word is contained in
// any text, so it drops everything.
INSTANTIATE_TEST_SUITE_P(
    Table, NgMatchTest,
    testing::Values(
        // Words, exact (the default, as older versions matched).
        MatchCase{"ExactWordInside", {"spoiler"}, {}, false, "no spoiler please", true},
        MatchCase{"ExactIsCaseSensitive", {"spoiler"}, {}, false, "SPOILER", false},
        MatchCase{"ExactIsWidthSensitive", {"www"}, {}, false, "ｗｗｗ", false},
        MatchCase{"ExactKanaWidth", {"ネタバレ"}, {}, false, "ﾈﾀﾊﾞﾚ", false},
        // Words, folded.
        MatchCase{"FoldedFullWidthText", {"www"}, {}, true, "草ｗｗｗ", true},
        MatchCase{"FoldedFullWidthWord", {"ｗｗｗ"}, {}, true, "lolwww", true},
        MatchCase{"FoldedCase", {"Spoiler"}, {}, true, "SPOILER ahead", true},
        MatchCase{"FoldedFullWidthUpper", {"abc"}, {}, true, "ＡＢＣ", true},
        MatchCase{"FoldedHalfWidthKana", {"ネタバレ"}, {}, true, "ﾈﾀﾊﾞﾚ注意", true},
        MatchCase{"FoldedStillNeedsTheWord", {"www"}, {}, true, "ｗｗ", false},
        MatchCase{"FoldedEmptyWordMatchesAll", {""}, {}, true, "anything", true},
        // Patterns, exact.
        MatchCase{"PatternAnchored", {}, {"^w+$"}, false, "wwww", true},
        MatchCase{"PatternAnchoredMisses", {}, {"^w+$"}, false, "awww", false},
        MatchCase{"PatternIsCaseSensitive", {}, {"W{3}"}, false, "www", false},
        MatchCase{"PatternUnicodeEscape", {}, {"\\u30CD\\u30BF"}, false, "ネタバレ", true},
        MatchCase{"PatternDollarOnlyAtTheEnd", {}, {"end$"}, false, "the end\n", false},
        MatchCase{"PatternUnsetBackReference", {}, {"(a)?\\1b"}, false, "xb", true},
        MatchCase{"PatternWithComma", {}, {"a,b"}, false, "xa,by", true},
        MatchCase{"PatternAlternation", {}, {"荒らし|宣伝"}, false, "宣伝です", true},
        // Patterns, folded: they see the folded text, letters in either case.
        MatchCase{"FoldedPatternFullWidth", {}, {"W{3}"}, true, "ｗｗｗ", true},
        MatchCase{"FoldedPatternKana", {}, {"^ネタ"}, true, "ﾈﾀﾊﾞﾚ", true},
        MatchCase{"LiteralPatternOfAText",
                  {},
                  {LiteralNgPattern("a.b, (c)?\n*")},
                  false,
                  "say a.b, (c)?\n* now",
                  true},
        MatchCase{"LiteralPatternIsLiteral", {}, {LiteralNgPattern("a.b")}, false, "axb", false},
        // Several patterns (joined into one alternation where they can be).
        MatchCase{"JoinedAnchorsKeepTheirMeaning", {}, {"^abc", "xyz$", "q|r"}, false, "dabc", false},
        MatchCase{"JoinedSecondMatches", {}, {"^abc", "xyz$", "q|r"}, false, "axyz", true},
        MatchCase{"JoinedAlternationInside", {}, {"^abc", "xyz$", "q|r"}, false, "r", true},
        MatchCase{"BackReferenceBesideOthers", {}, {"(a)\\1", "x+y", "(b)c"}, false, "baab", true},
        MatchCase{"BackReferenceStillNeedsTheRepeat", {}, {"(a)\\1", "x+y", "(b)c"}, false, "ab",
                  false},
        MatchCase{"InlineSettingBesideOthers", {}, {"(?i)abc", "x+y"}, false, "ABC", true},
        // Words and patterns together.
        MatchCase{"WordOrPattern", {"nope"}, {"^\\d+$"}, false, "12345", true},
        MatchCase{"NeitherWordNorPattern", {"nope"}, {"^\\d+$"}, false, "123a", false}),
    [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// The fold setting covers comment texts only; an id that differs in one capital letter belongs to
// another user.
TEST(NgMatch, UsersStayExactWhenWordsFold) {
    NgWordList lists;
    lists.AddUser("Spammer");
    lists.SetFoldsCaseAndWidth(true);
    CommentFileNgFilter filter(lists);
    EXPECT_TRUE(filter.Drops("Spammer", "hi"));
    EXPECT_FALSE(filter.Drops("spammer", "hi"));
}

// One bad pattern must not cost the user the others: "ok" goes on matching. The failed one is not
// searched for as plain text either, so a comment that spells it out exactly is not matched.
TEST(NgPatternSet, APatternThatDoesNotCompileIsLeftOutAndReported) {
    std::vector<std::string> reports;
    NgPatternSet set({"(unclosed", "ok"}, false,
                     [&](const std::string& line) { reports.push_back(line); });
    EXPECT_EQ(set.InUse(), 1u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("(unclosed"), std::string::npos) << reports[0];
    EXPECT_TRUE(set.Matches("is ok"));
    EXPECT_FALSE(set.Matches("(unclosed"));
}

// Nested quantifiers against a run of a's that fails at its end try 2^n ways; without the step
// bound this test would not finish.
TEST(NgPatternSet, APathologicalPatternIsStoppedAndLeftOutForTheRestOfTheLoad) {
    std::vector<std::string> reports;
    NgPatternSet set({"(a+)+$", "fine"}, false,
                     [&](const std::string& line) { reports.push_back(line); });
    // The exclamation mark after the 64 letters keeps the dollar from ever matching, which forces
    // the matcher to try the other ways of splitting the run.
    const std::string attack = std::string(64, 'a') + "!";
    EXPECT_FALSE(set.Matches(attack));
    // The count drops as a result of the Matches call above: a pattern that compiles is only found
    // too costly when it meets a text.
    EXPECT_EQ(set.InUse(), 1u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("(a+)+$"), std::string::npos) << reports[0];
    // Said once: the pattern is not tried again, even on a text it would match.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(set.Matches(attack));
    // On its own (a+)+$ matches "aaa" at once, so false here shows that the pattern is really out
    // of use and not just failing.
    EXPECT_FALSE(set.Matches("aaa"));
    EXPECT_EQ(reports.size(), 1u);
    // The other pattern goes on working.
    EXPECT_TRUE(set.Matches("all fine"));
    // Indices refer to the list given to the constructor. "fine" is still 1 after pattern 0 was
    // left out, so callers can map results back to their own entries.
    EXPECT_EQ(set.MatchingPatterns("fine"), std::vector<std::size_t>{1});
}

// The same rule seen through the filter: a stopped pattern counts as no match, so the comment is
// kept, and a thousand further comments add no second report.
TEST(NgPatternSet, TheFilterDropsNothingByAPatternLeftOut) {
    NgWordList lists;
    lists.AddPattern("(a+)+$");
    int reports = 0;
    CommentFileNgFilter filter(lists, [&](const std::string&) { ++reports; });
    const std::string attack = std::string(64, 'a') + "!";
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(filter.Drops("u", attack));
    // A text the pattern would match if it were still in use.
    EXPECT_FALSE(filter.Drops("u", "aaaa"));
    EXPECT_EQ(reports, 1);
}

// The pattern matches any single character, so only the encoding can make the second text fail:
// the bytes FF and FE never occur in valid UTF-8.
TEST(NgPatternSet, TextThatIsNotUtf8MatchesNothing) {
    NgPatternSet set({"."}, false);
    EXPECT_TRUE(set.Matches("x"));
    EXPECT_FALSE(set.Matches("\xFF\xFE"));
}

}  // namespace
