// The NG filter of the comment reader: the same answers as the NG word list's own search, from
// one pass over each text.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "comments/CommentFileNgFilter.h"
#include "comments/NgWordList.h"

namespace {

// Checks that CommentFileNgFilter gives the same answers as the NgWordList it is built from. Words
// start as UTF-16, which ListOf writes as the bytes of a list file and loads, while the searched
// texts are turned into UTF-8 by Utf8. Fixed cases test overlaps and character borders, and random
// ones compare both searches on short and long lists. The last test covers user ids.
void AppendUtf8(std::string& out, char16_t unit) {
    // あ (U+3042) takes the last branch and becomes E3 81 82. Units are encoded one by one, so the
    // texts must keep to characters without surrogate pairs.
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) AppendUtf8(out, unit);
    return out;
}

// An NG list holding the given words (and user ids), through the file format it reads.
NgWordList ListOf(const std::vector<std::u16string>& words,
                  const std::vector<std::u16string>& users = {}) {
    // "1,," is how the file holds an empty word; "1," alone holds nothing.
    std::u16string file;
    // A line is the kind, a comma and the value: the word "bad" becomes "1,bad" and the user
    // "user1" becomes "0,user1".
    auto addLine = [&file](char16_t kind, const std::u16string& value) {
        file.push_back(kind);
        file.push_back(u',');
        file.append(value.empty() ? std::u16string(u",") : value);
        file.append(u"\r\n");
    };
    for (const auto& word : words) addLine(u'1', word);
    for (const auto& user : users) addLine(u'0', user);
    std::string bytes;
    // The low byte goes first, as in UTF-16LE, and no byte order mark is written: 草 (U+8349)
    // becomes 49 83.
    for (char16_t unit : file) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    NgWordList list;
    list.LoadFromBytes(bytes);
    return list;
}

struct WordCase {
    const char* name;
    std::vector<std::u16string> words;
    std::u16string text;
    bool found;
};

void PrintTo(const WordCase& c, std::ostream* out) {
    *out << c.name;
}

class NgFilterWordTest : public testing::TestWithParam<WordCase> {};

TEST_P(NgFilterWordTest, FindsAWordAnywhereInTheText) {
    const WordCase& c = GetParam();
    const NgWordList list = ListOf(c.words);
    const CommentFileNgFilter filter(list);
    const std::string text = Utf8(c.text);
    EXPECT_EQ(filter.HasNgWord(text), c.found);
    EXPECT_EQ(list.HasNgWord(text), c.found);  // the case itself is right
}

// Several cases need the search to fall back without losing what it has matched. In "xabce" the
// word "abcd" fails at the e, yet "bc" has already passed; in "aaab" the third a must still count
// as the second of "aab". U+00E3 is C3 A3 in UTF-8, so it must not match the lead byte E3 of あ.
INSTANTIATE_TEST_SUITE_P(
    Cases, NgFilterWordTest,
    testing::Values(WordCase{"NoWords", {}, u"anything", false},
                    WordCase{"EmptyWordMatchesEverything", {u""}, u"", true},
                    WordCase{"Whole", {u"spoiler"}, u"spoiler", true},
                    WordCase{"AtTheEnd", {u"spoiler"}, u"no spoiler", true},
                    WordCase{"CaseSensitive", {u"spoiler"}, u"Spoiler", false},
                    WordCase{"LongerThanText", {u"spoilers"}, u"spoiler", false},
                    WordCase{"OverlappingWords", {u"he", u"she", u"hers"}, u"ushers", true},
                    WordCase{"SuffixOfAPartialMatch", {u"abcd", u"bc"}, u"xabce", true},
                    WordCase{"PartialMatchOnly", {u"abcd", u"bcf"}, u"xabce", false},
                    WordCase{"RestartAfterRepeatedPrefix", {u"aab"}, u"aaab", true},
                    WordCase{"Japanese", {u"ネタバレ"}, u"これはネタバレです", true},
                    WordCase{"JapaneseSharingLeadBytes", {u"ネタバレ"}, u"ネタバでレ", false},
                    WordCase{"OneCharacter", {u"草"}, u"大草原", true},
                    WordCase{"ByteInsideACharacterIsNotAMatch", {u"\u00e3"}, u"あ", false}),
    [](const testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });

// Random words and texts over a small alphabet, so that words overlap and share prefixes a lot.
void ExpectSameAnswersAsTheList(int wordCount, int minWordLength, int maxWordLength,
                                bool wordByWord, std::uint32_t seed) {
    // ア and あ both start with the byte E3, so words share prefixes inside characters too.
    const std::u16string alphabet = u"abcアあ";
    // The fixed seed gives the same words and texts on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    auto randomText = [&](int minLength, int maxLength) {
        std::u16string text;
        // Both ends are included: for 2 and 6 the remainder is 0 to 4, giving lengths of 2 to 6.
        const int length = minLength + static_cast<int>(random() % (maxLength - minLength + 1));
        for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        return text;
    };
    std::vector<std::u16string> words;
    for (int i = 0; i < wordCount; ++i) {
        words.push_back(randomText(minWordLength, maxWordLength));
    }
    const NgWordList list = ListOf(words);
    const CommentFileNgFilter filter(list);
    std::size_t wordBytes = 0;
    for (const std::string& word : list.NgWords()) wordBytes += word.size();
    // The automaton takes lists of under 4 kB of words; longer ones are searched word by word.
    EXPECT_EQ(wordBytes >= 4096, wordByWord) << wordBytes << " bytes of words";
    int found = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = Utf8(randomText(0, 30));
        const bool expected = list.HasNgWord(text);
        ASSERT_EQ(filter.HasNgWord(text), expected) << "text " << text;
        found += expected;
    }
    // Both answers occur, or the comparison would prove little.
    EXPECT_GT(found, 1000);
    EXPECT_LT(found, 19000);
}

TEST(CommentFileNgFilter, AgreesWithTheListOnRandomShortWords) {
    // Twelve words of at most six characters of three bytes are at most 216 bytes, far below the
    // 4096 limit.
    ExpectSameAnswersAsTheList(12, 2, 6, false, 1);
}

TEST(CommentFileNgFilter, AgreesWithTheListOnALongListSearchedWordByWord) {
    // With 6.5 characters a word and 1.8 bytes a character on average, 500 words come to about
    // 5,850 bytes. A shorter list could drop under 4096 and no longer test the search word by
    // word.
    ExpectSameAnswersAsTheList(500, 4, 9, true, 2);
}

TEST(CommentFileNgFilter, DropsNgUsersWhateverTheText) {
    const NgWordList list = ListOf({u"bad"}, {u"user1", u""});
    CommentFileNgFilter filter(list);
    EXPECT_TRUE(filter.Drops("user1", "fine"));
    // The empty id in the list matches only an empty user id, unlike an empty word, which matches
    // every text: user2 with "fine" is kept below.
    EXPECT_TRUE(filter.Drops("", "fine"));
    EXPECT_TRUE(filter.Drops("user2", "so bad"));
    EXPECT_FALSE(filter.Drops("user2", "fine"));
    // User ids are compared with their case.
    EXPECT_FALSE(filter.Drops("User1", "fine"));
}

}  // namespace
