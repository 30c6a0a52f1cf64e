// The large generated file used by the load benchmark: 100k chats, a real file's mix, and an
// NG file of 50 words that drops a few of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "CommentXmlScan.h"
#include "GenCommentsRun.h"
#include "MailFacts.h"

namespace {

constexpr int kChats = 100000;
constexpr int kNgWords = 50;
// Exclusive upper limit for vpos, which counts hundredths of a second: 30 min * 60 s * 100 =
// 180000. The command line below passes no span, so the generator's own default applies.
constexpr int kDefaultSpanVpos = 30 * 60 * 100;

// One code point from 0x1100 up is enough. Accented Latin, Greek and Cyrillic lie below that
// limit, kana and CJK ideographs above it. Empty text gives false.
bool HasWide(const std::string& text) {
    const auto cps = CodePoints(text);
    return std::any_of(cps.begin(), cps.end(), [](char32_t cp) { return cp >= 0x1100; });
}

// Generating and parsing 100000 chats is done once for the suite. The results sit in static
// members that the tests share, so a test must only read them.
class BigCommentFile : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_scratch = std::make_unique<ScratchFolder>();
        const ToolResult run =
            RunGenComments("big " + std::to_string(kChats) + " big.xml --ngwords " +
                               std::to_string(kNgWords) + " NGword.ini",
                           *s_scratch);
        // A failed run returns here, before anything is read, which leaves s_file.wellFormed at
        // false for SetUp to reject.
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        s_raw = ReadWholeFile(s_scratch->Path("big.xml"));
        s_ngBytes = ReadWholeFile(s_scratch->Path("NGword.ini"));
        s_file = ScanCommentXml(s_raw);
    }
    static void TearDownTestSuite() { s_scratch.reset(); }

    // A fatal failure in SetUp keeps the test body from running, so no test works on a half-read
    // list of chats.
    void SetUp() override { ASSERT_TRUE(s_file.wellFormed) << s_file.error; }

    static std::unique_ptr<ScratchFolder> s_scratch;
    static std::string s_raw;
    static std::string s_ngBytes;
    static ScannedCommentFile s_file;
};

std::unique_ptr<ScratchFolder> BigCommentFile::s_scratch;
std::string BigCommentFile::s_raw;
std::string BigCommentFile::s_ngBytes;
ScannedCommentFile BigCommentFile::s_file;

TEST_F(BigCommentFile, HoldsEveryChatInAReasonableSize) {
    ASSERT_EQ(s_file.chats.size(), static_cast<std::size_t>(kChats));
    EXPECT_EQ(s_file.nestedChats, 0);
    const double bytesPerChat = static_cast<double>(s_raw.size()) / kChats;
    // Together the two bounds allow a file of 8 to 40 million bytes.
    EXPECT_GE(bytesPerChat, 80);
    EXPECT_LE(bytesPerChat, 400);
    EXPECT_EQ(s_raw.substr(0, 3), std::string("\xEF\xBB\xBF")) << "saved files start with a BOM";
    ASSERT_EQ(s_file.threads.size(), 1u);
    EXPECT_GE(std::stoi(s_file.threads[0].attributes.at("last_res")), kChats);

    // Posting order, as in saved files: numbers rise while vpos jumps about.
    int previousNo = 0;
    // Counts the places where a chat starts earlier in the video than the chat before it. A file
    // sorted by vpos would give 0; the test wants more than 10000.
    int vposDescents = 0;
    // Below any allowed vpos, so the first chat can't count as a descent.
    int previousVpos = -1;
    for (const ScannedElement& chat : s_file.chats) {
        const int no = std::stoi(chat.attributes.at("no"));
        const int vpos = std::stoi(chat.attributes.at("vpos"));
        // Strictly greater, so a repeated number fails too, and the first number has to be at
        // least 1.
        ASSERT_GT(no, previousNo);
        ASSERT_GE(vpos, 0);
        ASSERT_LT(vpos, kDefaultSpanVpos);
        if (vpos < previousVpos) ++vposDescents;
        previousNo = no;
        previousVpos = vpos;
    }
    EXPECT_GT(vposDescents, kChats / 10);
}

