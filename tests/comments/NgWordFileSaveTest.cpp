// NG entries written back to the NG word file: the old bytes kept, the new lines in the file's
// own encoding and line break, the file read again equal to the lists, the old file kept as .bak.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "../app/TempFolder.h"
#include "comments/NgWordFileSave.h"
#include "comments/NgWordFileText.h"
#include "comments/NgWordList.h"

namespace {

enum class Encoding { Utf16LeBom, Utf16Le, Utf8Bom, Utf8 };

// Takes each char16_t as one whole character: two bytes, low byte first, for UTF-16, and one to
// three bytes for UTF-8. A surrogate pair would come out as two three-byte sequences, which is not
// valid UTF-8, so the texts in the tables below must stay within U+FFFF.
std::string Encode(const std::u16string& text, Encoding encoding) {
    std::string bytes;
    if (encoding == Encoding::Utf16LeBom) bytes = "\xFF\xFE";
    if (encoding == Encoding::Utf8Bom) bytes = "\xEF\xBB\xBF";
    const bool utf16 = encoding == Encoding::Utf16LeBom || encoding == Encoding::Utf16Le;
    for (char16_t unit : text) {
        if (utf16) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        } else if (unit < 0x80) {
            bytes += static_cast<char>(unit);
        } else if (unit < 0x800) {
            bytes += static_cast<char>(0xC0 | (unit >> 6));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            // ネ (U+30CD) becomes E3 83 8D: 0xE0 | 3, then 0x80 | 3, then 0x80 | 0x0D.
            bytes += static_cast<char>(0xE0 | (unit >> 12));
            bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return bytes;
}

struct FileCase {
    const char* name;
    Encoding encoding;
    std::u16string old;        // the file's text
    std::u16string lineBreak;  // what the added lines must end with
};

std::ostream& operator<<(std::ostream& out, const FileCase& c) {
    return out << c.name;
}

// kAddedText spells out the same four entries by hand, so the two must change together and keep
// the same order. The pattern has a comma of its own and is expected back whole, whereas a word
// ends at its next comma.
const std::vector<std::string> kAdded = {NgUserLine("newuser"), NgWordLine("ｗｗｗ"),
                                         NgPatternLine("a,b+"), NgWordLine("荒らし")};
// Each '|' marks where a line ends; AddedWith puts the case's line break there, so no entry may
// contain that character.
constexpr char16_t kAddedText[] = u"0,newuser|1,ｗｗｗ|re,a,b+|1,荒らし|";

std::u16string AddedWith(const std::u16string& lineBreak) {
    std::u16string text;
    // The copy into a u16string leaves out the array's closing NUL, which a loop over kAddedText
    // itself would add to the text.
    for (char16_t unit : std::u16string(kAddedText)) {
        if (unit == u'|') {
            text += lineBreak;
        } else {
            text += unit;
        }
    }
    return text;
}

class NgWordFileSaveTest : public testing::TestWithParam<FileCase> {};

// Works on bytes alone, without a file on disk: the saved bytes are checked as a prefix, then as
// decoded text, then as the lists read from them.
TEST_P(NgWordFileSaveTest, AddsLinesTheWayTheFileWasSaved) {
    const FileCase& c = GetParam();
    const std::string old = Encode(c.old, c.encoding);
    const std::string saved = AppendNgWordFileLines(old, kAdded);

    // The old bytes stay as they were, byte for byte.
    ASSERT_GE(saved.size(), old.size());
    EXPECT_EQ(saved.substr(0, old.size()), old);
    // The NoFileYet case says Utf8, but an empty text encodes to no bytes at all, and empty old
    // bytes must give UTF-16.
    EXPECT_EQ(IsUtf16NgWordFileText(saved), IsUtf16NgWordFileText(old) || old.empty());
    // What follows is the new lines with the file's line break, after one ending the old text.
    std::u16string expected = c.old;
    // "1,spoiler" needs a break first, or the new entry would run on as "1,spoiler0,newuser". An
    // empty old text gets none, so a new file does not start with a blank line.
    if (!c.old.empty() && c.old.back() != u'\n' && c.old.back() != u'\r') expected += c.lineBreak;
    expected += AddedWith(c.lineBreak);
    // The expected text holds no byte-order mark, so the decoded units must come without one in
    // the BOM cases too.
    const std::vector<char16_t> units = DecodeNgWordFileText(saved);
    EXPECT_EQ(std::u16string(units.begin(), units.end()), expected);

    // Read again: the old entries and the new ones.
    NgWordList before;
    before.LoadFromBytes(old);
    NgWordList after;
    after.LoadFromBytes(saved);
    std::set<std::string> users = before.NgUserIds();
    users.insert("newuser");
    std::set<std::string> words = before.NgWords();
    words.insert({"ｗｗｗ", "荒らし"});
    // Users and words are sets, but patterns are a vector, so here the order counts: the added
    // pattern must come after the old ones.
    std::vector<std::string> patterns = before.NgPatterns();
    patterns.push_back("a,b+");
    EXPECT_EQ(after.NgUserIds(), users);
    EXPECT_EQ(after.NgWords(), words);
    EXPECT_EQ(after.NgPatterns(), patterns);
}

// A text with no line break at all (Utf16LeBomNoFinalBreak, NoFileYet) is expected to get \r\n.
// Utf8LfNoFinalBreak has a \n after its first line, so its added lines, and the break put after
// "1,x", use \n.
INSTANTIATE_TEST_SUITE_P(
    Formats, NgWordFileSaveTest,
    testing::Values(FileCase{"Utf16LeBomCrLf", Encoding::Utf16LeBom, u"0,spam\r\n1,ネタバレ\r\n",
                             u"\r\n"},
                    FileCase{"Utf16LeBomNoFinalBreak", Encoding::Utf16LeBom, u"1,spoiler", u"\r\n"},
                    FileCase{"Utf16LeNoBomLf", Encoding::Utf16Le, u"1,a\n0,b\n", u"\n"},
                    FileCase{"Utf8BomCrLf", Encoding::Utf8Bom, u"1,宣伝\r\nre,^w+$\r\n", u"\r\n"},
                    FileCase{"Utf8LfNoFinalBreak", Encoding::Utf8, u"# mine\n1,x", u"\n"},
                    FileCase{"Utf8Cr", Encoding::Utf8, u"1,x\r", u"\r"},
                    FileCase{"NoFileYet", Encoding::Utf8, u"", u"\r\n"}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(NgWordFileSave, ANewFileIsUtf16LeWithItsMark) {
    const std::string saved = AppendNgWordFileLines("", {NgWordLine("w")});
    // The length must be given because the text holds zero bytes: 2 for the mark and 5 units of 2
    // bytes make 12. The literal is split after \xFE because the digit 1 would otherwise be read
    // as part of that escape.
    EXPECT_EQ(saved, std::string("\xFF\xFE"
                                 "1\0,\0w\0\r\0\n\0",
                                 12));
}

TEST(NgWordFileSave, AnOddLastByteOfAUtf16FileIsDropped) {
    // The old file is 13 bytes: 2 for the mark, 10 for five units and the stray "X". If "X" stayed
    // in front of the new line, all its units would be shifted by one byte and "b" would not be
    // read.
    const std::string old = Encode(u"1,a\r\n", Encoding::Utf16LeBom) + "X";
    const std::string saved = AppendNgWordFileLines(old, {NgWordLine("b")});
    NgWordList after;
    after.LoadFromBytes(saved);
    EXPECT_EQ(after.NgWords(), (std::set<std::string>{"a", "b"}));
}

TEST(NgWordFileSave, TheFileIsReplacedAndTheOldOneKeptAsBak) {
    TempFolder folder;
    const std::string path = folder.File("NGword.ini");
    const std::string old = Encode(u"0,spam\r\n1,ネタバレ\r\n", Encoding::Utf16LeBom);
    WriteTextFile(path, old);

    NgWordList lists;
    ASSERT_TRUE(lists.Load(path));
    // The same entries go into the lists in memory and into the file, so reading the file again
    // must give what the lists already hold.
    lists.AddUser("troll");
    lists.AddPattern("(ｗ|w){3,}");
    ASSERT_TRUE(AppendToNgWordFile(path, {NgUserLine("troll"), NgPatternLine("(ｗ|w){3,}")}));

    EXPECT_EQ(ReadTextFile(path + ".bak"), old);
    EXPECT_FALSE(PathExists(path + ".new"));
    NgWordList reread;
    ASSERT_TRUE(reread.Load(path));
    EXPECT_EQ(reread.NgUserIds(), lists.NgUserIds());
    EXPECT_EQ(reread.NgWords(), lists.NgWords());
    EXPECT_EQ(reread.NgPatterns(), lists.NgPatterns());

    // A second entry: the .bak is the file as it was just before.
    const std::string first = ReadTextFile(path);
    ASSERT_TRUE(AppendToNgWordFile(path, {NgWordLine("x")}));
    // The second save replaces the .bak of the first one: it now has the troll and pattern lines,
    // but not yet "1,x".
    EXPECT_EQ(ReadTextFile(path + ".bak"), first);
}

// A missing file is treated as an empty one and the save succeeds; there are no old bytes to keep,
// so no .bak may appear.
TEST(NgWordFileSave, AMissingFileIsMadeWithoutABak) {
    TempFolder folder;
    const std::string path = folder.File("NGword.ini");
    ASSERT_TRUE(AppendToNgWordFile(path, {NgUserLine("u1")}));
    EXPECT_FALSE(PathExists(path + ".bak"));
    NgWordList reread;
    ASSERT_TRUE(reread.Load(path));
    EXPECT_EQ(reread.NgUserIds(), std::set<std::string>{"u1"});
}

TEST(NgWordFileSave, AFolderThatCannotBeWrittenLeavesTheFileAsItWas) {
    TempFolder folder;
    const std::string path = folder.File("NGword.ini");
    const std::string old = Encode(u"1,a\r\n", Encoding::Utf16LeBom);
    WriteTextFile(path, old);
    if (geteuid() == 0) GTEST_SKIP() << "root writes a read-only folder all the same";
    // Mode 0500 lets the owner list and enter the folder but not create or rename files in it. The
    // file's own mode is left alone, so it is the folder that must make the save fail.
    chmod(folder.Path().c_str(), 0500);
    EXPECT_FALSE(AppendToNgWordFile(path, {NgWordLine("b")}));
    EXPECT_EQ(ReadTextFile(path), old);
}

struct RewriteCase {
    const char* name;
    Encoding encoding;
    std::u16string old;       // the file's text
    std::u16string expected;  // after taking out troll and ネタバレ and adding 新語
};

std::ostream& operator<<(std::ostream& out, const RewriteCase& c) {
    return out << c.name;
}

class NgWordFileRewriteTest : public testing::TestWithParam<RewriteCase> {};

// Lines of removed entries go with their line break; comments, unknown kinds, blank lines and
// other entries stay where they were, byte for byte; the new line follows in the file's way.
TEST_P(NgWordFileRewriteTest, TakesOutRemovedLinesKeepsTheRestAndAddsInTheFilesWay) {
    const RewriteCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.File("NGword.ini");
    const std::string old = Encode(c.old, c.encoding);
    WriteTextFile(path, old);
    // Entries match as a whole: "0,trolls" in the Utf8Lf case must survive the removal of troll.
    const std::vector<NgEntry> removed = {{NgEntryKind::User, "troll"},
                                          {NgEntryKind::Word, "ネタバレ"}};

    ASSERT_TRUE(RewriteNgWordFile(path, removed, {NgWordLine("新語")}));
    EXPECT_EQ(ReadTextFile(path), Encode(c.expected, c.encoding));
    EXPECT_EQ(ReadTextFile(path + ".bak"), old);

    // Makes the same change in memory, with Remove and AddWord on the old lists, as a second check
    // that does not depend on the expected text.
    NgWordList expected;
    expected.LoadFromBytes(old);
    for (const NgEntry& entry : removed) expected.Remove(entry);
    expected.AddWord("新語");
    NgWordList reread;
    ASSERT_TRUE(reread.Load(path));
    EXPECT_EQ(reread.Entries(), expected.Entries());
}

// Utf16LeNoBomLf has "0,troll" twice and both lines must go, since one left over would bring the
// entry back at the next load. In Utf8KeptLastLineHadNoBreak the kept text "1,x" holds no break,
// so the \n must be taken from the old text as a whole. In Utf16LeBomEverythingRemoved the
// byte-order mark stays although no old line does.
INSTANTIATE_TEST_SUITE_P(
    Formats, NgWordFileRewriteTest,
    testing::Values(
        RewriteCase{"Utf16LeBomCrLf", Encoding::Utf16LeBom,
                    u"# mine\r\n0,troll\r\n1,spoiler,x\r\n\r\n2,later kind\r\n1,ネタバレ\r\n"
                    u"re,a,b+\r\n",
                    u"# mine\r\n1,spoiler,x\r\n\r\n2,later kind\r\nre,a,b+\r\n1,新語\r\n"},
        RewriteCase{"Utf16LeNoBomLf", Encoding::Utf16Le, u"0,troll\n1,a\n1,ネタバレ\n0,troll\n",
                    u"1,a\n1,新語\n"},
        RewriteCase{"Utf8Lf", Encoding::Utf8, u"; note\n1,ネタバレ\n0,trolls\n",
                    u"; note\n0,trolls\n1,新語\n"},
        RewriteCase{"Utf8BomCrLfRemovedLastLineHadNoBreak", Encoding::Utf8Bom, u"1,x\r\n0,troll",
                    u"1,x\r\n1,新語\r\n"},
        RewriteCase{"Utf8KeptLastLineHadNoBreak", Encoding::Utf8, u"0,troll\n1,x",
                    u"1,x\n1,新語\n"},
        RewriteCase{"Utf16LeBomEverythingRemoved", Encoding::Utf16LeBom,
                    u"0,troll\r\n1,ネタバレ\r\n", u"1,新語\r\n"}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

}  // namespace
