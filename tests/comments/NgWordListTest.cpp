/*
 * Checks how NgWordList reads a list file and answers queries about it. Texts are written as
 * UTF-16 units, turned into bytes in one of four encodings, and then either saved by WriteFile and
 * read with Load or handed straight to LoadFromBytes. A line is a one-character kind, a comma and
 * a value: 0 fills the user ids and 1 the words. Well-formed and odd lines run in every encoding,
 * while broken bytes have a table of their own with fixed bytes. The last test buries a few real
 * lines in megabytes of random units.
 */
#include "comments/NgWordList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>

namespace {

using Strings = std::set<std::string>;

// Copies units as they are, lone surrogates and NULs included, so the tables of broken input can
// use it too.
std::string Utf16Le(std::u16string_view text, bool withBom) {
    std::string bytes = withBom ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// UTF-8 as a Linux editor saves it; the tables' texts hold no lone surrogate.
std::string Utf8(std::u16string_view text, bool withBom) {
    std::string bytes = withBom ? std::string("\xEF\xBB\xBF") : std::string();
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t point = text[i];
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < text.size()) {
            // U+20BB7 is stored as D842 DFB7: 0x10000 + (0x42 << 10) + 0x3B7 = 0x20BB7. The ++i
            // steps over the low half so that the loop does not encode it a second time.
            point = 0x10000 + ((point - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (point < 0x80) {
            bytes += static_cast<char>(point);
        } else if (point < 0x800) {
            bytes += static_cast<char>(0xC0 | (point >> 6));
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            bytes += static_cast<char>(0xE0 | (point >> 12));
            bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            // For U+20BB7 the four bytes are F0 A0 AE B7, which is what the surrogate pair case in
            // the table expects.
            bytes += static_cast<char>(0xF0 | (point >> 18));
            bytes += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return bytes;
}

enum class Saved { Utf16LeBom, Utf16Le, Utf8Bom, Utf8 };

// Becomes part of the temporary file's name, so the four encodings of one case do not write to the
// same file.
const char* SavedName(Saved saved) {
    switch (saved) {
        case Saved::Utf16LeBom:
            return "utf16le-bom";
        case Saved::Utf16Le:
            return "utf16le";
        case Saved::Utf8Bom:
            return "utf8-bom";
        case Saved::Utf8:
            return "utf8";
    }
    return "";
}

std::string Encode(std::u16string_view text, Saved saved) {
    switch (saved) {
        case Saved::Utf16LeBom:
            return Utf16Le(text, true);
        case Saved::Utf16Le:
            return Utf16Le(text, false);
        case Saved::Utf8Bom:
            return Utf8(text, true);
        case Saved::Utf8:
            return Utf8(text, false);
    }
    return {};
}

// The stream is a temporary that is closed at the end of its statement, so the bytes are in the
// file before a test loads it. All files share one folder: each name must be unique, and the
// caller removes the file.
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

// GoogleTest finds this by argument type and prints the case's name where it would otherwise dump
// the struct.
void PrintTo(const NgFileCase& c, std::ostream* os) {
    *os << c.name;
}

class NgWordFileTest : public testing::TestWithParam<std::tuple<NgFileCase, Saved>> {};

// Combine runs each of the 17 texts in all 4 encodings, 68 tests. Every text has ASCII characters,
// so its UTF-16 form holds zero bytes and can be recognised without a byte-order mark.
TEST_P(NgWordFileTest, ReadsTheListsAsUtf16LeOrUtf8WithOrWithoutByteOrderMark) {
    const auto& [c, saved] = GetParam();
    const std::string path =
        WriteFile(std::string(c.name) + "-" + SavedName(saved), Encode(c.content, saved));
    NgWordList list;
    ASSERT_TRUE(list.Load(path));
    EXPECT_EQ(list.NgUserIds(), c.userIds);
    EXPECT_EQ(list.NgWords(), c.words);
    std::remove(path.c_str());
}

// A comma at the very end of a line opens no further field: "0," has one field and is ignored,
// while "1,," has an empty second field and adds the empty word. Spaces are not trimmed, so " 0,a"
// and "1 ,c" have a two-character first field and are dropped, yet "0, spaced " keeps both its
// spaces. "2,d" has the right shape but an unknown kind.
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
            NgFileCase{"badLinesDoNotStopGoodOnes",
                       u"junk\n0,abc\n,,,\n1,spoiler\n9,x",
                       {"abc"},
                       {"spoiler"}}),
        testing::Values(Saved::Utf16LeBom, Saved::Utf16Le, Saved::Utf8Bom, Saved::Utf8)));

TEST(NgWordList, QueriesAreExactForUsersAndCaseSensitiveSubstringsForWords) {
    NgWordList list;
    list.LoadFromBytes(Utf16Le(u"0,abc\r\n1,spoiler\r\n", true));
    EXPECT_TRUE(list.IsNgUser("abc"));
    EXPECT_FALSE(list.IsNgUser("abcd"));
    EXPECT_FALSE(list.IsNgUser("ab"));
    // The empty id is unknown here because no line added it; the next test loads one that does.
    EXPECT_FALSE(list.IsNgUser(""));
    EXPECT_TRUE(list.HasNgWord("spoiler"));
    EXPECT_TRUE(list.HasNgWord("this is a spoilerrr!"));
    EXPECT_FALSE(list.HasNgWord("Spoiler"));
    EXPECT_FALSE(list.HasNgWord("abc"));
}

// The empty word is a substring of every text, the empty one included, so a single "1,," line
// makes HasNgWord true for everything. User ids are compared whole, so an empty one matches only
// an empty id.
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
    // Fills the lists first, since on an empty object a failed Load that cleared them would look
    // the same as one that left them alone.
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

// Load must return true even for an empty or garbled file: false means that the file could not be
// read, not that it held no entries.
TEST_P(NgWordBadFileTest, ReadsWithoutCrashingAndIgnoresWhatIsNotALine) {
    const BadBytesCase& c = GetParam();
    const std::string path = WriteFile(c.name, c.bytes);
    NgWordList list;
    EXPECT_TRUE(list.Load(path));
    EXPECT_EQ(list.NgUserIds(), c.userIds);
    EXPECT_EQ(list.NgWords(), c.words);
    std::remove(path.c_str());
}

// In the malformed UTF-8 lines the z after the bad bytes shows that reading goes on behind them,
// and the cut sequence in the last line must not swallow the line break. Literals are split before
// "b" because it is a hex digit and would join the escape in front of it. In nulUnits the length 6
// keeps the text from ending at its NUL, which must survive inside the word.
INSTANTIATE_TEST_SUITE_P(
    Bytes, NgWordBadFileTest,
    testing::Values(BadBytesCase{"empty", "", {}, {}}, BadBytesCase{"onlyBom", "\xFF\xFE", {}, {}},
                    BadBytesCase{"oneByte", "0", {}, {}},
                    // The odd last byte cannot form a character and is dropped.
                    BadBytesCase{
                        "oddByteCount", Utf16Le(u"0,abc\n1,xyz", true) + "Z", {"abc"}, {"xyz"}},
                    // A lone surrogate has no UTF-8 form.
                    BadBytesCase{"utf16LoneSurrogate",
                                 Utf16Le(std::u16string(u"1,a") + char16_t(0xD800) + u"b\n", true),
                                 {},
                                 {"a\xEF\xBF\xBD"
                                  "b"}},
                    // Without a byte-order mark a UTF-16LE file is known by its zero bytes; a
                    // file of only non-Latin characters and no line break has none and reads as
                    // UTF-8, which drops it as one bad line.
                    BadBytesCase{"utf16WithoutZeroByte", Utf16Le(u"\u3042\u3044", false), {}, {}},
                    // A byte outside a well-formed UTF-8 sequence becomes U+FFFD, one each:
                    // stray continuation, overlong "/", encoded surrogate, past U+10FFFF, a
                    // five-byte lead, and a sequence cut short by the line end.
                    BadBytesCase{"utf8Malformed",
                                 "1,a\x80z\n1,b\xC0\xAFz\n1,c\xED\xA0\x80z\n"
                                 "1,d\xF4\x90\x80\x80z\n1,e\xF8z\n1,f\xE3\x81\n",
                                 {},
                                 {"a\uFFFDz", "b\uFFFD\uFFFDz", "c\uFFFD\uFFFD\uFFFDz",
                                  "d\uFFFD\uFFFD\uFFFD\uFFFDz", "e\uFFFDz", "f\uFFFD\uFFFD"}},
                    BadBytesCase{"nulUnits",
                                 Utf16Le(std::u16string(u"1,a\0b\n", 6), false),
                                 {},
                                 {std::string("a\0b", 3)}}));

TEST(NgWordList, TenMegabytesOfGarbageAreIgnoredAndTheRealLinesStillCount) {
    // Random code units, surrogates, NULs and line breaks included, but no comma, so no
    // garbage line has a second field; a few real lines sit between and after the garbage.
    std::mt19937 random(20240601);
    std::u16string text;
    // 5 Mi units of 2 bytes make 10 MiB. The 64 extra units reserved are enough for the real
    // lines, which take 41.
    const std::size_t units = 5 * 1024 * 1024;
    text.reserve(units + 64);
    for (std::size_t i = 0; i < units; ++i) {
        auto unit = static_cast<char16_t>(random() & 0xFFFF);
        if (unit == u',') unit = u'.';
        text += unit;
        // The breaks on both sides keep the garbage from joining on to the line; with even one
        // unit in front of the 0, the first field would be too long and the entry lost.
        if (i == units / 2) text += u"\n0,middle-user\n";
    }
    // The last line has no break after it, so the end of the file must end it.
    text += u"\r\n1,last-word\r\n0,last-user";
    const std::string path = WriteFile("garbage", Utf16Le(text, true));

    NgWordList list;
    ASSERT_TRUE(list.Load(path));
    EXPECT_EQ(list.NgUserIds(), (Strings{"middle-user", "last-user"}));
    EXPECT_EQ(list.NgWords(), Strings{"last-word"});
    std::remove(path.c_str());
}

}  // namespace
