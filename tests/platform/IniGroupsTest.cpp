#include "platform/IniGroups.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct MergeCase {
    const char* what;
    std::string text;
    std::string merged;
};

void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.what;
}

class IniGroupsTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(IniGroupsTest, MergesRepeatsAndKeepsEverythingElse) {
    EXPECT_EQ(MergeRepeatedIniGroups(GetParam().text), GetParam().merged);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniGroupsTest,
    ::testing::Values(
        MergeCase{"nothing repeated: unchanged", "; note\n[A]\nx=1\n\n[B]\ny=2\n",
                  "; note\n[A]\nx=1\n\n[B]\ny=2\n"},
        MergeCase{"a repeated group joins the first, its later value wins at the first place",
                  "[Player]\nVolume=1\nTheme=dark\n[Other]\nk=v\n[Player]\nVolume=2\nNew=3\n",
                  "[Player]\nVolume=2\nTheme=dark\nNew=3\n[Other]\nk=v\n"},
        MergeCase{"a key twice in one group: the last value", "[P]\na=1\nb=2\na=3\n",
                  "[P]\na=3\nb=2\n"},
        MergeCase{"keys are compared up to '=' or a space", "[P]\nkey = 1\nkey=2\nkeyx=3\n",
                  "[P]\nkey=2\nkeyx=3\n"},
        MergeCase{"root keys before the first group stay first, even when repeated",
                  "r=1\n[P]\na=1\nr=2\n", "r=1\n[P]\na=1\nr=2\n"},
        MergeCase{"comments and lines without '=' are kept, never merged",
                  "[P]\n; c\n; c\nword\nword\n", "[P]\n; c\n; c\nword\nword\n"},
        MergeCase{"header spacing and CRLF line ends name the same group",
                  "[P]\r\na=1\r\n [ P ] \r\na=2\r\n", "[P]\r\na=2\r\n"},
        // The library ends a group's name at its first ']' and reads it as a path: each of
        // these names the group P a second time (it stopped on such a repeat, found by the
        // settings fuzz target).
        MergeCase{"text after a group's ']' is not part of its name", "[P]x]\na=1\n[P]-y=2\nb=2\n",
                  "[P]x]\na=1\nb=2\n"},
        MergeCase{"a group's name is a path: extra, '.' and '..' parts drop out",
                  "[P]\na=1\n[/P/]\nb=2\n[./x/../P]\nc=3\n[x]\n", "[P]\na=1\nb=2\nc=3\n[x]\n"},
        MergeCase{"an escaped ']' belongs to the name, and escapes are undone",
                  "[a\\]b]\nk=1\n[a]b]\n[\\a\\]b]\nk=2\n", "[a\\]b]\nk=2\n[a]b]\n"},
        MergeCase{"group and key names are compared without regard to case",
                  "[Player]\nVolume=1\n[player]\nvolume=2\n", "[Player]\nvolume=2\n"},
        MergeCase{"a key's escapes are undone before keys are compared", "[P]\na\\b=1\nab=2\n",
                  "[P]\nab=2\n"},
        // Keys end at '=' only, then lose trailing white space, then their escapes: a trailing
        // escaped space goes with the trim, and a key that was only an escape is no key (the
        // library stopped on its empty name; found by the settings fuzz target).
        MergeCase{"a space inside a key belongs to it", "[P]\na b=1\na=2\n", "[P]\na b=1\na=2\n"},
        MergeCase{"an escaped space at a key's end is trimmed", "[P]\nk\\ =1\nk=2\n", "[P]\nk=2\n"},
        MergeCase{"a key that is only an escape is no key", "[P]\n\\ = 1\na=1\n", "[P]\na=1\n"},
        MergeCase{"a group under another is a group of its own", "[A]\nk=1\n[A/B]\nk=2\n",
                  "[A]\nk=1\n[A/B]\nk=2\n"},
        MergeCase{"a line with no closing ']' is no header", "[P]\na=1\n[Q\na=2\n",
                  "[P]\na=2\n[Q\n"},
        MergeCase{"a value without a key is dropped", "[P]\n=x 1\n = 2\r\na=1\n", "[P]\na=1\n"},
        MergeCase{"a CR alone ends a line", "[P]\ra=1\r=2\r\nb=3\r", "[P]\na=1\nb=3\n"},
        MergeCase{"a missing final newline is added", "[P]\na=1", "[P]\na=1\n"},
        MergeCase{"an empty text stays empty", "", ""},
        // The library would keep such a key unchanged for good and drop every save of it.
        MergeCase{"a key marked unchangeable with '!' becomes an ordinary one",
                  "[P]\n!a=1\n  !b=2\n!c\nd=!3\n", "[P]\na=1\n  b=2\n!c\nd=!3\n"},
        MergeCase{"a marked key and its repeat are one key", "[P]\na=1\n!a=2\n", "[P]\na=2\n"}));

