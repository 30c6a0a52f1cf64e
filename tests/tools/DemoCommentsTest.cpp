// The demo's comment file and NG file: well-formed, and holding what the demo promises to show.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "CommentXmlScan.h"
#include "GenCommentsRun.h"
#include "MailFacts.h"

namespace {

// vpos counts hundredths of a second, so 30 s are 3000 units. Valid values stop one below that.
constexpr int kDemoVideoVpos = 3000;  // the demo video lasts 30 s
// How long a comment stays visible, in milliseconds. It equals the constant above only by number,
// not by unit: in vpos this is 300.
constexpr int kShownMs = 3000;

// Splits at runs of white space, so an empty or blank mail gives no tokens. Needed where a command
// must stand as a word of its own and a substring search would find too much.
std::vector<std::string> Tokens(const std::string& mail) {
    std::istringstream in(mail);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;) tokens.push_back(token);
    return tokens;
}

bool IsWide(char32_t cp) {
    return cp >= 0x1100;
}

// A width the text surely exceeds at its size (96 dpi; medium 18 pt, big 29 pt, small 11 pt):
// CJK glyphs of a gothic face are a full em, ASCII at least a quarter em.
double SurelyWiderThan(const ScannedElement& chat) {
    const std::string size = SizeOf(chat.attributes.at("mail"));
    // Points to pixels at 96 dpi: medium is 18 * 96 / 72 = 24 px, big about 38.7 and small about
    // 14.7.
    const double em = (size == "big" ? 29 : size == "small" ? 11 : 18) * 96.0 / 72.0;
    double width = 0;
    // Wide glyphs count 0.9 em instead of a full one, to stay on the low side. At medium size that
    // is 21.6 px each, so 30 of them give 648 and pass a 640 px picture, while 29 give 626.4 and
    // don't.
    for (char32_t cp : CodePoints(chat.text)) width += IsWide(cp) ? 0.9 * em : 0.25 * em;
    return width;
}

// Both generator commands run once for the suite, into one scratch folder. The tests share the raw
// bytes and the parsed file through static members and must not change them.
class DemoCommentFile : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_scratch = std::make_unique<ScratchFolder>();
        const ToolResult demo = RunGenComments("demo demo.xml", *s_scratch);
        const ToolResult ng = RunGenComments("ngword NGword.ini", *s_scratch);
        // A failed command returns before the reads. s_file then stays at its default, not
        // well-formed, and SetUp turns it down.
        ASSERT_EQ(demo.exitCode, 0) << demo.stderrText;
        ASSERT_EQ(ng.exitCode, 0) << ng.stderrText;
        s_raw = ReadWholeFile(s_scratch->Path("demo.xml"));
        s_ngBytes = ReadWholeFile(s_scratch->Path("NGword.ini"));
        s_file = ScanCommentXml(s_raw);
    }
    static void TearDownTestSuite() { s_scratch.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_file.wellFormed) << s_file.error;
        // Loops over the chats would pass without checking anything if there were none.
        ASSERT_FALSE(s_file.chats.empty());
    }

    static bool AnyChat(const std::function<bool(const ScannedElement&)>& test) {
        return std::any_of(s_file.chats.begin(), s_file.chats.end(), test);
    }
    // Applies the test to the mail attribute alone. at() throws on a chat that lacks the
    // attribute, so a mail has to be present even when it is empty.
    static bool AnyMail(const std::function<bool(const std::string&)>& test) {
        return AnyChat(
            [&](const ScannedElement& chat) { return test(chat.attributes.at("mail")); });
    }

    static std::unique_ptr<ScratchFolder> s_scratch;
    static std::string s_raw;
    static std::string s_ngBytes;
    static ScannedCommentFile s_file;
};

std::unique_ptr<ScratchFolder> DemoCommentFile::s_scratch;
std::string DemoCommentFile::s_raw;
std::string DemoCommentFile::s_ngBytes;
ScannedCommentFile DemoCommentFile::s_file;

