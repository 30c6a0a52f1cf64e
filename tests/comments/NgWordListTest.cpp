#include "comments/NgWordList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>

namespace {

using Strings = std::set<std::string>;

std::string Utf16Le(std::u16string_view text, bool withBom) {
    std::string bytes = withBom ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = testing::TempDir() + "ngword-" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct NgFileCase {
    const char* name;
    std::u16string content;
    Strings userIds;
    Strings words;
};

void PrintTo(const NgFileCase& c, std::ostream* os) {
    *os << c.name;
}

class NgWordFileTest : public testing::TestWithParam<std::tuple<NgFileCase, bool>> {};

TEST_P(NgWordFileTest, ReadsTheListsWithOrWithoutByteOrderMark) {
    const auto& [c, withBom] = GetParam();
    const std::string path =
        WriteFile(std::string(c.name) + (withBom ? "-bom" : ""), Utf16Le(c.content, withBom));
    NgWordList list;
    ASSERT_TRUE(list.Load(path));
    EXPECT_EQ(list.NgUserIds(), c.userIds);
    EXPECT_EQ(list.NgWords(), c.words);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NgWordFileTest,
    testing::Combine(
        testing::Values(
            NgFileCase{"crlf", u"0,abc\r\n1,spoiler\r\n", {"abc"}, {"spoiler"}},
            NgFileCase{"lf", u"0,abc\n1,spoiler\n", {"abc"}, {"spoiler"}},
            NgFileCase{"cr", u"0,abc\r1,spoiler\r", {"abc"}, {"spoiler"}},
            NgFileCase{"noFinalBreak", u"0,abc\r\n1,spoiler", {"abc"}, {"spoiler"}},
            NgFileCase{"emptyLines", u"\r\n\n\r0,abc\n\n\n1,spoiler\r\n\r\n", {"abc"}, {"spoiler"}},
            NgFileCase{"emptyWord", u"1,,x\n", {}, {""}},
            NgFileCase{"trailingCommaAddsNoField", u"0,\n", {}, {}},
            NgFileCase{"emptyUserId", u"0,,x\n", {""}, {}},
            NgFileCase{"emptySecondBeforeTrailingComma", u"1,,\n", {}, {""}},
            NgFileCase{"thirdFieldIgnored", u"1,a,b\n", {}, {"a"}},
            NgFileCase{"trailingCommaAfterWord", u"1,a,\n", {}, {"a"}},
            NgFileCase{"bothLists", u"0,both\n1,both\n", {"both"}, {"both"}},
            NgFileCase{"duplicatesOnce", u"1,a\n1,a\n0,u\n0,u\n", {"u"}, {"a"}},
            NgFileCase{"spacesKept", u"0, spaced \n1,\tx\n", {" spaced "}, {"\tx"}},
            NgFileCase{
                "firstFieldExactlyOneChar", u" 0,a\n01,b\n1 ,c\n2,d\n0\n1\n,\n,x\nabc\n", {}, {}},
            NgFileCase{"japaneseAndSurrogatePair",
                       u"1,ネタバレ\n0,ユーザー\n1,\U00020BB7",
                       {"ユーザー"},
                       {"ネタバレ", "\xF0\xA0\xAE\xB7"}},
            NgFileCase{"loneSurrogateBecomesReplacement",
                       std::u16string(u"1,a") + char16_t(0xD800) + u"b\n",
                       {},
                       {"a\xEF\xBF\xBD"
                        "b"}},
            NgFileCase{"badLinesDoNotStopGoodOnes",
                       u"junk\n0,abc\n,,,\n1,spoiler\n9,x",
                       {"abc"},
                       {"spoiler"}}),
        testing::Bool()));

TEST(NgWordList, QueriesAreExactForUsersAndCaseSensitiveSubstringsForWords) {
    NgWordList list;
    list.LoadFromBytes(Utf16Le(u"0,abc\r\n1,spoiler\r\n", true));
    EXPECT_TRUE(list.IsNgUser("abc"));
    EXPECT_FALSE(list.IsNgUser("abcd"));
    EXPECT_FALSE(list.IsNgUser("ab"));
    EXPECT_FALSE(list.IsNgUser(""));
    EXPECT_TRUE(list.HasNgWord("spoiler"));
    EXPECT_TRUE(list.HasNgWord("this is a spoilerrr!"));
    EXPECT_FALSE(list.HasNgWord("Spoiler"));
    EXPECT_FALSE(list.HasNgWord("abc"));
}

TEST(NgWordList, EmptyWordMatchesEveryTextAndEmptyUserIdMatchesAMissingId) {
    NgWordList list;
    list.LoadFromBytes(Utf16Le(u"1,,x\n0,,x\n", false));
    EXPECT_TRUE(list.HasNgWord(""));
    EXPECT_TRUE(list.HasNgWord("anything"));
    EXPECT_TRUE(list.IsNgUser(""));
    EXPECT_FALSE(list.IsNgUser("someone"));
}

TEST(NgWordList, MissingFileLeavesTheListsAsTheyWere) {
    NgWordList list;
    list.LoadFromBytes(Utf16Le(u"0,kept\n1,kept\n", false));
    EXPECT_FALSE(list.Load(testing::TempDir() + "no-such-folder/NGword.ini"));
    EXPECT_EQ(list.NgUserIds(), Strings{"kept"});
    EXPECT_EQ(list.NgWords(), Strings{"kept"});
}

struct BadBytesCase {
    const char* name;
    std::string bytes;
    Strings userIds;
    Strings words;
};

void PrintTo(const BadBytesCase& c, std::ostream* os) {
    *os << c.name;
}

class NgWordBadFileTest : public testing::TestWithParam<BadBytesCase> {};

TEST_P(NgWordBadFileTest, ReadsWithoutCrashingAndIgnoresWhatIsNotALine) {
    const BadBytesCase& c = GetParam();
    const std::string path = WriteFile(c.name, c.bytes);
    NgWordList list;
    EXPECT_TRUE(list.Load(path));
    EXPECT_EQ(list.NgUserIds(), c.userIds);
    EXPECT_EQ(list.NgWords(), c.words);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, NgWordBadFileTest,
    testing::Values(BadBytesCase{"empty", "", {}, {}}, BadBytesCase{"onlyBom", "\xFF\xFE", {}, {}},
                    BadBytesCase{"oneByte", "0", {}, {}},
                    // The odd last byte cannot form a character and is dropped.
                    BadBytesCase{
                        "oddByteCount", Utf16Le(u"0,abc\n1,xyz", true) + "Z", {"abc"}, {"xyz"}},
                    // UTF-8 read as UTF-16LE has no comma or line-break code unit (those need a
                    // zero byte), so the whole file is one line of one field.
                    BadBytesCase{"utf8ByMistake", "0,abc\r\n1,spoiler\r\n", {}, {}},
                    BadBytesCase{"utf8WithBom",
                                 "\xEF\xBB\xBF"
                                 "0,abc\r\n1,spoiler\r\n",
                                 {},
                                 {}},
                    BadBytesCase{"nulUnits",
                                 Utf16Le(std::u16string(u"1,a\0b\n", 6), false),
                                 {},
                                 {std::string("a\0b", 3)}}));

TEST(NgWordList, TenMegabytesOfGarbageAreIgnoredAndTheRealLinesStillCount) {
    // Random code units, surrogates, NULs and line breaks included, but no comma, so no
    // garbage line has a second field; a few real lines sit between and after the garbage.
    std::mt19937 random(20240601);
    std::u16string text;
    const std::size_t units = 5 * 1024 * 1024;
    text.reserve(units + 64);
    for (std::size_t i = 0; i < units; ++i) {
        auto unit = static_cast<char16_t>(random() & 0xFFFF);
        if (unit == u',') unit = u'.';
        text += unit;
        if (i == units / 2) text += u"\n0,middle-user\n";
    }
    text += u"\r\n1,last-word\r\n0,last-user";
    const std::string path = WriteFile("garbage", Utf16Le(text, true));

    NgWordList list;
    ASSERT_TRUE(list.Load(path));
    EXPECT_EQ(list.NgUserIds(), (Strings{"middle-user", "last-user"}));
    EXPECT_EQ(list.NgWords(), Strings{"last-word"});
    std::remove(path.c_str());
}

}  // namespace