// Non-ASCII names fold as the GUI library folds them: character by character with towlower in
// the current locale. In a UTF-8 locale (the player's) "[Ä]" after "[Ä]" is a repeat the library
// would stop on; in the C locale the two are different groups to it, and must stay so here.
struct LocaleCase {
    const char* what;
    const char* locale;
    std::string text;
    std::string merged;
};

void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << c.what << " (" << c.locale << ")";
}

class IniGroupsLocaleTest : public ::testing::TestWithParam<LocaleCase> {
  protected:
    void SetUp() override {
        const char* now = std::setlocale(LC_CTYPE, nullptr);
        m_previous = now ? now : "C";
        ASSERT_NE(std::setlocale(LC_CTYPE, GetParam().locale), nullptr)
            << GetParam().locale << " is not installed";
    }
    void TearDown() override { std::setlocale(LC_CTYPE, m_previous.c_str()); }

  private:
    std::string m_previous;
};

TEST_P(IniGroupsLocaleTest, FoldsNamesAsTheLibraryDoesInThatLocale) {
    EXPECT_EQ(MergeRepeatedIniGroups(GetParam().text), GetParam().merged);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniGroupsLocaleTest,
    ::testing::Values(
        LocaleCase{"accented capital and small letter are one group", "C.UTF-8",
                   "[\u00C4]\na=1\n[\u00E4]\na=2\nb=3\n", "[\u00C4]\na=2\nb=3\n"},
        LocaleCase{
            "Cyrillic and Greek names fold, in paths too", "C.UTF-8",
            "[\u0418\u0433\u0440\u0430/\u03A3]\nk=1\n[\u0438\u0433\u0440\u0430/\u03C3]\nk=2\n",
            "[\u0418\u0433\u0440\u0430/\u03A3]\nk=2\n"},
        LocaleCase{"keys fold the same way", "C.UTF-8", "[P]\n\u00C9t\u00E9=1\n\u00E9T\u00C9=2\n",
                   "[P]\n\u00E9T\u00C9=2\n"},
        // towlower takes the Kelvin sign to k and the dotted capital I to i, but leaves the long
        // s alone (its upper case is S; lowering never gives s): the library agrees.
        LocaleCase{"the Kelvin sign is a K", "C.UTF-8", "[K]\na=1\n[\u212A]\nb=2\n",
                   "[K]\na=1\nb=2\n"},
        LocaleCase{"the dotted capital I is an i", "C.UTF-8", "[\u0130]\na=1\n[i]\nb=2\n",
                   "[\u0130]\na=1\nb=2\n"},
        LocaleCase{"the long s stays apart from s", "C.UTF-8", "[\u017F]\na=1\n[s]\nb=2\n",
                   "[\u017F]\na=1\n[s]\nb=2\n"},
        LocaleCase{"Japanese names have no case", "C.UTF-8",
                   "[\u30D7\u30EC\u30A4\u30E4]\na=1\n[\u30D7\u30EC\u30A4\u30E4]\na=2\n",
                   "[\u30D7\u30EC\u30A4\u30E4]\na=2\n"},
        LocaleCase{"in the C locale only ASCII folds", "C",
                   "[\u00C4]\na=1\n[\u00E4]\na=2\n[X]\n[x]\nk=1\n",
                   "[\u00C4]\na=1\n[\u00E4]\na=2\n[X]\nk=1\n"}));

}  // namespace