TEST_F(DemoCommentFile, HasCountersAndAFewHundredChatsWithinTheVideo) {
    EXPECT_EQ(s_file.rootName, "packet");
    EXPECT_EQ(s_file.nestedChats, 0);
    ASSERT_EQ(s_file.threads.size(), 1u);
    ASSERT_EQ(s_file.viewCounters.size(), 1u);
    const int chats = static_cast<int>(s_file.chats.size());
    EXPECT_GE(chats, 200);
    // Strictly greater: were last_res equal to the number of chats, the demo couldn't show which
    // of the two is displayed.
    EXPECT_LE(chats, 1000);
    // The counter shown is the larger of last_res and the chats read; the demo shows last_res.
    EXPECT_GT(std::stoi(s_file.threads[0].attributes.at("last_res")), chats);
    EXPECT_GT(std::stoi(s_file.viewCounters[0].attributes.at("video")), 0);
    EXPECT_GT(std::stoi(s_file.viewCounters[0].attributes.at("mylist")), 0);
    for (const ScannedElement& chat : s_file.chats) {
        // A fatal check, so the at("vpos") below can't throw on a chat without one.
        for (const char* name : {"vpos", "user_id", "mail", "date", "no", "thread"}) {
            ASSERT_EQ(chat.attributes.count(name), 1u) << name << " missing on " << chat.text;
        }
        const int vpos = std::stoi(chat.attributes.at("vpos"));
        EXPECT_GE(vpos, 0) << chat.text;
        EXPECT_LT(vpos, kDemoVideoVpos) << chat.text;
    }
}

TEST_F(DemoCommentFile, ReachesEveryColourByEveryName) {
    // The 17 results ColourEntryOf should be able to give. Any mail may produce them, also one
    // with other commands in it.
    const char* const entries[] = {
        "white",         "black",       "red",           "pink",      "orange",
        "yellow",        "green",       "cyan",          "blue",      "purple",
        "niconicowhite", "truered",     "passionorange", "madyellow", "elementalgreen",
        "marineblue",    "nobleviolet",
    };
    // Copying each entry into a std::string makes the comparison below go by content and not by
    // pointer.
    for (const std::string entry : entries) {
        EXPECT_TRUE(AnyMail([&](const std::string& mail) { return ColourEntryOf(mail) == entry; }))
            << "no comment shows " << entry;
    }
    // The 24 names that can be written in a mail: the 17 above and 7 that end in 2, such as red2,
    // which are not among the expected entries.
    const char* const names[] = {
        "white",          "black",  "red",           "pink",    "orange",        "yellow",
        "green",          "cyan",   "blue",          "purple",  "niconicowhite", "white2",
        "truered",        "red2",   "passionorange", "orange2", "madyellow",     "yellow2",
        "elementalgreen", "green2", "marineblue",    "blue2",   "nobleviolet",   "purple2",
    };
    for (const std::string name : names) {
        // As a mail of its own, so the name alone decides the colour.
        EXPECT_TRUE(AnyMail([&](const std::string& mail) { return mail == name; }))
            << "no comment uses the colour name " << name << " alone";
    }
}

