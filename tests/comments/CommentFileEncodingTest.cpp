// Character sets read through iconv, whose lead-byte tables are kept per set for the process:
// each set must keep reading as iconv itself converts it, whatever was read before it, however
// its name is spelt, and on several threads at once.

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <thread>
#include <vector>

#include "comments/CommentFileReader.h"

namespace {

class TextCollector final : public CommentFileHandler {
  public:
    void OnThread(std::int32_t) override {}
    void OnViewCounter(std::int32_t, std::int32_t) override {}
    void OnChat(CommentFileChat& chat) override { texts.push_back(chat.text); }
    std::vector<std::string> texts;
};

std::string Document(const std::string& encoding, const std::string& text) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><packet><chat vpos=\"1\">" + text +
           "</chat><chat vpos=\"2\">ab" + text + "</chat></packet>";
}

// The oracle: iconv's own conversion of bytes to UTF-8.
std::string ToUtf8(const std::string& encoding, const std::string& bytes) {
    iconv_t converter = iconv_open("UTF-8", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return "(iconv does not know it)";
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(converter, &in, &inLeft, &at, &outLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1)) return "(iconv cannot convert it)";
    out.resize(out.size() - outLeft);
    return out;
}

// Texts read from the document; one entry "(not read)" when it did not read.
std::vector<std::string> Read(const std::string& encoding, const std::string& bytes) {
    TextCollector collector;
    if (ReadCommentXml(Document(encoding, bytes), collector) != CommentFileResult::Read) {
        return {"(not read)"};
    }
    return collector.texts;
}

struct SetCase {
    std::string name;   // as the document declares it
    std::string bytes;  // a text in that set
};

// Single-byte sets whose byte 0xE9 means a different letter in many, and the multi-byte ones
// under several spellings. (windows-1255 and -1258 are not here:
// iconv holds their letters back for combining marks, which the reader refuses.)
const std::vector<SetCase> kSets = {
    {"windows-1250", "\xE9\xE8"},
    {"windows-1251", "\xE9\xE8"},
    {"windows-1252", "\xE9\x80"},
    {"windows-1253", "\xE9\xE8"},
    {"windows-1254", "\xE9\xF0"},
    {"windows-1256", "\xE9\xE8"},
    {"windows-1257", "\xE9\xE8"},
    {"ISO-8859-4", "\xE9\xE8"},
    {"ISO-8859-9", "\xE9\xF0"},
    {"ISO-8859-2", "\xE9\xE8"},
    {"ISO-8859-5", "\xE9\xE8"},
    {"ISO-8859-7", "\xE9\xE8"},
    {"ISO-8859-8", "\xE9\xE8"},
    {"ISO-8859-15", "\xE9\xA4"},
    {"KOI8-R", "\xE9\xE8"},
    {"KOI8-U", "\xE9\xE8"},
    {"CP866", "\xE9\xE8"},
    {"IBM437", "\xE9\xE8"},
    {"Shift_JIS", "\x83\x65\x83\x58\x83\x67\x81\x40"},
    {"shift_jis", "\x82\xA0\x82\xA2"},
    {"SHIFT_JIS", "\x88\x9F"},
    {"EUC-JP", "\xA5\xC6\xA5\xB9\xA5\xC8"},
    {"euc-jp", "\x8F\xB0\xA1"},
    {"EUC-KR", "\xB0\xA1"},
    {"Big5", "\xA4\x40"},
};

TEST(CommentFileEncoding, EverySetReadsAsIconvConvertsItBeforeAndAfterItsTableIsKept) {
    for (int round = 0; round < 2; ++round) {
        for (const SetCase& set : kSets) {
            const std::string expected = ToUtf8(set.name, set.bytes);
            const std::vector<std::string> texts = {expected, "ab" + expected};
            EXPECT_EQ(Read(set.name, set.bytes), texts) << set.name << " round " << round;
        }
    }
}

TEST(CommentFileEncoding, DocumentsInTheSameSetReadSideBySideOnThreads) {
    const std::vector<SetCase> sets = {
        {"Shift_JIS", "\x83\x65\x83\x58\x83\x67\x82\x97\x82\x97"},
        {"EUC-JP", "\xA5\xC6\xA5\xB9\xA5\xC8\xA3\xF7\xA3\xF7"},
    };
    std::vector<std::vector<std::string>> expected;
    for (const SetCase& set : sets) {
        const std::string text = ToUtf8(set.name, set.bytes);
        expected.push_back({text, "ab" + text});
    }
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::size_t which = (t + static_cast<std::size_t>(i)) % sets.size();
                if (Read(sets[which].name, sets[which].bytes) != expected[which]) ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
