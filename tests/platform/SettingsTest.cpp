/*
 * Checks that Settings turns an INI file into field values and writes them back without disturbing
 * the lines it does not own. The table tests put text into a temporary folder, call Load, compare
 * the fields, call Save and compare the resulting text exactly, so key order and foreign lines
 * count too. Other tests let a second Settings object on the same folder play the next run, or
 * make the file or folder unreadable, oversized or read-only. In each test Load comes before Save,
 * because what Load found decides whether Save may write. A global environment turns failed
 * wxWidgets assertions into test failures.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <wx/debug.h>
#include <wx/log.h>
#include <wx/string.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string>

#include "../app/ReadOnlyFolder.h"
#include "../app/TempFolder.h"

namespace {

// Any check of the GUI library failing while settings are read or written is a test failure
// here; in the player it would be a box offering to end the program.
void FailOnLibraryAssert(const wxString& file, int line, const wxString&, const wxString& cond,
                         const wxString& msg) {
    // ADD_FAILURE does not end the test: the handler returns and the library code goes on, so one
    // test can report several assertions.
    ADD_FAILURE() << "library assertion at " << file.utf8_string() << ":" << line << ": "
                  << cond.utf8_string() << " " << msg.utf8_string();
}

// GoogleTest calls SetUp before the first test starts, so the handler covers every test of the
// program this is linked into.
class LibraryAssertsFail : public ::testing::Environment {
  public:
    void SetUp() override { wxSetAssertHandler(FailOnLibraryAssert); }
};
// GoogleTest takes ownership of the environment and deletes it itself, so it must not be deleted
// here. The variable exists to get the registration done during static initialisation, before the
// tests are run.
const auto* const kAssertsFail = ::testing::AddGlobalTestEnvironment(new LibraryAssertsFail);

// A "Window" value placing the window at (-8, 300): 56 filler letters, x, then y, each a
// little-endian 32-bit number written low nibble first.
const std::string kWindowBlock = std::string(56, 'A') + "IPPPPPPP" + "MCBAAAAA" + "AAAAAAAA";

// ASCII text as UTF-16LE or UTF-32LE code units, for files other editors and tools save.
std::string WideLittleEndian(const std::string& ascii, int unitBytes) {
    // Each character becomes its own byte followed by unitBytes - 1 zero bytes, as the low byte
    // comes first: with unitBytes 2, "V" gives 56 00. This holds only for characters below 0x80.
    // No byte order mark is added, so the caller puts one in front.
    std::string out;
    for (const char c : ascii) {
        out += c;
        out.append(static_cast<std::size_t>(unitBytes - 1), '\0');
    }
    return out;
}

// One row of the table: the file before, the fields Load must produce from it, and the file after
// Save. Rows are filled by position, so inserting or reordering members changes the meaning of
// every row.
struct FileCase {
    const char* what;
    std::string contents;  // telvo.ini before the run; empty: no file
    // In percent, while the file holds thousandths of a percent: Volume=55555 loads as 55, and
    // since the fraction is gone, 55000 is saved. The result stays within 0 to 100.
    int volume;
    // WinSizePer divided by 100, so 150 loads as 1.5. The sign is kept, as a negative size means
    // full screen, and the value is limited to -10.0 to 10.0.
    double scale;
    // A stored 2 loads as true and is saved as 1; a stored -1 loads as false and is saved as 0.
    bool shadow;
    // Both coordinates are -1 when the file gives no position.
    int x;
    int y;
    // Keys already in group Player keep their place. Missing ones are added at the end of the
    // group in the order Volume, WinSizePer, telvo-x, telvo-y, CommentShadowSize.
    std::string saved;  // telvo.ini after saving the loaded values unchanged
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.what;
}

// Holds no state: the test body makes its own folder, so the rows share no files.
class SettingsFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(SettingsFileTest, LoadsTheValuesAndSavesThemBack) {
    const FileCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.File("telvo.ini");
    // An empty string stands for a missing file, not an empty one, so that row checks that Load
    // copes without a file and Save creates it.
    if (!c.contents.empty()) WriteTextFile(path, c.contents);

    Settings settings(folder.Path());
    settings.Load();
    // With no Kelderwick.ini in the folder the path must be telvo.ini, even before that file
    // exists.
    EXPECT_EQ(settings.FilePath(), path);
    EXPECT_EQ(settings.volume, c.volume);
    // Compared with a small tolerance, because a factor such as 0.29 has no exact binary form.
    EXPECT_DOUBLE_EQ(settings.scale, c.scale);
    EXPECT_EQ(settings.commentShadow, c.shadow);
    EXPECT_EQ(settings.windowX, c.x);
    EXPECT_EQ(settings.windowY, c.y);

    // A failed save leaves the old text in place, so comparing the file after it would only add a
    // misleading second failure.
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(ReadTextFile(path), c.saved);
}

// Some rows guard against particular slips. In the size 29 row, 0.29 * 100 is 28.999999999999996
// in double arithmetic, so truncating instead of rounding at save would write 28. 4294967296 is 2
// to the power of 32 and would become 0 if cut to 32 bits; -1 shows it was rejected. The repeated
// group holds volumes 10000, 20000 and 30000: the last one wins, and the merged group stays where
// the first one stood. Volume=-5000 under P2 is not clamped, as only group Player is read for it.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFileTest,
    ::testing::Values(
        FileCase{"no file: defaults, and the first save creates telvo.ini", "", 100, 1.0, true, -1,
                 -1,
                 "[Player]\nVolume=100000\nWinSizePer=100\ntelvo-x=-1\ntelvo-y=-1\n"
                 "CommentShadowSize=1\n"},
        FileCase{"volume is stored in thousandths and truncated", "[Player]\nVolume=55555\n", 55,
                 1.0, true, -1, -1,
                 "[Player]\nVolume=55000\nWinSizePer=100\ntelvo-x=-1\ntelvo-y=-1\n"
                 "CommentShadowSize=1\n"},
        FileCase{"size 150 percent", "[Player]\nWinSizePer=150\n", 100, 1.5, true, -1, -1,
                 "[Player]\nWinSizePer=150\nVolume=100000\ntelvo-x=-1\ntelvo-y=-1\n"
                 "CommentShadowSize=1\n"},
        FileCase{"negative size means full screen", "[Player]\nWinSizePer=-200\n", 100, -2.0, true,
                 -1, -1,
                 "[Player]\nWinSizePer=-200\nVolume=100000\ntelvo-x=-1\ntelvo-y=-1\n"
                 "CommentShadowSize=1\n"},
        FileCase{"a size no button offers survives the save unchanged", "[Player]\nWinSizePer=29\n",
                 100, 0.29, true, -1, -1,
                 "[Player]\nWinSizePer=29\nVolume=100000\ntelvo-x=-1\ntelvo-y=-1\n"
                 "CommentShadowSize=1\n"},
        FileCase{"stored position", "[Player]\ntelvo-x=120\ntelvo-y=-40\n", 100, 1.0, true, 120,
                 -40,
                 "[Player]\ntelvo-x=120\ntelvo-y=-40\nVolume=100000\nWinSizePer=100\n"
                 "CommentShadowSize=1\n"},
        FileCase{"a Window value wins over telvo-x/y and is never written or removed",
                 "[Player]\nWindow=" + kWindowBlock + "\ntelvo-x=120\ntelvo-y=40\n", 100, 1.0, true,
                 -8, 300,
                 "[Player]\nWindow=" + kWindowBlock +
                     "\ntelvo-x=-8\ntelvo-y=300\nVolume=100000\nWinSizePer=100\n"
                     "CommentShadowSize=1\n"},
        FileCase{"a short Window value gives no position and hides telvo-x/y",
                 "[Player]\nWindow=ABCDEF\ntelvo-x=120\ntelvo-y=40\n", 100, 1.0, true, -1, -1,
                 "[Player]\nWindow=ABCDEF\ntelvo-x=-1\ntelvo-y=-1\nVolume=100000\n"
                 "WinSizePer=100\nCommentShadowSize=1\n"},
        FileCase{"shadow 0 is off", "[Player]\nCommentShadowSize=0\n", 100, 1.0, false, -1, -1,
                 "[Player]\nCommentShadowSize=0\nVolume=100000\nWinSizePer=100\ntelvo-x=-1\n"
                 "telvo-y=-1\n"},
        FileCase{"shadow -1 is off", "[Player]\nCommentShadowSize=-1\n", 100, 1.0, false, -1, -1,
                 "[Player]\nCommentShadowSize=0\nVolume=100000\nWinSizePer=100\ntelvo-x=-1\n"
                 "telvo-y=-1\n"},
        FileCase{"shadow 1 is on", "[Player]\nCommentShadowSize=1\n", 100, 1.0, true, -1, -1,
                 "[Player]\nCommentShadowSize=1\nVolume=100000\nWinSizePer=100\ntelvo-x=-1\n"
                 "telvo-y=-1\n"},
        FileCase{"shadow 2 is on and saved as 1", "[Player]\nCommentShadowSize=2\n", 100, 1.0, true,
                 -1, -1,
                 "[Player]\nCommentShadowSize=1\nVolume=100000\nWinSizePer=100\ntelvo-x=-1\n"
                 "telvo-y=-1\n"},
        FileCase{"values that are not numbers read as the defaults",
                 "[Player]\nVolume=loud\nWinSizePer=12x\nCommentShadowSize=\ntelvo-x=left\n", 100,
                 1.0, true, -1, -1,
                 "[Player]\nVolume=100000\nWinSizePer=100\nCommentShadowSize=1\ntelvo-x=-1\n"
                 "telvo-y=-1\n"},
        FileCase{"numbers beyond 32 bits read as the defaults",
                 "[Player]\nVolume=99999999999\ntelvo-y=4294967296\n", 100, 1.0, true, -1, -1,
                 "[Player]\nVolume=100000\ntelvo-y=-1\nWinSizePer=100\ntelvo-x=-1\n"
                 "CommentShadowSize=1\n"},
        FileCase{"other groups, other keys and comments are kept",
                 "; written by hand\n[Audio]\nDevice=hw:0\n[Player]\nTheme=dark\nVolume=30000\n"
                 "Path=C:\\videos\\$HOME\n[Zeta]\nX=1\n",
                 30, 1.0, true, -1, -1,
                 "; written by hand\n[Audio]\nDevice=hw:0\n[Player]\nTheme=dark\nVolume=30000\n"
                 "Path=C:\\videos\\$HOME\nWinSizePer=100\ntelvo-x=-1\ntelvo-y=-1\n"
                 "CommentShadowSize=1\n[Zeta]\nX=1\n"},
        FileCase{"a repeated group reads as one, the later value winning",
                 "[Player]\nVolume=10000\n[Other]\nA=1\n[Player]\nVolume=20000\nWinSizePer=150\n"
                 "Volume=30000\n",
                 30, 1.5, true, -1, -1,
                 "[Player]\nVolume=30000\nWinSizePer=150\ntelvo-x=-1\ntelvo-y=-1\n"
                 "CommentShadowSize=1\n[Other]\nA=1\n"},
        FileCase{"a size factor typed far beyond the screens is clamped and saved clamped",
                 "[Player]\nWinSizePer=2147483647\n", 100, 10.0, true, -1, -1,
                 "[Player]\nWinSizePer=1000\nVolume=100000\ntelvo-x=-1\ntelvo-y=-1\n"
                 "CommentShadowSize=1\n"},
        FileCase{"a huge negative size factor stays full screen, clamped",
                 "[Player]\nWinSizePer=-2147483648\n", 100, -10.0, true, -1, -1,
                 "[Player]\nWinSizePer=-1000\nVolume=100000\ntelvo-x=-1\ntelvo-y=-1\n"
                 "CommentShadowSize=1\n"},
        FileCase{"a volume outside 0..100 percent is clamped",
                 "[Player]\nVolume=900000\n[P2]\nVolume=-5000\n", 100, 1.0, true, -1, -1,
                 "[Player]\nVolume=100000\nWinSizePer=100\ntelvo-x=-1\ntelvo-y=-1\n"
                 "CommentShadowSize=1\n[P2]\nVolume=-5000\n"},
        FileCase{"UTF-16LE with its mark, as Windows editors save it",
                 "\xFF\xFE" + WideLittleEndian("[Player]\r\nVolume=55000\r\n", 2), 55, 1.0, true,
                 -1, -1,
                 "[Player]\nVolume=55000\nWinSizePer=100\ntelvo-x=-1\ntelvo-y=-1\n"
                 "CommentShadowSize=1\n"},
        // A value no UTF-8 can hold stopped the save with the library's assertion.
        FileCase{"UTF-32LE with a character past U+10FFFF",
                 std::string("\xFF\xFE\0\0", 4) +
                     WideLittleEndian("[Player]\nVolume=30000\nName=", 4) +
                     std::string("\0\0\x11\0", 4) + WideLittleEndian("\n", 4),
                 30, 1.0, true, -1, -1,
                 "[Player]\nVolume=30000\nName=\xEF\xBF\xBD\nWinSizePer=100\ntelvo-x=-1\n"
                 "telvo-y=-1\nCommentShadowSize=1\n"},
        FileCase{"keys outside group Player are not ours", "Volume=10000\n[Other]\nVolume=20000\n",
                 100, 1.0, true, -1, -1,
                 "Volume=10000\n[Other]\nVolume=20000\n[Player]\nVolume=100000\n"
                 "WinSizePer=100\ntelvo-x=-1\ntelvo-y=-1\nCommentShadowSize=1\n"}));

// The comment list's keys live in group "Comments": read, clamped, and written only once they
// matter, so the file of a player that never showed the list stays as it was.
TEST(Settings, TheCommentListsStateIsReadAndWrittenInGroupComments) {
    // The rows are local to one test, so they run in order in a single test case instead of being
    // reported separately as the parameterised tables are.
    const struct {
        const char* what;
        std::string contents;
        // A stored 2 loads as shown and is saved as 1. Text that is not a number loads as hidden,
        // and the key stays with the value 0.
        bool shown;
        // In pixels, 400 unless a number is stored, and held within 200 to 1000: 5000 loads as
        // 1000 and -5 as 200.
        int width;
        std::string savedGroup;  // the saved group "[Comments]" with its keys; empty: no such group
    } cases[] = {
        {"no group: hidden at 400 pixels, nothing written", "[Player]\nVolume=30000\n", false, 400,
         ""},
        {"shown", "[Comments]\nListShown=1\n", true, 400, "[Comments]\nListShown=1\n"},
        {"hidden as stored, a width of its own", "[Comments]\nListShown=0\nListWidth=300\n", false,
         300, "[Comments]\nListShown=0\nListWidth=300\n"},
        {"a width beyond 1000 is clamped", "[Comments]\nListWidth=5000\n", false, 1000,
         "[Comments]\nListWidth=1000\n"},
        {"a width below 200 is clamped", "[Comments]\nListWidth=-5\n", false, 200,
         "[Comments]\nListWidth=200\n"},
        {"values that are not numbers read as the defaults",
         "[Comments]\nListShown=yes\nListWidth=wide\n", false, 400,
         "[Comments]\nListShown=0\nListWidth=400\n"},
        {"other keys of the group are kept", "[Comments]\nOther=7\nListShown=2\n", true, 400,
         "[Comments]\nOther=7\nListShown=1\n"},
    };
    for (const auto& c : cases) {
        // Adds the row's name to any failure inside the loop; without it the message would not
        // tell which row failed.
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.File("telvo.ini");
        WriteTextFile(path, c.contents);
        Settings settings(folder.Path());
        settings.Load();
        EXPECT_EQ(settings.commentListShown, c.shown);
        EXPECT_EQ(settings.commentListWidth, c.width);
        // A failure here leaves the whole test, so the rows after this one are not run.
        ASSERT_TRUE(settings.Save());
        const std::string saved = ReadTextFile(path);
        // Cuts the group out of the saved text. The search for the next header stops at the
        // newline before it, and the + 1 keeps that newline: with group at 0 and next at 22, 23
        // characters are taken. If no header follows, the rest of the file is taken. If the group
        // is absent, the second search starts at npos, finds nothing, and an empty string is
        // compared.
        const std::size_t group = saved.find("[Comments]");
        const std::size_t next = saved.find("\n[", group);
        EXPECT_EQ(group == std::string::npos
                      ? std::string()
                      : saved.substr(group, next == std::string::npos ? next : next + 1 - group),
                  c.savedGroup);
    }
}

// The order true, then false matters. Hidden is the default, so the second round shows that hiding
// the list replaces the stored 1 and is not left out as a value that needs no key.
TEST(Settings, TheCommentListShownThenHiddenReachesTheNextRuns) {
    TempFolder folder;
    for (const bool shown : {true, false}) {
        {
            // The inner scope destroys this object before the next one loads, so the values can
            // travel only through the file.
            Settings run(folder.Path());
            run.Load();
            run.commentListShown = shown;
            // 333 is neither the default 400 nor one of the limits 200 and 1000, so reading it
            // back cannot be the result of a fallback or a clamp.
            run.commentListWidth = 333;
            ASSERT_TRUE(run.Save());
        }
        Settings next(folder.Path());
        next.Load();
        EXPECT_EQ(next.commentListShown, shown);
        EXPECT_EQ(next.commentListWidth, 333);
    }
}

TEST(Settings, ValuesChangedDuringTheRunReachTheNextRun) {
    TempFolder folder;
    {
        Settings first(folder.Path());
        first.Load();
        // This value and the four after it differ from the defaults 100, 1.0, on, -1 and -1, so
        // the next run cannot pass by falling back on them.
        first.volume = 70;
        first.scale = -2.0;
        first.commentShadow = false;
        first.windowX = 15;
        // A negative coordinate other than -1 must survive as a real position.
        first.windowY = -30;
        ASSERT_TRUE(first.Save());
    }
    Settings next(folder.Path());
    next.Load();
    EXPECT_EQ(next.volume, 70);
    EXPECT_DOUBLE_EQ(next.scale, -2.0);
    EXPECT_FALSE(next.commentShadow);
    EXPECT_EQ(next.windowX, 15);
    EXPECT_EQ(next.windowY, -30);
}

// One row for the keys that describe how comments look. Unlike FileCase it always writes a file,
// and only the Comments group of the result is compared.
struct CommentsCase {
    const char* what;
    std::string contents;  // telvo.ini before the run
    // ngIgnoreCaseAndWidth is not compared by this table; a test of its own covers it.
    CommentChoices expected;
    std::string savedGroup;  // group "Comments" after saving the loaded values; empty: none
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// same namespace as CommentsCase.
void PrintTo(const CommentsCase& c, std::ostream* os) {
    *os << c.what;
}

// Starts from a default CommentChoices, so a field without a parameter, such as
// ngIgnoreCaseAndWidth, keeps its default. The arguments go by position and several share a type,
// so two swapped numbers still compile: in Choices(12, true, true, 4500, 60, 25, true, 150), 60 is
// the opacity and 25 the shadow's.
CommentChoices Choices(int perSecond, bool random, bool merge, int durationMs, int opacity,
                       int shadowOpacity, bool follow, int sizePercent) {
    CommentChoices c;
    c.maxScrollPerSecond = perSecond;
    c.dropAtRandom = random;
    c.mergeRepeats = merge;
    c.durationMs = durationMs;
    c.opacityPercent = opacity;
    c.shadowOpacityPercent = shadowOpacity;
    c.sizeFollowsPicture = follow;
    c.sizePercent = sizePercent;
    return c;
}

// Returns the header and the lines up to the next header, or an empty string if the group is
// absent. The header is matched together with its newline, so the text needs plain \n line ends,
// as Save writes them.
std::string GroupText(const std::string& file, const std::string& group) {
    const std::size_t begin = file.find("[" + group + "]\n");
    if (begin == std::string::npos) return std::string();
    // The match is the newline before the next header, and end + 1 - begin keeps it. For
    // "[Comments]\nFutureKey=abc\nSizePercent=75\n[Player]" begin is 0 and end is 39, so 40
    // characters are returned.
    const std::size_t end = file.find("\n[", begin + 1);
    return file.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
}

class SettingsCommentsTest : public ::testing::TestWithParam<CommentsCase> {};

TEST_P(SettingsCommentsTest, ReadsTheGroupAndWritesItBack) {
    const CommentsCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.File("telvo.ini");
    WriteTextFile(path, c.contents);
    Settings settings(folder.Path());
    settings.Load();
    const CommentChoices& got = settings.comments;
    // Compared field by field, so that a failure names the setting that differs.
    EXPECT_EQ(got.maxScrollPerSecond, c.expected.maxScrollPerSecond);
    EXPECT_EQ(got.dropAtRandom, c.expected.dropAtRandom);
    EXPECT_EQ(got.mergeRepeats, c.expected.mergeRepeats);
    EXPECT_EQ(got.durationMs, c.expected.durationMs);
    EXPECT_EQ(got.opacityPercent, c.expected.opacityPercent);
    EXPECT_EQ(got.shadowOpacityPercent, c.expected.shadowOpacityPercent);
    EXPECT_EQ(got.sizeFollowsPicture, c.expected.sizeFollowsPicture);
    EXPECT_EQ(got.sizePercent, c.expected.sizePercent);
    ASSERT_TRUE(settings.Save());
    // Save also completes group Player in these files, which is why the whole text is not compared
    // here.
    EXPECT_EQ(GroupText(ReadTextFile(path), "Comments"), c.savedGroup);
}

// Missing keys are not added to this group, unlike in Player: the row with out of range values has
// five keys before and the same five after. It also shows the limits: DurationMs 99999 becomes
// 10000, Opacity 250 becomes 100, ShadowOpacity -1 becomes 0 and SizePercent 10 becomes 50. A key
// that is present but not a number is rewritten with its default, so Opacity=half is saved as 100.
// The last row shows the default duration, 3000, for a key the file lacks.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsCommentsTest,
    ::testing::Values(
        CommentsCase{"no group: the original look, and none is written", "[Player]\nVolume=1000\n",
                     CommentChoices{}, ""},
        CommentsCase{"every key",
                     "[Comments]\nMaxScrollPerSecond=12\nDropAtRandom=1\nMergeRepeats=1\n"
                     "DurationMs=4500\nOpacity=60\nShadowOpacity=25\nSizeFollowsPicture=1\n"
                     "SizePercent=150\n",
                     Choices(12, true, true, 4500, 60, 25, true, 150),
                     "[Comments]\nMaxScrollPerSecond=12\nDropAtRandom=1\nMergeRepeats=1\n"
                     "DurationMs=4500\nOpacity=60\nShadowOpacity=25\nSizeFollowsPicture=1\n"
                     "SizePercent=150\n"},
        CommentsCase{"out of range values are clamped and saved clamped",
                     "[Comments]\nMaxScrollPerSecond=-3\nDurationMs=99999\nOpacity=250\n"
                     "ShadowOpacity=-1\nSizePercent=10\n",
                     Choices(0, false, false, 10000, 100, 0, false, 50),
                     "[Comments]\nMaxScrollPerSecond=0\nDurationMs=10000\nOpacity=100\n"
                     "ShadowOpacity=0\nSizePercent=50\n"},
        CommentsCase{"values that are not numbers read as the defaults, kept as keys",
                     "[Comments]\nOpacity=half\nMergeRepeats=yes\n", CommentChoices{},
                     "[Comments]\nOpacity=100\nMergeRepeats=0\n"},
        CommentsCase{"other keys of the group are kept",
                     "[Comments]\nFutureKey=abc\nSizePercent=75\n[Player]\nVolume=1000\n",
                     Choices(0, false, false, 3000, 100, 100, false, 75),
                     "[Comments]\nFutureKey=abc\nSizePercent=75\n"}));

TEST(Settings, CommentChoicesChangedDuringTheRunReachTheNextRun) {
    TempFolder folder;
    {
        Settings first(folder.Path());
        first.Load();
        // All eight values differ from the defaults and lie within the limits, so each must come
        // back exactly as set.
        first.comments = Choices(5, true, true, 2000, 40, 0, true, 200);
        ASSERT_TRUE(first.Save());
    }
    Settings next(folder.Path());
    next.Load();
    EXPECT_EQ(next.comments.maxScrollPerSecond, 5);
    EXPECT_TRUE(next.comments.dropAtRandom);
    EXPECT_TRUE(next.comments.mergeRepeats);
    EXPECT_EQ(next.comments.durationMs, 2000);
    EXPECT_EQ(next.comments.opacityPercent, 40);
    EXPECT_EQ(next.comments.shadowOpacityPercent, 0);
    EXPECT_TRUE(next.comments.sizeFollowsPicture);
    EXPECT_EQ(next.comments.sizePercent, 200);
    // Back to the original look: the keys stay, now saying so.
    next.comments = CommentChoices{};
    // The file still holds the values of the first run. If Save left out values equal to the
    // default, SizePercent=200 would remain and return at the next start.
    ASSERT_TRUE(next.Save());
    Settings last(folder.Path());
    last.Load();
    EXPECT_EQ(last.comments.maxScrollPerSecond, 0);
    EXPECT_EQ(last.comments.sizePercent, 100);
    EXPECT_FALSE(last.comments.sizeFollowsPicture);
    EXPECT_NE(ReadTextFile(folder.File("telvo.ini")).find("SizePercent=100\n"), std::string::npos);
}

// In the player's UTF-8 locale the library takes "[Ä]" and "[ä]" for one group and stopped on
// the repeat with its assertion (a failure here); they are read as one, saved once.
TEST(Settings, GroupsDifferingOnlyInTheCaseOfNonAsciiLettersAreReadAsOne) {
    // A later setlocale call may overwrite the string this pointer refers to, so the name is
    // copied before the locale is changed.
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = now ? now : "C";
    // If the system lacks this locale, the call returns null and changes nothing, so the test can
    // stop here with nothing to restore.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    TempFolder folder;
    WriteTextFile(folder.File("telvo.ini"),
                  "[\u00C4]\nk=1\n[Player]\nVolume=40000\n[\u00E4]\nk=2\n[PLAYER]\nVolume=60000\n");
    Settings settings(folder.Path());
    settings.Load();
    // [PLAYER] counts as [Player], so its 60000 comes later than 40000 and wins.
    EXPECT_EQ(settings.volume, 60);
    ASSERT_TRUE(settings.Save());
    const std::string saved = ReadTextFile(folder.File("telvo.ini"));
    // The locale belongs to the whole process, so tests that run later would otherwise inherit it.
    std::setlocale(LC_CTYPE, previous.c_str());
    // The first spelling of the header stays and the later value is stored under it: k=2 below the
    // capital letter, with the small one gone from the file.
    EXPECT_NE(saved.find("[\u00C4]\nk=2\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\u00E4"), std::string::npos) << saved;
}

TEST(Settings, NgMatchingIsKeptInTheCommentsGroupBesideOtherKeys) {
    TempFolder folder;
    const std::string path = folder.File("telvo.ini");
    // The stored 1 is not the default, so the true read below must come from the file. Other=7
    // stands before the key to show that both the foreign key and the order are kept.
    WriteTextFile(path, "[Player]\nVolume=50000\n[Comments]\nOther=7\nNgIgnoreCaseAndWidth=1\n");
    Settings settings(folder.Path());
    settings.Load();
    EXPECT_TRUE(settings.comments.ngIgnoreCaseAndWidth);
    ASSERT_TRUE(settings.Save());
    EXPECT_NE(ReadTextFile(path).find("[Comments]\nOther=7\nNgIgnoreCaseAndWidth=1\n"),
              std::string::npos);

    settings.Load();
    settings.comments.ngIgnoreCaseAndWidth = false;
    ASSERT_TRUE(settings.Save());
    const std::string off = ReadTextFile(path);
    // Turning the option off must write 0 over the stored 1; leaving the line alone would turn the
    // option on again at the next load.
    EXPECT_NE(off.find("[Comments]\nOther=7\nNgIgnoreCaseAndWidth=0\n"), std::string::npos) << off;
    settings.Load();
    EXPECT_FALSE(settings.comments.ngIgnoreCaseAndWidth);
}

TEST(Settings, KelderwickIniIsReadAndWrittenInsteadOfTelvoIni) {
    TempFolder folder;
    const std::string telvoIni = "[Player]\nVolume=10000\n";
    WriteTextFile(folder.File("telvo.ini"), telvoIni);
    // The two files hold different volumes, 10 and 80, so the number loaded tells which one was
    // read.
    WriteTextFile(folder.File("Kelderwick.ini"), "[Player]\nVolume=80000\n");

    Settings settings(folder.Path());
    settings.Load();
    EXPECT_EQ(settings.FilePath(), folder.File("Kelderwick.ini"));
    EXPECT_EQ(settings.volume, 80);
    settings.volume = 5;
    ASSERT_TRUE(settings.Save());

    // The whole text is compared: telvo.ini may not even gain the keys it lacks.
    EXPECT_EQ(ReadTextFile(folder.File("telvo.ini")), telvoIni);
    EXPECT_NE(ReadTextFile(folder.File("Kelderwick.ini")).find("Volume=5000\n"), std::string::npos);
}

TEST(Settings, AFileThatCannotBeReadIsNotOverwritten) {
    TempFolder folder;
    // A directory where the file should be: it exists but holds no readable settings.
    ASSERT_TRUE(std::filesystem::create_directory(folder.File("telvo.ini")));
    // The file inside shows afterwards that the directory was neither emptied nor replaced.
    WriteTextFile(folder.File("telvo.ini/keep"), "x");
    Settings settings(folder.Path());
    settings.Load();
    EXPECT_EQ(settings.volume, 100);
    // Load fell back on the defaults, and writing them would put them in place of something that
    // was never read. Save must therefore report failure.
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(ReadTextFile(folder.File("telvo.ini/keep")), "x");
}

TEST(Settings, AReadOnlyFileIsLeftAloneAndStderrSaysSoOnce) {
    TempFolder folder;
    const std::string before = "[Player]\nVolume=40000\n";
    WriteTextFile(folder.File("telvo.ini"), before);
    // The mode alone does not stop a replacement: a rename needs write permission on the folder
    // only, and root may write anyway. Save has to respect the missing write bits itself.
    chmod(folder.File("telvo.ini").c_str(), 0444);
    Settings settings(folder.Path());
    settings.Load();
    EXPECT_EQ(settings.volume, 40);
    settings.volume = 90;
    ::testing::internal::CaptureStderr();
    // Only this call runs while stderr is captured, so the line counted below can come from Save
    // alone.
    EXPECT_FALSE(settings.Save());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadTextFile(folder.File("telvo.ini")), before);
    EXPECT_NE(said.find("telvo.ini: read-only"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    struct stat info {};
    ASSERT_EQ(stat(folder.File("telvo.ini").c_str(), &info), 0);
    // Still 0444: Save may not make the file writable to get its way.
    EXPECT_EQ(info.st_mode & 0777, 0444u);
}

// What reaches the library's log; in the player that log is a message box.
class RecordingLog : public wxLog {
  public:
    // Installs itself and keeps the target that was active until now. Nested instances have to end
    // in reverse order, or a destroyed one would become active again.
    RecordingLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    // Without this the library would go on logging to a destroyed object. The former target is
    // handed back, not deleted.
    ~RecordingLog() override { wxLog::SetActiveTarget(m_previous); }
    std::string records;

  protected:
    // Overriding DoLogRecord replaces the base class's formatting and output, so a message ends up
    // in this string and does not reach stderr, where it would upset a count of lines.
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override {
        records += message.utf8_string() + "\n";
    }

  private:
    wxLog* m_previous;
};

// Hand-edited lines the library cannot read (no "=", an unclosed group) are skipped: the rest is
// read, stderr says so in one line, and nothing reaches the log that the player shows in a box.
TEST(Settings, LinesThatCannotBeReadAreSkippedWithOneLineOnStderrAndNoBox) {
    TempFolder folder;
    WriteTextFile(folder.File("telvo.ini"),
                  "; note\r\n[Player]\r\nWinSizlayer]\nVolume=40000\nPat\n[Other\nx\n");
    // Declared before settings and therefore destroyed after it, so it is the active log for as
    // long as settings exists.
    RecordingLog log;
    Settings settings(folder.Path());
    ::testing::internal::CaptureStderr();
    settings.Load();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Volume comes after the broken line "WinSizlayer]", so 40 shows that such a line neither ends
    // the group nor stops the reading.
    EXPECT_EQ(settings.volume, 40);
    EXPECT_EQ(log.records, "");
    EXPECT_NE(said.find("telvo.ini: "), std::string::npos) << said;
    // Four lines cannot be read: "WinSizlayer]", "Pat", "[Other" and "x". The message must still
    // be a single line, with the further ones summed up in its "(and " part.
    EXPECT_NE(said.find("line skipped (and "), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(Settings, AReplacementLeftByAKilledSaveIsRemovedAtLoad) {
    TempFolder folder;
    WriteTextFile(folder.File("telvo.ini"), "[Player]\nVolume=40000\n");
    // Cut off in the middle of a key, as an interrupted write leaves it. A volume of 40 then shows
    // that the complete telvo.ini was read.
    WriteTextFile(folder.File("telvo.ini.new"), "[Player]\nVol");
    Settings settings(folder.Path());
    settings.Load();
    EXPECT_EQ(settings.volume, 40);
    EXPECT_FALSE(PathExists(folder.File("telvo.ini.new")));
}

TEST(Settings, AFileOverTheBoundIsNeitherReadNorWritten) {
    TempFolder folder;
    // Valid settings followed by filler: a file this size is not ours, whatever it starts with.
    const std::string big = "[Player]\nVolume=40000\n" +
                            std::string(static_cast<std::size_t>(kMaxSettingsFileBytes), ';');
    // The filler alone is as long as the bound, so the 22 bytes of settings before it take the
    // file over.
    WriteTextFile(folder.File("telvo.ini"), big);
    Settings settings(folder.Path());
    ::testing::internal::CaptureStderr();
    settings.Load();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // 40 here would mean that the start of the file had been read in spite of its size.
    EXPECT_EQ(settings.volume, 100);
    EXPECT_NE(said.find("over 1 MiB"), std::string::npos) << said;
    // As with an unreadable file, a save would replace contents that were never loaded, so it is
    // refused and the text stays whole.
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(ReadTextFile(folder.File("telvo.ini")), big);
}

TEST(SettingsDeathTest, AReadOnlyFolderLosesTheRunsSettingsAndNothingElse) {
    TempFolder folder;
    const std::string before = "[Player]\nVolume=40000\n";
    WriteTextFile(folder.File("telvo.ini"), before);
    // The unprivileged child has to be able to read the file, or it would load the defaults and
    // never see the 40 it checks for.
    chmod(folder.File("telvo.ini").c_str(), 0644);
    MakeFolderReadOnly(folder.Path());
    // Exit code 0: loaded the old values and Save reported the failure without crashing.
    EXPECT_EXIT(
        {
            if (!BecomeUnprivileged()) _exit(2);
            Settings settings(folder.Path());
            settings.Load();
            if (settings.volume != 40) _exit(3);
            settings.volume = 90;
            _exit(settings.Save() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // The child's changes in memory are lost with it, but changes on disk would be visible here.
    EXPECT_EQ(ReadTextFile(folder.File("telvo.ini")), before);
}

TEST(SettingsDeathTest, AReadOnlyFolderWithoutAFileStillStartsWithDefaults) {
    TempFolder folder;
    MakeFolderReadOnly(folder.Path());
    // Exit code 2 means privileges could not be dropped, 3 that the defaults were not loaded, and
    // 1 that Save claimed success in a folder where it cannot create a file.
    EXPECT_EXIT(
        {
            if (!BecomeUnprivileged()) _exit(2);
            Settings settings(folder.Path());
            settings.Load();
            if (settings.volume != 100 || settings.scale != 1.0) _exit(3);
            _exit(settings.Save() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(PathExists(folder.File("telvo.ini")));
}

}  // namespace