TEST_F(DemoCommentFile, ExercisesSizesPositionsAndCombinations) {
    // The words that count as proper commands when they stand alone. A token outside this set that
    // still has an effect is what the longer-word case below looks for.
    const std::set<std::string> commandWords = {
        "big",           "small",         "ue",        "shita",       "naka",
        "184",           "white",         "black",     "red",         "pink",
        "orange",        "yellow",        "green",     "cyan",        "blue",
        "purple",        "niconicowhite", "white2",    "truered",     "red2",
        "passionorange", "orange2",       "madyellow", "yellow2",     "elementalgreen",
        "green2",        "marineblue",    "blue2",     "nobleviolet", "purple2"};
    // Compares with the defaults medium, white and scroll. A mail that only names a default
    // therefore counts as selecting nothing.
    auto selectsSomething = [](const std::string& mail) {
        return SizeOf(mail) != "medium" || ColourEntryOf(mail) != "white" ||
               PositionOf(mail) != "scroll";
    };
    const struct {
        const char* what;
        std::function<bool(const std::string&)> mail;
    } cases[] = {
        {"an empty mail", [](const std::string& m) { return m.empty(); }},
        {"big", [](const std::string& m) { return SizeOf(m) == "big"; }},
        {"small", [](const std::string& m) { return SizeOf(m) == "small"; }},
        {"medium with other commands",
         [](const std::string& m) { return !m.empty() && SizeOf(m) == "medium"; }},
        {"ue (top)", [](const std::string& m) { return PositionOf(m) == "top"; }},
        {"shita (bottom)", [](const std::string& m) { return PositionOf(m) == "bottom"; }},
        {"naka", [](const std::string& m) { return Contains(m, "naka"); }},
        {"184", [](const std::string& m) { return Contains(m, "184"); }},
        {"ue and shita together",
         [&](const std::string& m) {
             // Whole tokens are compared here because "ue" also occurs inside "blue" and
             // "truered"; a substring search would take "blue shita" for both commands.
             const auto t = Tokens(m);
             return std::count(t.begin(), t.end(), "ue") && std::count(t.begin(), t.end(), "shita");
         }},
        {"big and small together",
         [&](const std::string& m) { return Contains(m, "big") && Contains(m, "small"); }},
        {"size, position and colour at once",
         [](const std::string& m) {
             return SizeOf(m) == "big" && PositionOf(m) == "top" && ColourEntryOf(m) != "white";
         }},
        {"two colours where the earlier test wins",
         [](const std::string& m) { return Contains(m, "red") && Contains(m, "blue"); }},
        {"ue inside blue or truered staying in the scroll",
         [](const std::string& m) {
             // Both colour names contain the letters "ue", so the search for them succeeds on the
             // name alone. What matters is that PositionOf still answers scroll.
             return (Contains(m, "blue") || Contains(m, "truered")) && Contains(m, "ue") &&
                    PositionOf(m) == "scroll";
         }},
        {"a command inside a longer word",
         [&](const std::string& m) {
             // Looks at one token at a time, so the effect has to come from that word and not from
             // a real command next to it.
             for (const std::string& token : Tokens(m)) {
                 if (!commandWords.count(token) && selectsSomething(token)) return true;
             }
             return false;
         }},
        {"capital letters that select nothing",
         [&](const std::string& m) {
             std::string lower = m;
             std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
             // All three are needed: the mail has capitals, it has no effect as written, and it
             // would have one in lower case. Without the last, any capitalised nonsense would do.
             return lower != m && !selectsSomething(m) && selectsSomething(lower);
         }},
        {"an entity in the mail", [](const std::string& m) { return Contains(m, "&"); }},
    };
    for (const auto& c : cases) EXPECT_TRUE(AnyMail(c.mail)) << "no mail with " << c.what;
}

