// LoadComments from a video path to laid-out comments: which file, counters, NG drops, start
// times, mail, bad files and their one message, and reloading for another picture size. Real
// files in a temporary folder, the real measurer and fonts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../app/TempFolder.h"
#include "TelvoPaths.h"
#include "engine/CommentEngine.h"
#include "platform/Fonts.h"
#include "platform/MessagePresenter.h"

namespace {

constexpr char kBadFileMessage[] = "XML読み込みエラー";

// Text and attributes go in unescaped, so a test can pass CDATA or whole attribute lists, and has
// to keep them well-formed itself.
std::string Chat(const std::string& text, const std::string& attributes = "") {
    return "<chat" + (attributes.empty() ? "" : " " + attributes) + ">" + text + "</chat>\n";
}

std::string Packet(const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<packet>\n" + children + "</packet>\n";
}

// The bytes of an NG word file: UTF-16LE with a byte-order mark.
std::string NgFileBytes(const std::u16string& lines) {
    std::string bytes = "\xff\xfe";
    // Low byte first: the digit 0 (U+0030) becomes 30 00 and ワ (U+30EF) becomes EF 30.
    for (char16_t unit : lines) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Keeps the engine's own order, so comparing with a list checks the sorting as well as the
// content.
std::vector<std::string> Texts(const CommentEngine& engine) {
    std::vector<std::string> texts;
    for (const auto& entry : engine.Comments()) texts.emplace_back(entry.second.text);
    return texts;
}

// Returns the first match or null. Most tests dereference the result at once, so the text must be
// one that is kept. The pointer leads into the engine's comments; look the text up again after
// another load.
const Comment* FindText(const CommentEngine& engine, const std::string& text) {
    for (const auto& entry : engine.Comments()) {
        if (entry.second.text == text) return &entry.second;
    }
    return nullptr;
}

// Each test gets a new folder, engine and recorder. The video a.flv is never created: only its
// path matters, as the comment file is looked for beside it.
class LoadCommentsTest : public testing::Test {
  protected:
    // The tests compare fonts and measured widths, so without the aliases the body is not run at
    // all.
    void SetUp() override { ASSERT_TRUE(InstallFontAliases()) << "no font alias file"; }

    std::string Video() const { return folder.File("a.flv"); }
    void WriteSidecar(const std::string& xml) { WriteTextFile(folder.File("a.xml"), xml); }
    // The defaults give the medium font 18 points; the tests that pass 1024, 768 and 2.0 get 36.
    bool Load(int width = 512, int height = 384, double scale = 1.0) {
        return engine.LoadComments(width, height, Video(), scale, messages);
    }
    void ExpectEmptyAndZero() {
        EXPECT_TRUE(engine.Comments().Empty());
        EXPECT_EQ(engine.Counters().commentCount, 0);
        EXPECT_EQ(engine.Counters().viewCount, 0);
        EXPECT_EQ(engine.Counters().mylistCount, 0);
    }

    TempFolder folder;
    CommentEngine engine;
    MessageRecorder messages;
};

TEST_F(LoadCommentsTest, ReadsTheSidecarAndLaysEveryCommentOut) {
    WriteSidecar(Packet("<thread last_res=\"2\"/>\n<view_counter video=\"345\" mylist=\"6\"/>\n" +
                        Chat("こんにちは", "vpos=\"150\" user_id=\"u1\"") +
                        Chat("first in time", "vpos=\"100\"")));
    // A second file that would also match the video's name, to show that the exact name is
    // preferred.
    WriteTextFile(folder.File("a 2.xml"), Packet(Chat("from the other file")));
    ASSERT_TRUE(Load());
    EXPECT_TRUE(messages.Messages().empty());
    // The file holds vpos 150 before 100, so this order comes from sorting by start time.
    EXPECT_EQ(Texts(engine), (std::vector<std::string>{"first in time", "こんにちは"}));
    EXPECT_EQ(engine.Counters().commentCount, 2);
    EXPECT_EQ(engine.Counters().viewCount, 345);
    EXPECT_EQ(engine.Counters().mylistCount, 6);
    EXPECT_EQ(engine.Cursor(), engine.Comments().begin());
    // One entry for each pixel row of the picture.
    EXPECT_EQ(engine.ScrollRows().size(), 384u);

    // Laid out with the engine's measurer at the picture's medium size.
    const Comment& hello = *FindText(engine, "こんにちは");
    // A measurer separate from the engine's own, so the expected size does not come from the
    // comment under test.
    TextMeasurer measurer;
    const TextExtent extent = measurer.Measure(engine.GetFont(18), "こんにちは");
    EXPECT_GT(extent.width, 0);
    EXPECT_EQ(hello.width, extent.width);
    EXPECT_EQ(hello.height, extent.height);
    EXPECT_EQ(hello.font, &engine.GetFont(18));
    // A scrolling comment starts just beyond the right edge, and row -1 means that it has not been
    // placed yet.
    EXPECT_EQ(hello.x, 512);
    EXPECT_EQ(hello.row, -1);
    // In its 3000 ms it has to cross the picture and its own width: at 88 pixels wide that is 600
    // / 3000 = 0.2 pixels per millisecond.
    EXPECT_DOUBLE_EQ(hello.speed, (512.0 + extent.width) / 3000.0);
    EXPECT_EQ(hello.userId, "u1");
    // Addresses are compared here and for the font, because comments point to the engine's shared
    // objects and hold no copies.
    EXPECT_EQ(hello.colour, &engine.Colour(CommentColourId::White));
}

TEST_F(LoadCommentsTest, FallsBackToTheFirstMatchingFileOfTheFolder) {
    // There is no a.xml here, so both files are candidates and exactly one of them may be read.
    WriteTextFile(folder.File("a 2.xml"), Packet(Chat("two")));
    WriteTextFile(folder.File("a 3.xml"), Packet(Chat("three")));
    ASSERT_TRUE(Load());
    EXPECT_EQ(Texts(engine), std::vector<std::string>{"two"});
}

TEST_F(LoadCommentsTest, WithoutAFileClearsEverythingAndSaysNothing) {
    WriteSidecar(Packet("<thread last_res=\"9\"/>" + Chat("old")));
    ASSERT_TRUE(Load());
    ASSERT_FALSE(engine.Comments().Empty());

    std::remove(folder.File("a.xml").c_str());
    // A missing file gives false without a message, unlike a bad one, yet the old comments and
    // counters must still go.
    EXPECT_FALSE(Load());
    EXPECT_TRUE(messages.Messages().empty());
    ExpectEmptyAndZero();
}

// ---- Counters ----

struct CounterCase {
    const char* name;
    std::string elements;  // thread and view_counter elements, before the chats
    int chats;
    int commentCount, viewCount, mylistCount;
};

void PrintTo(const CounterCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadCommentsCounterTest : public LoadCommentsTest,
                                public testing::WithParamInterface<CounterCase> {};

// The larger value wins: last_res 500 with 120 chats gives 500, and last_res 50 with 120 chats
// gives 120.
TEST_P(LoadCommentsCounterTest, TakesTheLargerOfLastResAndTheChatsSeen) {
    const CounterCase& c = GetParam();
    std::string chats;
    for (int i = 0; i < c.chats; ++i) chats += Chat("c" + std::to_string(i), "vpos=\"1\"");
    WriteSidecar(Packet(c.elements + chats));
    ASSERT_TRUE(Load());
    EXPECT_EQ(engine.Counters().commentCount, c.commentCount);
    EXPECT_EQ(engine.Counters().viewCount, c.viewCount);
    EXPECT_EQ(engine.Counters().mylistCount, c.mylistCount);
    // The counter may claim more than the file holds, but the comments kept are always the chats
    // really there.
    EXPECT_EQ(static_cast<int>(engine.Comments().Size()), c.chats);
}

// The last thread element replaces earlier ones before the comparison: 900, then 10, with 5 chats
// gives 10. Numbers are read up to the first character that does not fit, so " 99x" is 99, "+8" is
// 8 and "abc" is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadCommentsCounterTest,
    testing::Values(
        CounterCase{"LastResLarger", "<thread last_res=\"500\"/>", 120, 500, 0, 0},
        CounterCase{"ChatsLarger", "<thread last_res=\"50\"/>", 120, 120, 0, 0},
        CounterCase{"NoThread", "", 120, 120, 0, 0},
        CounterCase{"NegativeLastRes", "<thread last_res=\"-7\"/>", 3, 3, 0, 0},
        CounterCase{"LaterThreadWins", "<thread last_res=\"900\"/><thread last_res=\"10\"/>", 5, 10,
                    0, 0},
        CounterCase{"ViewCounter", "<view_counter video=\"12345\" mylist=\"67\"/>", 1, 1, 12345,
                    67},
        CounterCase{"ViewCounterWithoutVideo", "<view_counter mylist=\"67\"/>", 1, 1, 0, 67},
        CounterCase{"CountersAsStringToLong",
                    "<thread last_res=\" 99x\"/><view_counter video=\"abc\" mylist=\"+8\"/>", 2, 99,
                    0, 8},
        CounterCase{"NestedElementsIgnored",
                    "<group><thread last_res=\"700\"/><view_counter video=\"5\"/>"
                    "<chat>nested</chat></group>",
                    4, 4, 0, 0}),
    [](const testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

// ---- NG lists ----

TEST_F(LoadCommentsTest, DropsNgUsersAndWordsButCountsThem) {
    // Type 0 drops by user id and type 1 by a word anywhere in the text. Both are case-sensitive,
    // so BADUSER and Spoiler stay.
    engine.NgLists().LoadFromBytes(NgFileBytes(u"0,baduser\r\n1,NGワード\r\n1,spoiler\r\n"));
    WriteSidecar(Packet(Chat("kept 1", "user_id=\"u1\" vpos=\"1\"") +
                        Chat("by an NG user", "user_id=\"baduser\" vpos=\"2\"") +
                        Chat("has NGワード inside", "user_id=\"u2\" vpos=\"3\"") +
                        Chat("case differs: Spoiler", "user_id=\"u3\" vpos=\"4\"") +
                        Chat("kept 2", "user_id=\"BADUSER\" vpos=\"5\"") +
                        Chat("no user id", "vpos=\"6\"") +
                        Chat("spoiler", "user_id=\"u4\" vpos=\"7\"") +
                        Chat("last one", "user_id=\"u5\" vpos=\"8\"")));
    ASSERT_TRUE(Load());
    EXPECT_EQ(Texts(engine), (std::vector<std::string>{"kept 1", "case differs: Spoiler", "kept 2",
                                                       "no user id", "last one"}));
    // Three of the eight chats are dropped, but the counter takes in all of them.
    EXPECT_EQ(engine.Counters().commentCount, 8);
}

TEST_F(LoadCommentsTest, AnEmptyNgUserIdDropsCommentsWithoutAUserId) {
    // "0,," is how the NG file holds an empty user id; "0," alone holds nothing.
    engine.NgLists().LoadFromBytes(NgFileBytes(u"0,,\r\n"));
    // A missing user_id and an empty one are treated alike, so both of these chats match the empty
    // entry.
    WriteSidecar(Packet(Chat("anonymous") + Chat("named", "user_id=\"u\"") +
                        Chat("empty id", "user_id=\"\"")));
    ASSERT_TRUE(Load());
    EXPECT_EQ(Texts(engine), std::vector<std::string>{"named"});
    EXPECT_EQ(engine.Counters().commentCount, 3);
}

// ---- Start times ----

struct VposCase {
    const char* name;
    // Without a value the attribute is left out altogether, which is a different case from an
    // empty vpos="".
    std::optional<std::string> vpos;
    std::int32_t startMs;
};

void PrintTo(const VposCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadCommentsVposTest : public LoadCommentsTest,
                             public testing::WithParamInterface<VposCase> {};

TEST_P(LoadCommentsVposTest, StartsAtTenTimesVposAndLastsThreeSeconds) {
    const VposCase& c = GetParam();
    WriteSidecar(Packet(Chat("x", c.vpos ? "vpos=\"" + *c.vpos + "\"" : "")));
    ASSERT_TRUE(Load());
    ASSERT_EQ(engine.Comments().Size(), 1u);
    const Comment& comment = engine.Comments().begin()->second;
    EXPECT_EQ(comment.startMs, c.startMs);
    // Both sides are widened to 64 bits so that the sum cannot overflow for starts near the 32-bit
    // limit.
    EXPECT_EQ(std::int64_t{comment.endMs}, std::int64_t{c.startMs} + 3000);
}

// The latest start is 2147483647 - 3000 = 2147480647. 214748064 gives 2147480640 and is kept
// exactly; 214748300 gives 2147483000, which fits by itself, but its end would not, so it is
// lowered to the limit. At the negative end INT32_MIN needs no such margin, as the end lies above
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadCommentsVposTest,
    testing::Values(VposCase{"Absent", std::nullopt, 0}, VposCase{"Plain", "150", 1500},
                    VposCase{"SpaceAndSign", " -5", -50}, VposCase{"TrailingLetters", "12abc", 120},
                    VposCase{"NoDigits", "abc", 0}, VposCase{"Empty", "", 0},
                    // Beyond what 32-bit milliseconds hold: kept where the end still fits.
                    VposCase{"Huge", "99999999999", INT32_MAX - 3000},
                    VposCase{"JustTooLargeForTheEnd", "214748300", INT32_MAX - 3000},
                    VposCase{"LargestExact", "214748064", 2147480640},
                    VposCase{"HugeNegative", "-99999999999", INT32_MIN}),
    [](const testing::TestParamInfo<VposCase>& info) { return std::string(info.param.name); });

TEST_F(LoadCommentsTest, KeepsFileOrderForEqualStartsAndPutsNegativeStartsLast) {
    // vpos -1 is the smallest number here and still comes last. The two chats at 100 keep the
    // order of the file.
    WriteSidecar(Packet(Chat("late", "vpos=\"500\"") + Chat("negative", "vpos=\"-1\"") +
                        Chat("tie 1", "vpos=\"100\"") + Chat("tie 2", "vpos=\"100\"") +
                        Chat("early", "vpos=\"0\"")));
    ASSERT_TRUE(Load());
    EXPECT_EQ(Texts(engine),
              (std::vector<std::string>{"early", "tie 1", "tie 2", "late", "negative"}));
}

// ---- Files large enough to be kept on a second thread ----

// Far more chats than one hand-over between the reading thread and the one that keeps them.
constexpr int kManyChats = 40000;

// The callbacks get the chat's index, so the same functions that write the file can later compute
// what should come out of it.
std::string ManyChats(int n, const std::function<std::string(int)>& attributes,
                      const std::function<std::string(int)>& text) {
    std::string chats;
    for (int i = 0; i < n; ++i) chats += Chat(text(i), attributes(i));
    return chats;
}

// Everything is a function of the index and must give the same answer each time, because the test
// calls it once to write the file and again to work out the expected order.
struct LargeFileCase {
    const char* name;
    std::u16string ngFile;
    std::function<int(int)> vpos;            // of the ith chat
    std::function<std::string(int)> userId;  // likewise
    std::function<std::string(int)> text;    // likewise
    // Has to agree with ngFile, userId and text: it states the expected result apart from the
    // engine's own matching.
    std::function<bool(int)> dropped;        // by the NG lists
};

void PrintTo(const LargeFileCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadCommentsLargeFileTest : public LoadCommentsTest,
                                  public testing::WithParamInterface<LargeFileCase> {};

TEST_P(LoadCommentsLargeFileTest, KeepsWhatTheListsLeaveInStartThenFileOrder) {
    const LargeFileCase& c = GetParam();
    engine.NgLists().LoadFromBytes(NgFileBytes(c.ngFile));
    // The thread element stands before the chats and the view_counter after them, so counters must
    // be picked up on both sides of the long run.
    WriteSidecar(Packet("<thread last_res=\"7\"/>" +
                        ManyChats(
                            kManyChats,
                            [&](int i) {
                                return "vpos=\"" + std::to_string(c.vpos(i)) + "\" user_id=\"" +
                                       c.userId(i) + "\"";
                            },
                            c.text) +
                        "<view_counter video=\"99\" mylist=\"5\"/>"));
    ASSERT_TRUE(Load());

    // Negative starts sort after every other start.
    std::vector<std::pair<std::int64_t, int>> order;
    // Pairs each kept chat's sort key with its index. Negative starts share the largest key, so
    // they go to the end and stay in file order among themselves.
    for (int i = 0; i < kManyChats; ++i) {
        if (!c.dropped(i)) order.emplace_back(c.vpos(i) < 0 ? INT64_MAX : c.vpos(i), i);
    }
    // The sort has to be stable: with equal keys std::sort could reorder chats, and the expected
    // list would no longer follow the file.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> expected;
    for (const auto& kept : order) expected.push_back(c.text(kept.second));
    EXPECT_EQ(Texts(engine), expected);
    // The count is 40000 in both cases: last_res is only 7, and dropped chats are counted too.
    EXPECT_EQ(engine.Counters().commentCount, kManyChats);
    EXPECT_EQ(engine.Counters().viewCount, 99);
    EXPECT_EQ(engine.Counters().mylistCount, 5);
}

// In the first case 7919 % 40 is 39, so the starts run 0, 39, 38 and so on, and about a thousand
// chats share each one. In the second the starts fall from 40000 to 1, so the result is the file
// in reverse, less every chat whose index divides by 7 (user) or by 13 (word).
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadCommentsLargeFileTest,
    testing::Values(
        // Few distinct starts, so that most ties span hand-overs; a few negative ones.
        LargeFileCase{"TiesAcrossHandOvers", u"",
                      [](int i) { return i % 997 == 0 ? -5 : (i * 7919) % 40; },
                      [](int i) { return "u" + std::to_string(i % 100); },
                      [](int i) { return "c" + std::to_string(i); }, [](int) { return false; }},
        LargeFileCase{"NgUsersAndWords", u"0,baduser\r\n1,spoiler\r\n",
                      [](int i) { return kManyChats - i; },
                      [](int i) { return i % 7 == 0 ? "baduser" : "u" + std::to_string(i % 100); },
                      [](int i) { return (i % 13 == 0 ? "a spoiler " : "c ") + std::to_string(i); },
                      [](int i) { return i % 7 == 0 || i % 13 == 0; }}),
    [](const testing::TestParamInfo<LargeFileCase>& info) { return std::string(info.param.name); });

TEST_F(LoadCommentsTest, TellsProgressOnTheLoadingThreadUpToTheWholeFile) {
    WriteSidecar(Packet(ManyChats(
        kManyChats, [](int i) { return "vpos=\"" + std::to_string(i) + "\""; },
        [](int i) { return "a comment long enough to fill the file " + std::to_string(i); })));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    bool elsewhere = false;
    const std::thread::id loading = std::this_thread::get_id();
    ASSERT_TRUE(engine.LoadComments(512, 384, Video(), 1.0, messages,
                                    [&](std::uint64_t read, std::uint64_t total) {
                                        // The |= keeps the flag set once a single call has come
                                        // from another thread, whatever later calls do.
                                        elsewhere |= std::this_thread::get_id() != loading;
                                        calls.emplace_back(read, total);
                                    }));
    EXPECT_FALSE(elsewhere);
    // More than two calls means that progress is told along the way and not just at the start and
    // the end.
    ASSERT_GT(calls.size(), 2u);
    // The last call must report everything as read, or a progress display would stop short of
    // full.
    EXPECT_EQ(calls.back().first, calls.back().second);
    EXPECT_EQ(static_cast<int>(engine.Comments().Size()), kManyChats);
}

// ---- Mail and text ----

TEST_F(LoadCommentsTest, InterpretsMailForSizePositionAndColour) {
    // The words of the mail may come in any order, and 184 changes none of the three properties
    // checked here.
    WriteSidecar(Packet(Chat("big top red", "mail=\"184 big ue red\"") +
                        Chat("small bottom", "mail=\"shita small\"") +
                        Chat("plain", "mail=\"184\"")));
    // Scale 2 doubles the point sizes: medium goes from 18 to 36 and big from 29 to 58.
    ASSERT_TRUE(Load(1024, 768, 2.0));
    const Comment& big = *FindText(engine, "big top red");
    EXPECT_EQ(big.position, CommentPosition::Top);
    EXPECT_EQ(big.colour, &engine.Colour(CommentColourId::Red));
    EXPECT_EQ(big.font, &engine.GetFont(58));
    // The mail is kept as written, including the words that were interpreted.
    EXPECT_EQ(big.mail, "184 big ue red");
    const Comment& small = *FindText(engine, "small bottom");
    EXPECT_EQ(small.position, CommentPosition::Bottom);
    EXPECT_EQ(small.font, &engine.GetFont(22));
    const Comment& plain = *FindText(engine, "plain");
    EXPECT_EQ(plain.position, CommentPosition::Scroll);
    EXPECT_EQ(plain.font, &engine.GetFont(36));
    EXPECT_EQ(plain.colour, &engine.Colour(CommentColourId::White));
}

TEST_F(LoadCommentsTest, WhiteSpaceOnlyTextIsEmptyAndCdataIsKept) {
    WriteSidecar(Packet(Chat("   ", "vpos=\"1\"") + Chat("<![CDATA[ <i>x</i> ]]>", "vpos=\"2\"") +
                        Chat("  inner  ", "vpos=\"3\"")));
    ASSERT_TRUE(Load());
    // Only text made up wholly of white space is emptied. Spaces around other text stay, and
    // markup inside CDATA is plain text.
    EXPECT_EQ(Texts(engine), (std::vector<std::string>{"", " <i>x</i> ", "  inner  "}));
    // The blank chat has the lowest vpos and so comes first; it is kept as a comment with no
    // width.
    EXPECT_EQ(engine.Comments().begin()->second.width, 0);
}

TEST_F(LoadCommentsTest, NestedChatsAreNeitherReadNorCounted) {
    // Only chats directly under the root count. The last one is itself direct, so its own text is
    // kept while the chat inside it adds neither text nor a count.
    WriteSidecar(Packet(Chat("direct 1") + "<group>" + Chat("nested") + "</group>" +
                        "<chat><chat>inner</chat>outer</chat>"));
    ASSERT_TRUE(Load());
    EXPECT_EQ(Texts(engine), (std::vector<std::string>{"direct 1", "outer"}));
    EXPECT_EQ(engine.Counters().commentCount, 2);
}

TEST_F(LoadCommentsTest, ReadsAUtf16FileWithByteOrderMark) {
    // The file's bytes are copied unchanged under the sidecar's name, so the encoding has to be
    // recognised from the file itself.
    WriteSidecar(ReadTextFile(std::string(TELVO_TEST_DATA_DIR) + "/comments/utf16le-bom.xml"));
    ASSERT_TRUE(Load());
    EXPECT_EQ(Texts(engine), (std::vector<std::string>{"ｗ", "テスト"}));
    EXPECT_EQ(engine.Counters().commentCount, 2);
}

// ---- Files that cannot be read ----

struct BadFileCase {
    const char* name;
    // Written as the whole sidecar, without Packet around it, so that the document itself can be
    // broken.
    std::string content;
};

void PrintTo(const BadFileCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadCommentsBadFileTest : public LoadCommentsTest,
                                public testing::WithParamInterface<BadFileCase> {};

TEST_P(LoadCommentsBadFileTest, ShowsOneMessageAndLeavesNothing) {
    // A first load fills comments, counters and rows for a 384-row picture.
    WriteSidecar(Packet("<thread last_res=\"5\"/>" + Chat("old")));
    ASSERT_TRUE(Load());

    // What comes before the fault (counters, chats) must not survive it.
    WriteSidecar(GetParam().content);
    // The size differs from the first load so that the checks below can tell what a failed load
    // has updated from what it left alone.
    EXPECT_FALSE(Load(1024, 768, 2.0));
    // The recorder also covers the first load, so this shows that the good file gave no message
    // and the bad one exactly one.
    EXPECT_EQ(messages.Messages(), std::vector<std::string>{kBadFileMessage});
    ExpectEmptyAndZero();
    // The old comments are gone, so the cursor must not be left pointing at one of them.
    EXPECT_EQ(engine.Cursor(), engine.Comments().end());
    // The rows were not replaced, as the file never got to layout.
    EXPECT_EQ(engine.ScrollRows().size(), 384u);
    // The picture's size is taken over even though the load fails, while the rows still have the
    // old height.
    EXPECT_EQ(engine.PictureHeight(), 768);
}

// Several cases put valid counters and chats before the fault, so values already read have to be
// thrown away. The byte FF never occurs in valid UTF-8, and the chat closed by the packet's end
// tag is a mismatch that shows only at the very end.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadCommentsBadFileTest,
    testing::Values(
        BadFileCase{"Truncated",
                    "<packet><thread last_res=\"500\"/>"
                    "<view_counter video=\"3\" mylist=\"4\"/><chat>a</chat><chat>b"},
        BadFileCase{"Empty", ""}, BadFileCase{"NotXml", "this is not xml"},
        BadFileCase{"InvalidUtf8AfterComments",
                    "<packet><thread last_res=\"500\"/><chat>a</chat><chat>\xff</chat></packet>"},
        // Found bad only after many chats went to the second thread.
        BadFileCase{"MalformedAfterManyChats",
                    "<packet><thread last_res=\"500\"/>" +
                        ManyChats(
                            kManyChats, [](int) { return std::string("vpos=\"1\""); },
                            [](int i) { return "c" + std::to_string(i); }) +
                        "<chat>b</packet>"},
        BadFileCase{"EntityBombInAttribute",
                    ReadTextFile(std::string(TELVO_TEST_DATA_DIR) +
                                 "/comments/entity-bomb-in-attribute.xml")}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST_F(LoadCommentsTest, AFolderNamedLikeTheCommentFileIsUnreadable) {
    // The name is found but cannot be read as a file, so this counts as a bad file with a message
    // and not as a missing one.
    ASSERT_EQ(mkdir(folder.File("a.xml").c_str(), 0700), 0);
    EXPECT_FALSE(Load());
    EXPECT_EQ(messages.Messages(), std::vector<std::string>{kBadFileMessage});
    ExpectEmptyAndZero();
}

// ---- Reloading ----

TEST_F(LoadCommentsTest, ASecondLoadForAnotherSizeLaysTheSameCommentsOutAgain) {
    // Three starts (1000, 500 and 700 ms) that are all on screen at 1500 ms, so the placement pass
    // below has every comment to work on.
    WriteSidecar(Packet("<thread last_res=\"10\"/>" + Chat("scrolling text", "vpos=\"100\"") +
                        Chat("big one", "vpos=\"50\" mail=\"big\"") +
                        Chat(std::string(80, 'W'), "vpos=\"70\"")));
    ASSERT_TRUE(Load(512, 384, 1.0));
    const std::vector<std::string> textsAtOne = Texts(engine);
    // The height is copied as a number because the second load lays the comments out afresh.
    const int smallHeight = FindText(engine, "scrolling text")->height;
    engine.PlaceVisibleComments(1500, nullptr);  // gives rows, moves the cursor
    ASSERT_NE(engine.Cursor(), engine.Comments().end());

    ASSERT_TRUE(Load(1024, 768, 2.0));
    // The same texts in the same order: the size of the picture affects layout only.
    EXPECT_EQ(Texts(engine), textsAtOne);
    EXPECT_EQ(engine.Counters().commentCount, 10);
    // The placement pass had moved the cursor, so the new load must set it back to the start.
    EXPECT_EQ(engine.Cursor(), engine.Comments().begin());
    EXPECT_EQ(engine.ScrollRows().size(), 768u);
    const Comment& text = *FindText(engine, "scrolling text");
    EXPECT_EQ(text.font, &engine.GetFont(36));
    EXPECT_GT(text.height, smallHeight);
    EXPECT_EQ(text.x, 1024);
    // The earlier pass may have given this comment a row in the smaller picture, which must not
    // carry over.
    EXPECT_EQ(text.row, -1);
    EXPECT_EQ(FindText(engine, "big one")->font, &engine.GetFont(58));
    // The long text is shrunk to the new width.
    const Comment& wide = *FindText(engine, std::string(80, 'W'));
    // 80 letters are too wide at 36 points, so the font gets smaller and the width comes out as
    // exactly that of the picture.
    EXPECT_EQ(wide.width, 1024);
    EXPECT_LT(wide.font->PointSize(), 36);
    EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