TEST_F(BigCommentFile, MixesTextsAndMailsLikeARealFile) {
    // The shares overlap and need not add up to 1: one chat can be small, premium and Japanese at
    // once. The limits are fractions of kChats, so 0.005 means 500 chats. Reading the mail with
    // at() throws if a chat has no mail attribute, whereas an empty mail is a case of its own.
    const struct {
        const char* what;
        double minShare, maxShare;
        std::function<bool(const ScannedElement&)> chat;
    } cases[] = {
        {"184 in the mail", 0.30, 0.90,
         [](const ScannedElement& c) { return Contains(c.attributes.at("mail"), "184"); }},
        {"small", 0.20, 0.80,
         [](const ScannedElement& c) { return SizeOf(c.attributes.at("mail")) == "small"; }},
        {"big", 0.005, 0.20,
         [](const ScannedElement& c) { return SizeOf(c.attributes.at("mail")) == "big"; }},
        {"empty mail", 0.02, 0.40,
         [](const ScannedElement& c) { return c.attributes.at("mail").empty(); }},
        {"top", 0.005, 0.20,
         [](const ScannedElement& c) { return PositionOf(c.attributes.at("mail")) == "top"; }},
        {"bottom", 0.005, 0.20,
         [](const ScannedElement& c) { return PositionOf(c.attributes.at("mail")) == "bottom"; }},
        {"a colour", 0.01, 0.30,
         [](const ScannedElement& c) { return ColourEntryOf(c.attributes.at("mail")) != "white"; }},
        {"Japanese text", 0.30, 0.95, [](const ScannedElement& c) { return HasWide(c.text); }},
        {"ASCII-only text", 0.05, 0.50,
         [](const ScannedElement& c) { return !c.text.empty() && !HasWide(c.text); }},
        {"long text", 0.005, 0.15,
         [](const ScannedElement& c) { return CodePoints(c.text).size() >= 30; }},
        {"an entity", 0.0005, 0.10,
         [](const ScannedElement& c) { return c.text.find_first_of("&<>") != std::string::npos; }},
        {"premium", 0.10, 0.60,
         [](const ScannedElement& c) { return c.attributes.count("premium") > 0; }},
        {"score", 0.01, 0.30,
         [](const ScannedElement& c) { return c.attributes.count("score") > 0; }},
    };
    for (const auto& c : cases) {
        const double share =
            static_cast<double>(std::count_if(s_file.chats.begin(), s_file.chats.end(), c.chat)) /
            kChats;
        EXPECT_GE(share, c.minShare) << c.what;
        EXPECT_LE(share, c.maxShare) << c.what;
    }
    // Checked in both directions: anonymity without 184 fails just as 184 without anonymity does.
    for (const ScannedElement& chat : s_file.chats) {
        ASSERT_EQ(chat.attributes.count("anonymity") > 0,
                  Contains(chat.attributes.at("mail"), "184"))
            << "anonymity goes with 184: " << chat.attributes.at("mail");
    }

    // Short texts repeat a lot, yet there is variety.
    std::map<std::string, int> uses;
    // Keyed by the whole text, so the map's size is the number of different texts and the values
    // add up to the number of chats.
    for (const ScannedElement& chat : s_file.chats) ++uses[chat.text];
    int mostUsed = 0;
    for (const auto& entry : uses) mostUsed = std::max(mostUsed, entry.second);
    // With 100000 chats, the different texts must number from 1001 to 49999, and the commonest one
    // must occur at least 100 times.
    EXPECT_GT(uses.size(), 1000u);
    EXPECT_LT(uses.size(), static_cast<std::size_t>(kChats / 2));
    EXPECT_GE(mostUsed, 100);
}

TEST_F(BigCommentFile, NgFileHasTheWordsAndSomeOccur) {
    ASSERT_EQ(s_ngBytes.substr(0, 2), std::string("\xFF\xFE"));
    bool decoded = false;
    const std::string text = Utf16LeToUtf8(s_ngBytes.substr(2), decoded);
    ASSERT_TRUE(decoded);
    std::set<std::string> words;
    // Each pass takes one line and its CRLF. An empty text makes no pass at all and then fails on
    // the word count.
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = text.find("\r\n", begin);
        ASSERT_NE(end, std::string::npos) << "last line without CRLF";
        const std::string line = text.substr(begin, end - begin);
        begin = end + 2;
        ASSERT_EQ(line.substr(0, 2), "1,") << line;
        // Something has to follow the "1," prefix, so no empty word gets into the set.
        ASSERT_GT(line.size(), 2u);
        ASSERT_EQ(line.find(',', 2), std::string::npos) << line;
        // insert reports false for a word already present. Without this check a duplicate would
        // only show up as a count below 50.
        EXPECT_TRUE(words.insert(line.substr(2)).second) << "listed twice: " << line;
    }
    EXPECT_EQ(words.size(), static_cast<std::size_t>(kNgWords));

    std::set<std::string> occurring;
    int dropped = 0;
    for (const ScannedElement& chat : s_file.chats) {
        bool hit = false;
        // No early exit after a hit: a chat may hold several words, and each of them has to be
        // recorded as occurring.
        for (const std::string& word : words) {
            if (Contains(chat.text, word)) {
                occurring.insert(word);
                hit = true;
            }
        }
        // Adds 1 for a chat with any hit, however many words it holds, so this counts chats and
        // not matches.
        dropped += hit;
    }
    EXPECT_GE(occurring.size(), 1u);
    EXPECT_LT(occurring.size(), words.size()) << "most words should search in vain";
    // Between 100 and 5000 chats, that is 0.1 % to 5 % of the file.
    EXPECT_GE(dropped, kChats / 1000);
    EXPECT_LE(dropped, kChats / 20);
}

}  // namespace