TEST_F(DemoCommentFile, HoldsTheAwkwardTexts) {
    constexpr double kPictureWidth = 640;
    const struct {
        const char* what;
        int atLeast;
        std::function<bool(const ScannedElement&)> chat;
    } cases[] = {
        {"Japanese text", 20,
         [](const ScannedElement& c) {
             // A single wide character is enough, so texts that mix Japanese and ASCII count here
             // too.
             const auto cps = CodePoints(c.text);
             return std::any_of(cps.begin(), cps.end(), IsWide);
         }},
        {"ASCII-only text", 5,
         [](const ScannedElement& c) {
             const auto cps = CodePoints(c.text);
             // none_of is true for an empty range, so empty texts have to be excluded explicitly;
             // they have a case of their own.
             return !c.text.empty() && std::none_of(cps.begin(), cps.end(), IsWide);
         }},
        {"& from &amp;", 1, [](const ScannedElement& c) { return Contains(c.text, "&"); }},
        {"< from &lt;", 1, [](const ScannedElement& c) { return Contains(c.text, "<"); }},
        {"text from character references", 1,
         [](const ScannedElement& c) { return Contains(c.text, "あいう"); }},
        {"empty text", 2, [](const ScannedElement& c) { return c.text.empty(); }},
        {"white space only", 1,
         [](const ScannedElement& c) {
             // An empty string also gives npos here, hence the first condition. Only space, tab
             // and line feed count as white space.
             return !c.text.empty() && c.text.find_first_not_of(" \t\n") == std::string::npos;
         }},
        {"more than one line", 1,
         [](const ScannedElement& c) { return Contains(c.text, "\n") && c.text.size() > 1; }},
        {"wider than the picture", 3,
         [&](const ScannedElement& c) { return SurelyWiderThan(c) > kPictureWidth; }},
        {"wider than the picture and fixed (must shrink)", 2,
         [&](const ScannedElement& c) {
             // Such chats also count for the case before this one, so two fixed texts and one
             // scrolling text satisfy both.
             return SurelyWiderThan(c) > kPictureWidth &&
                    PositionOf(c.attributes.at("mail")) != "scroll";
         }},
    };
    for (const auto& c : cases) {
        const auto count = std::count_if(s_file.chats.begin(), s_file.chats.end(), c.chat);
        EXPECT_GE(count, c.atLeast) << c.what;
    }
    // The entities really are in the file, not only in the parsed text.
    EXPECT_TRUE(Contains(s_raw, "&amp;"));
    // A "<" in the parsed text could also come from a character reference, so the named entity is
    // looked for in the raw bytes.
    EXPECT_TRUE(Contains(s_raw, "&lt;"));
    EXPECT_TRUE(Contains(s_raw, "&#"));
    EXPECT_TRUE(Contains(s_raw, "\"/>\n")) << "no self-closing chat";
}

// Comments starting inside 3 s are on screen together just after the last one starts.
TEST_F(DemoCommentFile, HasTwoBurstsOf150OnScreenAndSameVposGroups) {
    std::vector<int> startsMs;
    // Keyed by vpos itself, so only chats with exactly the same start fall into one group.
    std::map<int, int> chatsAtVpos;
    for (const ScannedElement& chat : s_file.chats) {
        const int vpos = std::stoi(chat.attributes.at("vpos"));
        // One vpos unit is 10 ms; kShownMs is in milliseconds.
        startsMs.push_back(vpos * 10);
        ++chatsAtVpos[vpos];
    }
    // The gaps between crowded times are measured between neighbours below, so the times have to
    // be collected in ascending order.
    std::sort(startsMs.begin(), startsMs.end());
    std::vector<int> crowdedTimes;  // times with 150+ comments visible (start < t < start + 3000)
    // Checking just after each start is enough, since the number of visible comments only rises
    // when one starts.
    for (int start : startsMs) {
        // Visibility begins strictly after the start, so at t = start the comment itself wouldn't
        // count. One that starts at 0 is visible from 1 to 2999.
        const int t = start + 1;
        const auto visible = std::count_if(startsMs.begin(), startsMs.end(),
                                           [&](int s) { return s < t && t < s + kShownMs; });
        if (visible >= 150) crowdedTimes.push_back(t);
    }
    // Crowded times further apart than the display time belong to bursts of different comments.
    int bursts = crowdedTimes.empty() ? 0 : 1;
    // Crowded times 1001, 1011 and 9001 have gaps of 10 and 7990, which makes two bursts. Chats
    // with the same start add the same time again with gap 0 and change nothing.
    for (std::size_t i = 1; i < crowdedTimes.size(); ++i) {
        if (crowdedTimes[i] - crowdedTimes[i - 1] >= kShownMs) ++bursts;
    }
    EXPECT_GE(bursts, 2);

    // Groups of three are counted here as well: groups of 2, 2 and 3 chats give three pairs and
    // one triple, just enough for both checks.
    const auto pairs = std::count_if(chatsAtVpos.begin(), chatsAtVpos.end(),
                                     [](const auto& entry) { return entry.second >= 2; });
    const auto triples = std::count_if(chatsAtVpos.begin(), chatsAtVpos.end(),
                                       [](const auto& entry) { return entry.second >= 3; });
    EXPECT_GE(pairs, 3);
    EXPECT_GE(triples, 1);
}

