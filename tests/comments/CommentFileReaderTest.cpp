// The comment XML reader: which elements it reports, how it reads a chat's text and attributes,
// encodings, and bad input that must fail cleanly (or load) without crashing or blowing up.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "../app/TempFolder.h"
#include "RecordingCommentHandler.h"
#include "TelvoPaths.h"
#include "comments/CommentFileReader.h"

namespace {

// Every element as a line, and the chats whole.
class RecordingHandler final : public RecordingCommentHandler {
  public:
    // The base class adds the chat's line to events; the copy kept here lets tests look at single
    // fields after the read, whatever the reader does with its own object.
    void OnChat(CommentFileChat& chat) override {
        RecordingCommentHandler::OnChat(chat);
        chats.push_back(chat);
    }

    // In document order, so chats[0] is the first chat reported.
    std::vector<CommentFileChat> chats;
};

std::string DataFile(const std::string& name) {
    return std::string(TELVO_TEST_DATA_DIR) + "/comments/" + name;
}

// ---- Which elements are read ----

TEST(CommentFileReader, ReportsTheRootsThreadViewCounterAndChatChildrenInOrder) {
    RecordingHandler handler;
    // Only direct children of the root with the exact, unprefixed names count. The chats inside
    // "other" and inside another chat, the one written "Chat", the one with a prefix and the inner
    // thread must all stay out of the events.
    const char* xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<packet>\n"
        "  <chat vpos=\"10\" user_id=\"a\" mail=\"red\">first</chat>\n"
        "  <thread thread=\"9\" last_res=\"500\" ticket=\"x\"/>\n"
        "  <view_counter video=\"1234\" id=\"sm9\" mylist=\"56\"/>\n"
        "  <other><chat vpos=\"1\">nested in other</chat></other>\n"
        "  <chat vpos=\"20\"><chat vpos=\"2\">nested in chat</chat>outer</chat>\n"
        "  <Chat vpos=\"3\">wrong case</Chat>\n"
        "  <x:chat xmlns:x=\"urn:x\" vpos=\"4\">prefixed</x:chat>\n"
        "  <thread last_res=\"7\"><thread last_res=\"8\"/></thread>\n"
        "</packet>\n";
    ASSERT_EQ(ReadCommentXml(xml, handler), CommentFileResult::Read);
    // A chat's line holds vpos, user id, mail and text; a thread's holds last_res, and a
    // view_counter's holds video, then mylist. Other attributes, such as ticket, leave no trace.
    const std::vector<std::string> expected = {
        "chat 10 [a] [red] [first]", "thread 500", "view_counter 1234 56",
        "chat 20 [] [] [outer]",     "thread 7",
    };
    EXPECT_EQ(handler.events, expected);
}

TEST(CommentFileReader, AnyRootNameWorksAndARootChatIsNotAComment) {
    // The element name alone is not enough: this chat is the root itself, not a child of it, so
    // the document reads well but reports nothing.
    RecordingHandler rootIsChat;
    ASSERT_EQ(ReadCommentXml("<chat vpos=\"1\">alone</chat>", rootIsChat), CommentFileResult::Read);
    EXPECT_TRUE(rootIsChat.events.empty());

    RecordingHandler otherRoot;
    ASSERT_EQ(ReadCommentXml("<r><chat vpos=\"1\">x</chat></r>", otherRoot),
              CommentFileResult::Read);
    EXPECT_EQ(otherRoot.events, std::vector<std::string>{"chat 1 [] [] [x]"});
}

TEST(CommentFileReader, AttributesHaveEntitiesResolvedAndAbsentOnesAreEmptyOrZero) {
    RecordingHandler handler;
    ASSERT_EQ(ReadCommentXml("<p><chat user_id=\"a&amp;b&#x41;\" mail=\"&lt;big&gt; &quot;\"/>"
                             "<chat/><view_counter mylist=\"3\"/><thread/></p>",
                             handler),
              CommentFileResult::Read);
    // &#x41; is the letter A, so the user id ends up as "a&bA". A missing text attribute cannot be
    // told from an empty one, nor a missing number from 0.
    const std::vector<std::string> expected = {"chat 0 [a&bA] [<big> \"] []", "chat 0 [] [] []",
                                               "view_counter 0 3", "thread 0"};
    EXPECT_EQ(handler.events, expected);
}

TEST(CommentFileReader, IntegerAttributesFollowTheStringToLongRules) {
    RecordingHandler handler;
    // In the last chat &#9; is resolved to a tab before the number is read, so it is skipped as
    // leading white space and +7 gives 7.
    ASSERT_EQ(ReadCommentXml("<p><chat vpos=\" -5\"/><chat vpos=\"12abc\"/><chat vpos=\"abc\"/>"
                             "<chat vpos=\"99999999999\"/><chat vpos=\"&#9;+7\"/></p>",
                             handler),
              CommentFileResult::Read);
    ASSERT_EQ(handler.chats.size(), 5u);
    EXPECT_EQ(handler.chats[0].vpos, -5);
    EXPECT_EQ(handler.chats[1].vpos, 12);
    EXPECT_EQ(handler.chats[2].vpos, 0);
    EXPECT_EQ(handler.chats[3].vpos, INT32_MAX);
    EXPECT_EQ(handler.chats[4].vpos, 7);
}

// ---- A chat's text: its first text or CDATA child, white-space-only text skipped ----

struct TextCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* content;  // between <chat> and </chat>
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class ChatTextTest : public testing::TestWithParam<TextCase> {};

// Each content is wrapped in a chat and followed by a plain second one, so exactly two chats must
// come out whatever the content is.
TEST_P(ChatTextTest, IsTheFirstTextOrCdataChild) {
    const TextCase& c = GetParam();
    RecordingHandler handler;
    const std::string xml = std::string("<packet><chat vpos=\"1\">") + c.content +
                            "</chat><chat vpos=\"2\">next</chat></packet>";
    ASSERT_EQ(ReadCommentXml(xml, handler), CommentFileResult::Read);
    ASSERT_EQ(handler.chats.size(), 2u);
    EXPECT_EQ(handler.chats[0].text, c.text);
    // Nothing of one chat leaks into the next.
    EXPECT_EQ(handler.chats[1].text, "next");
}

// Whether a text is blank is judged after references are resolved, so &#32;&#10; is skipped like
// typed spaces. CDATA is not skipped for being blank or empty: an empty section settles the text
// as "" and hides what follows it. A comment, a processing instruction or a child element ends a
// text node, so "a<!--c-->b" gives only "a", but references do not: "a&amp;b" stays one text. A
// text that is taken keeps its outer spaces, as in "  y" after a child.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatTextTest,
    testing::Values(TextCase{"Plain", "abc", "abc"}, TextCase{"Empty", "", ""},
                    TextCase{"SpacesOnly", "   ", ""},
                    TextCase{"MixedWhiteSpaceOnly", "\n\t \r\n ", ""},
                    TextCase{"WhiteSpaceByReferences", "&#32;&#10;", ""},
                    TextCase{"InnerWhiteSpaceKept", "  a  b  ", "  a  b  "},
                    TextCase{"LeadingNewlineKept", "\n  a", "\n  a"},
                    TextCase{"LineEndsNormalised", "a\r\nb", "a\nb"},
                    TextCase{"AdjacentReferencesMerge", "a&amp;b&lt;c&#x3042;", "a&b<cあ"},
                    TextCase{"Cdata", "<![CDATA[ <b>raw</b> ]]>", " <b>raw</b> "},
                    TextCase{"CdataWhiteSpaceKept", "<![CDATA[   ]]>", "   "},
                    TextCase{"EmptyCdataCountsAsFirst", "<![CDATA[]]>after", ""},
                    TextCase{"WhiteSpaceBeforeCdataSkipped", "  <![CDATA[x]]>", "x"},
                    TextCase{"TextBeforeCdataWins", "a<![CDATA[x]]>", "a"},
                    TextCase{"CommentEndsTheTextNode", "a<!--c-->b", "a"},
                    TextCase{"CommentBeforeTextSkipped", "<!--c-->b", "b"},
                    TextCase{"ProcessingInstructionEndsTheTextNode", "a<?pi x?>b", "a"},
                    TextCase{"ProcessingInstructionSkipped", "<?pi x?>b", "b"},
                    TextCase{"ChildElementTextIgnored", "<b>x</b>tail", "tail"},
                    TextCase{"OnlyAChildElement", "<b>x</b>", ""},
                    TextCase{"WhiteSpaceAroundChildSkipped", "  <b>x</b>  y", "  y"},
                    TextCase{"TextBeforeChildWins", "a<b>x</b>y", "a"},
                    TextCase{"CdataInsideChildIgnored", "<b><![CDATA[x]]></b>", ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// ---- Encodings ----

struct EncodingCase {
    // Relative to the comments folder of the test data.
    const char* file;
    // Expected in UTF-8 like the rest of this source, whatever encoding the file itself uses.
    const char* firstText;
    const char* secondText;
};

void PrintTo(const EncodingCase& c, std::ostream* out) {
    *out << c.file;
}

class EncodingTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, IsTakenFromTheByteOrderMarkOrDeclaration) {
    const EncodingCase& c = GetParam();
    RecordingHandler handler;
    ASSERT_EQ(ReadCommentFile(DataFile(c.file), handler), CommentFileResult::Read);
    // The files share one structure: a thread with last_res 2, a chat at 150 with a user and mail,
    // and a chat at 7 without them. Only the two texts vary from row to row.
    const std::vector<std::string> expected = {
        "thread 2", std::string("chat 150 [u1] [red] [") + c.firstText + "]",
        std::string("chat 7 [] [] [") + c.secondText + "]"};
    EXPECT_EQ(handler.events, expected);
}

// The first three are told by their byte order mark, the others by their declaration. The € sign
// sets windows-1252 apart from ISO-8859-1, which does not have it.
INSTANTIATE_TEST_SUITE_P(Files, EncodingTest,
                         testing::Values(EncodingCase{"utf8-bom.xml", "テスト", "ｗ"},
                                         EncodingCase{"utf16le-bom.xml", "テスト", "ｗ"},
                                         EncodingCase{"utf16be-bom.xml", "テスト", "ｗ"},
                                         EncodingCase{"shift-jis-declared.xml", "テスト", "ｗ"},
                                         EncodingCase{"euc-jp-declared.xml", "テスト", "ｗ"},
                                         EncodingCase{"windows-1252-declared.xml", "café €", "w"}));

// ---- Bad input: a clean failure, never a crash, hang or runaway memory ----

struct MalformedCase {
    const char* name;
    std::string xml;
};

void PrintTo(const MalformedCase& c, std::ostream* out) {
    *out << c.name;
}

class MalformedTest : public testing::TestWithParam<MalformedCase> {};

// Only the result is compared. A document such as the truncated one holds a complete chat before
// its fault, and this test says nothing about whether it was reported.
TEST_P(MalformedTest, IsReportedAsMalformed) {
    RecordingHandler handler;
    EXPECT_EQ(ReadCommentXml(GetParam().xml, handler), CommentFileResult::Malformed);
}

// Some of these break the XML grammar, such as two roots or a repeated attribute, and others the
// encoding: C0 AF is an overlong form of "/", which UTF-8 forbids. The UTF-16 case declares
// two-byte units while its bytes are plain ASCII. An entity without a declaration is an error too,
// unlike the declared ones further down.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTest,
    testing::Values(MalformedCase{"Empty", ""}, MalformedCase{"NotXml", "hello"},
                    MalformedCase{"Truncated", "<packet><chat vpos=\"1\">a</chat><chat"},
                    MalformedCase{"Unclosed", "<packet><chat>a</chat>"},
                    MalformedCase{"Mismatched", "<packet><chat>a</thread></packet>"},
                    MalformedCase{"TwoRoots", "<a/><b/>"},
                    MalformedCase{"DuplicateAttribute", "<p><chat vpos=\"1\" vpos=\"2\"/></p>"},
                    MalformedCase{"UndefinedEntity", "<p><chat>&nosuch;</chat></p>"},
                    MalformedCase{"InvalidUtf8", "<p><chat>\xff\xfe</chat></p>"},
                    MalformedCase{"OverlongUtf8", "<p><chat>\xc0\xaf</chat></p>"},
                    MalformedCase{"NulCharacter", std::string("<p><chat>a\0b</chat></p>", 22)},
                    MalformedCase{"UnknownEncoding",
                                  "<?xml version=\"1.0\" encoding=\"x-no-such\"?><p><chat/></p>"},
                    MalformedCase{"StatefulEncoding",
                                  "<?xml version=\"1.0\" encoding=\"UTF-7\"?><p><chat/></p>"},
                    MalformedCase{"Utf16DeclaredWithoutBom",
                                  "<?xml version=\"1.0\" encoding=\"UTF-16\"?><p><chat/></p>"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

struct MalformedFileCase {
    const char* file;
    // Complete chats handed over before the reader met the fault.
    int chatsBeforeTheFault;
};

void PrintTo(const MalformedFileCase& c, std::ostream* out) {
    *out << c.file;
}

class MalformedFileTest : public testing::TestWithParam<MalformedFileCase> {};

// Chats reach the handler while the document is still being parsed, so a failure does not take
// back those already reported. A caller that wants all or nothing has to discard them itself when
// the result is Malformed.
TEST_P(MalformedFileTest, FailsAfterReportingOnlyWhatCameBefore) {
    RecordingHandler handler;
    EXPECT_EQ(ReadCommentFile(DataFile(GetParam().file), handler), CommentFileResult::Malformed);
    EXPECT_EQ(static_cast<int>(handler.chats.size()), GetParam().chatsBeforeTheFault);
}

// An unknown encoding stops the read at the declaration, before any chat. The chat whose attribute
// holds the entity bomb is not reported either, since its attributes never resolve.
INSTANTIATE_TEST_SUITE_P(Files, MalformedFileTest,
                         testing::Values(MalformedFileCase{"truncated-in-text.xml", 1},
                                         MalformedFileCase{"invalid-utf8.xml", 1},
                                         MalformedFileCase{"unknown-encoding.xml", 0},
                                         MalformedFileCase{"entity-bomb-in-attribute.xml", 0}));

TEST(CommentFileReader, EntityBombInTextIsDroppedNotExpanded) {
    RecordingHandler handler;
    // A steady clock, so that a change of the system time cannot disturb the measurement.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(ReadCommentFile(DataFile("entity-bomb-in-text.xml"), handler),
              CommentFileResult::Read);
    // The dropped reference does not end the text: the parts on both sides of it join into one,
    // where a comment between them would have cut the text at "before".
    const std::vector<std::string> expected = {"chat 1 [] [] [beforeafter]", "chat 2 [] [] [next]"};
    EXPECT_EQ(handler.events, expected);
    // A billion expansions would take minutes; dropped, the reference costs nothing.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(CommentFileReader, DeclaredEntitiesResolveInAttributesAndDropFromText) {
    RecordingHandler handler;
    // The same entity is used in both places. The attribute gets its value, "big red", while the
    // text loses the reference and becomes "ab".
    ASSERT_EQ(ReadCommentXml("<!DOCTYPE p [<!ENTITY e \"big\">]>"
                             "<p><chat mail=\"&e; red\">a&e;b</chat></p>",
                             handler),
              CommentFileResult::Read);
    EXPECT_EQ(handler.events, std::vector<std::string>{"chat 0 [] [big red] [ab]"});
}

TEST(CommentFileReader, QuadraticBlowupInAttributesIsRefused) {
    // One 20 kB entity used 2,000 times in an attribute: 40 MB from a 60 kB file.
    const std::string chunk(20000, 'x');
    std::string refs;
    for (int i = 0; i < 2000; ++i) refs += "&e;";
    const std::string xml =
        "<!DOCTYPE p [<!ENTITY e \"" + chunk + "\">]><p><chat mail=\"" + refs + "\"/></p>";
    RecordingHandler handler;
    // This counts as Malformed; TooLarge is kept for the bounds on file size and chats.
    EXPECT_EQ(ReadCommentXml(xml, handler), CommentFileResult::Malformed);
}

TEST(CommentFileReader, HundredThousandDeepNestingIsReadWithoutItsChats) {
    // Depth has to be counted exactly over all these levels. Were the count off after the closing
    // tags, the chat at 3 would be lost; were it capped on the way down, the chat at 2 might pass
    // for a child of the root.
    const int depth = 100000;
    std::string xml = "<packet><chat vpos=\"1\">before</chat>";
    for (int i = 0; i < depth; ++i) xml += "<d>";
    xml += "<chat vpos=\"2\">deep</chat>";
    for (int i = 0; i < depth; ++i) xml += "</d>";
    xml += "<chat vpos=\"3\">after</chat></packet>";
    RecordingHandler handler;
    ASSERT_EQ(ReadCommentXml(xml, handler), CommentFileResult::Read);
    const std::vector<std::string> expected = {"chat 1 [] [] [before]", "chat 3 [] [] [after]"};
    EXPECT_EQ(handler.events, expected);

    // Cut off inside the nesting: malformed, not a crash.
    RecordingHandler truncated;
    // The opening tags take 300,000 bytes and the closing ones 400,000, so half of the document
    // ends among the closing tags, with about 12,500 of them read and the rest of the elements
    // still open.
    EXPECT_EQ(ReadCommentXml(xml.substr(0, xml.size() / 2), truncated),
              CommentFileResult::Malformed);
}

// ---- Pieces and files ----

TEST(CommentFileReader, GivesTheSameElementsWhateverTheDocumentIsCutInto) {
    // A byte order mark, characters of several bytes, a reference, a comment and a CDATA section
    // are all present, so that cutting at each byte splits every one of them somewhere.
    const std::string xml =
        "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"utf-8\"?><packet>"
        "<thread last_res=\"3\"/><chat vpos=\"150\" user_id=\"u\" mail=\"big\">こん&amp;にちは"
        "<!--x-->tail</chat><chat vpos=\"2\"><![CDATA[ c ]]></chat>"
        "<chat vpos=\"3\">  </chat></packet>";
    RecordingHandler whole;
    ASSERT_EQ(ReadCommentXml(xml, whole), CommentFileResult::Read);
    // Checks the whole read first: two readers that both reported nothing would compare as equal.
    ASSERT_EQ(whole.chats.size(), 3u);
    // The comment ends the text node, so "tail" is left out, while &amp; stays within the text.
    EXPECT_EQ(whole.chats[0].text, "こん&にちは");

    RecordingHandler byteByByte;
    CommentXmlReader reader(byteByByte);
    // The flag says whether the piece is the last one, so it stays false here even for the final
    // byte.
    for (char c : xml) ASSERT_TRUE(reader.Feed(std::string_view(&c, 1), false));
    // An empty last piece is allowed and only ends the document; elements left open would be found
    // at this call.
    ASSERT_TRUE(reader.Feed({}, true));
    EXPECT_EQ(byteByByte.events, whole.events);
}

TEST(CommentFileReader, AFailedReaderStaysFailed) {
    RecordingHandler handler;
    CommentXmlReader reader(handler);
    // The closing tag does not match the open "a", so the fault lies within this piece, before the
    // end of the document.
    EXPECT_FALSE(reader.Feed("<p><a></b>", false));
    // The chat here must not be parsed as if the document went on; the events stay empty.
    EXPECT_FALSE(reader.Feed("<chat vpos=\"1\">x</chat></p>", true));
    // A failed reader hands out no buffer, so a caller must check for null before writing into it.
    EXPECT_EQ(reader.Buffer(16), nullptr);
    EXPECT_TRUE(handler.events.empty());
}

TEST(CommentFileReader, ReadsAFileLargerThanOneReadAcrossItsPieces) {
    TempFolder folder;
    std::string xml = "<packet>";
    const int count = 20000;  // about 1 MB, several reads
    for (int i = 0; i < count; ++i) {
        xml += "<chat vpos=\"" + std::to_string(i) + "\" user_id=\"user" + std::to_string(i) +
               "\">コメント" + std::to_string(i) + "</chat>\n";
    }
    xml += "</packet>";
    WriteTextFile(folder.File("big.xml"), xml);
    RecordingHandler handler;
    ASSERT_EQ(ReadCommentFile(folder.File("big.xml"), handler), CommentFileResult::Read);
    ASSERT_EQ(static_cast<int>(handler.chats.size()), count);
    // Steps of 997 sample 21 chats spread over the whole file, so an error where two pieces meet
    // is likely to show in the numbers, ids or texts. The count above already catches a lost chat.
    for (int i = 0; i < count; i += 997) {
        EXPECT_EQ(handler.chats[i].vpos, i);
        EXPECT_EQ(handler.chats[i].userId, "user" + std::to_string(i));
        EXPECT_EQ(handler.chats[i].text, "コメント" + std::to_string(i));
    }
}

TEST(CommentFileReader, WhatIsNotARegularFileCannotBeOpened) {
    TempFolder folder;
    ASSERT_EQ(mkdir(folder.File("dir.xml").c_str(), 0700), 0);
    // Like the folder, the FIFO exists under an .xml name, so existence alone does not make a path
    // readable. All three paths give the same result.
    ASSERT_EQ(mkfifo(folder.File("fifo.xml").c_str(), 0600), 0);
    for (const std::string& path :
         {folder.File("missing.xml"), folder.File("dir.xml"), folder.File("fifo.xml")}) {
        RecordingHandler handler;
        // A FIFO without a writer would block a plain open: it must return at once.
        EXPECT_EQ(ReadCommentFile(path, handler), CommentFileResult::CannotOpen) << path;
    }
}

// Limits are parameters so that small files show them; the player's own are 256 MiB and
// 1500000 chats.
TEST(CommentFileReader, FilesOverTheSizeOrChatBoundAreRefusedWithTheirOwnResult) {
    TempFolder folder;
    // A document of n chats has 17 + 23n bytes: 63 for two chats and 109 for four. The cases with
    // a bound of 1000 bytes therefore test the chat bound alone, and 5000 chats make 115,017
    // bytes, still below 1 << 20.
    const auto chats = [](int count) {
        std::string xml = "<packet>";
        for (int i = 0; i < count; ++i) xml += "<chat vpos=\"1\">c</chat>";
        return xml + "</packet>";
    };
    struct Case {
        const char* what;
        std::string xml;
        // The bytes come first, then the chats. Both bounds are inclusive: a document of exactly
        // that size or count is still read.
        CommentFileLimits limits;
        CommentFileResult expected;
        // Chats up to the chat bound reach the handler even when the result is TooLarge, but a
        // file over the byte bound reports none.
        std::size_t chatsHandled;
    } cases[] = {
        {"exactly the chat bound", chats(3), {1000, 3}, CommentFileResult::Read, 3},
        {"one chat over the bound", chats(4), {1000, 3}, CommentFileResult::TooLarge, 3},
        {"far over the chat bound", chats(5000), {1u << 20, 10}, CommentFileResult::TooLarge, 10},
        {"exactly the byte bound", chats(2), {chats(2).size(), 100}, CommentFileResult::Read, 2},
        {"one byte over the byte bound",
         chats(2),
         {chats(2).size() - 1, 100},
         CommentFileResult::TooLarge,
         0},
        // A malformed file within the bounds stays malformed, not too large.
        {"malformed within the bounds",
         "<packet><chat>",
         {1000, 3},
         CommentFileResult::Malformed,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTextFile(folder.File("c.xml"), c.xml);
        RecordingHandler fromFile;
        EXPECT_EQ(ReadCommentFile(folder.File("c.xml"), fromFile, c.limits), c.expected);
        // Checked for the file only; for the same bytes in memory just the result has to agree.
        EXPECT_EQ(fromFile.chats.size(), c.chatsHandled);
        RecordingHandler fromBytes;
        EXPECT_EQ(ReadCommentXml(c.xml, fromBytes, c.limits), c.expected);
    }
}

TEST(CommentFileReader, ProgressFollowsTheReadUpToTheWholeFile) {
    TempFolder folder;
    std::string xml = "<packet>";
    while (xml.size() < 1200 * 1024) xml += "<chat vpos=\"5\">progress</chat>\n";
    xml += "</packet>";
    WriteTextFile(folder.File("p.xml"), xml);
    std::vector<std::uint64_t> seen;
    RecordingHandler handler;
    // Empty braces keep the default limits.
    ASSERT_EQ(ReadCommentFile(folder.File("p.xml"), handler, {},
                              [&](std::uint64_t read, std::uint64_t total) {
                                  // The total is the whole file's size at every call, so a caller
                                  // can work out a share from the first one.
                                  EXPECT_EQ(total, xml.size());
                                  seen.push_back(read);
                              }),
              CommentFileResult::Read);
    // At least 1,200 KiB in pieces of 256 KiB takes five reads, so four calls leave a little room.
    ASSERT_GE(seen.size(), 4u);  // 256 KiB pieces
    // The count may repeat between calls but must not go back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The last call has to report the full size, or a progress display would stop short of its
    // end.
    EXPECT_EQ(seen.back(), xml.size());
}

}  // namespace