TEST_F(DemoCommentFile, NgFileIsUtf16LeWithBomAndCrlfAndHidesAFewDemoComments) {
    // Fatal, because substr(2) below throws on a shorter string.
    ASSERT_GE(s_ngBytes.size(), 2u);
    EXPECT_EQ(s_ngBytes.substr(0, 2), std::string("\xFF\xFE"));
    bool decoded = false;
    const std::string text = Utf16LeToUtf8(s_ngBytes.substr(2), decoded);
    ASSERT_TRUE(decoded) << "odd byte count or broken surrogate";
    // Keeps size() - 2 from wrapping round to a huge index.
    ASSERT_GE(text.size(), 2u);
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");

    std::vector<std::string> userIds, words;
    // For "0,abc" and a CRLF, end is 5 and the next line begins at 7. Since the text ends with
    // CRLF, the last line is handled like the others.
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = text.find("\r\n", begin);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(begin, end - begin);
        begin = end + 2;
        // The split only happens at CRLF pairs, so a lone CR or LF would remain inside the line
        // and be caught here.
        ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray line break";
        // A digit, a comma and at least one byte of value. This also makes the index and the
        // search from position 2 below valid.
        ASSERT_GE(line.size(), 3u) << line;
        ASSERT_EQ(line[1], ',') << line;
        ASSERT_EQ(line.find(',', 2), std::string::npos) << "a third field is ignored: " << line;
        ASSERT_TRUE(line[0] == '0' || line[0] == '1') << line;
        (line[0] == '0' ? userIds : words).push_back(line.substr(2));
    }
    // With either list empty, its loop below would pass without having checked anything.
    ASSERT_FALSE(userIds.empty());
    ASSERT_FALSE(words.empty());
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const std::string& w) {
        // Fewer code points than bytes means that at least one character takes several bytes in
        // UTF-8.
        return CodePoints(w).size() < w.size();
    })) << "no Japanese word, so the UTF-16 encoding of non-ASCII text goes untried";

    // User ids have to match in full, while the words further down may occur anywhere in a text.
    for (const std::string& id : userIds) {
        EXPECT_TRUE(AnyChat([&](const ScannedElement& c) {
            return c.attributes.at("user_id") == id;
        })) << "no demo comment from NG user "
            << id;
    }
    for (const std::string& word : words) {
        EXPECT_TRUE(AnyChat([&](const ScannedElement& c) { return Contains(c.text, word); }))
            << "no demo comment contains NG word " << word;
    }
    // A chat caught by both its user and a word counts once, as does one that contains several
    // words.
    const auto hidden = std::count_if(s_file.chats.begin(), s_file.chats.end(), [&](const auto& c) {
        return std::count(userIds.begin(), userIds.end(), c.attributes.at("user_id")) ||
               std::any_of(words.begin(), words.end(),
                           [&](const std::string& w) { return Contains(c.text, w); });
    });
    EXPECT_GE(hidden, 5);
    // Keeps the hidden share under 5 %: of 300 chats at most 14 may go, since 15 * 20 is no longer
    // below 300.
    EXPECT_LT(hidden * 20, static_cast<long>(s_file.chats.size()))
        << "NG hides too much of the demo";
}

}  // namespace
