// telvo-layout: the player's load and placement passes from the command line, one line per
// visible comment after the counters; a clean one-line failure for files it cannot read.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../app/TempFolder.h"
#include "TelvoPaths.h"

namespace {

// The status stays -1 when the pipe cannot be opened or the command does not exit normally, so a
// test that expects 0, 1 or 2 cannot pass on a run that never finished.
struct ToolRun {
    int status = -1;
    std::vector<std::string> lines;  // stdout
    std::string errors;              // stderr
};

// Wraps the text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The arguments go to the shell as they are, so callers quote paths themselves. popen gives only
// one pipe, so stderr goes to a file in the test's folder and is read back afterwards.
ToolRun RunTool(const std::string& arguments, const TempFolder& folder) {
    const std::string tool = std::string(TELVO_BINARY_DIR) + "/telvo-layout";
    const std::string errorsFile = folder.File("stderr.txt");
    ToolRun run;
    FILE* pipe = popen((Quoted(tool) + " " + arguments + " 2>" + Quoted(errorsFile)).c_str(), "r");
    if (!pipe) return run;
    std::string output;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    // pclose waits for the command to end, which is why the errors file is read only after it.
    // WEXITSTATUS means something only when WIFEXITED holds.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    run.errors = ReadTextFile(errorsFile);
    return run;
}

// getline yields nothing after a final tab, so a line that ends in an empty field gives one field
// fewer.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

class LayoutToolTest : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so a tool that was not built is reported
        // as that and not as a wrong exit status.
        ASSERT_TRUE(PathExists(std::string(TELVO_BINARY_DIR) + "/telvo-layout"))
            << "telvo-layout is not built in " << TELVO_BINARY_DIR;
    }
    TempFolder folder;
};

TEST_F(LayoutToolTest, PrintsCountersThenTheVisibleCommentsWhereThePassesPutThem) {
    WriteTextFile(folder.File("c.xml"),
                  "<packet><thread last_res=\"40\"/><view_counter video=\"7\" mylist=\"3\"/>"
                  "<chat vpos=\"100\">first</chat><chat vpos=\"100\">second</chat>"
                  "<chat vpos=\"110\" mail=\"ue red\">top</chat>"
                  "<chat vpos=\"120\" mail=\"shita big\">bottom</chat>"
                  "<chat vpos=\"130\"><![CDATA[tab\there\\]]></chat>"
                  "<chat vpos=\"900\">later</chat></packet>");
    // At 1500 ms the chat with vpos 900 has not started, since it starts at 9000 ms. All six chats
    // are counted, but only five lines follow the counters.
    const ToolRun run = RunTool(Quoted(folder.File("c.xml")) + " 640 360 1500", folder);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 6u);
    EXPECT_EQ(run.lines[0], "# comments=6 commentCount=40 viewCount=7 mylistCount=3");

    // row, x, width, height, colour, position, points, text
    const auto first = Fields(run.lines[1]);
    const auto second = Fields(run.lines[2]);
    const auto top = Fields(run.lines[3]);
    const auto bottom = Fields(run.lines[4]);
    const auto escaped = Fields(run.lines[5]);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first[7], "first");
    EXPECT_EQ(second[7], "second");
    // Placed at 1008 ms, the first pass they were visible in: the first takes rows from 0, the
    // second the first even row below it and the gap (360 / 11 = 32 rows).
    EXPECT_EQ(first[0], "0");
    // With a height of 25, taken is 57 and the next even row is 58; an even value such as 58 stays
    // as it is.
    const int taken = std::stoi(first[3]) + 32;
    EXPECT_EQ(std::stoi(second[0]), (taken + 1) / 2 * 2);
    // 500 ms into its three seconds a scrolling comment has moved speed x 500 to the left.
    const int width = std::stoi(first[2]);
    // The cast drops the fraction: for a width of 60, 700 / 3000 x 500 is 116.67, so x is 640 -
    // 116 = 524.
    EXPECT_EQ(std::stoi(first[1]), 640 - static_cast<int>((640.0 + width) / 3000.0 * 500));
    EXPECT_EQ(first[4], "#ffffff");
    EXPECT_EQ(first[5], "scroll");
    EXPECT_EQ(first[6], "18");
    // Row 0 is expected although a scrolling comment holds it too. The width and height depend on
    // the font, so they are taken from the output and only the centring is computed.
    EXPECT_EQ(top, (std::vector<std::string>{"0", std::to_string((640 - std::stoi(top[2])) / 2),
                                             top[2], top[3], "#ff0000", "top", "18", "top"}));
    EXPECT_EQ(std::stoi(bottom[0]), 360 - std::stoi(bottom[3]));
    EXPECT_EQ(bottom[5], "bottom");
    EXPECT_EQ(bottom[6], "29");
    // The tab comes out as backslash t and the backslash doubled, so text can never add a field to
    // the tab-separated line.
    EXPECT_EQ(escaped[7], "tab\\there\\\\");
}

TEST_F(LayoutToolTest, AppliesAnNgWordFile) {
    WriteTextFile(folder.File("c.xml"),
                  "<p><chat vpos=\"1\" user_id=\"bad\">a</chat><chat vpos=\"1\">b</chat></p>");
    // The mark is a literal of its own because a hex escape takes every hex digit after it and
    // would swallow the 0 of the first entry.
    const std::u16string ng =
        u"\xFEFF"
        u"0,bad\r\n";
    std::string bytes;
    // The low byte goes first, which makes this UTF-16LE and turns the mark into FF FE.
    for (char16_t unit : ng) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    WriteTextFile(folder.File("NGword.ini"), bytes);
    const ToolRun run = RunTool(Quoted(folder.File("c.xml")) + " 640 360 100 --ngwords " +
                                    Quoted(folder.File("NGword.ini")),
                                folder);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 2u);
    // The dropped chat is missing from comments but still counts in commentCount.
    EXPECT_EQ(run.lines[0], "# comments=1 commentCount=2 viewCount=0 mylistCount=0");
    EXPECT_EQ(Fields(run.lines[1]).back(), "b");
}

// Status 1 goes with a file that cannot be read, 2 with arguments that are refused. The cases are
// built before a test has its folder, hence the placeholder.
struct FailureCase {
    const char* name;
    std::string arguments;  // {dir} stands for the test's folder
    int status;
    std::string reason;
};

// googletest finds this overload by argument type and prints the name instead of the raw bytes of
// the case.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class LayoutToolFailureTest : public LayoutToolTest,
                              public testing::WithParamInterface<FailureCase> {
  protected:
    // Replaces each placeholder in turn, 5 being the length of "{dir}". The folder's own path must
    // not contain it, or the loop would not end.
    std::string InFolder(std::string text) const {
        for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
            text.replace(at, 5, folder.Path());
        }
        return text;
    }
};

TEST_P(LayoutToolFailureTest, ExitsWithAOneLineReason) {
    WriteTextFile(folder.File("bad.xml"), "<packet><chat>cut off");
    WriteTextFile(folder.File("good.xml"), "<packet/>");
    const ToolRun run = RunTool(InFolder(GetParam().arguments), folder);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_TRUE(run.lines.empty());
    // Only the first line of stderr is compared. Without a newline find gives npos, and substr
    // then takes the whole text.
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')),
              "telvo-layout: " + InFolder(GetParam().reason));
}

// The names become part of the test names, so they must be unique and hold no spaces or
// punctuation. No case writes bad.txt, yet status 2 is expected for it: the ending is judged
// before the file is looked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutToolFailureTest,
    testing::Values(
        FailureCase{"Malformed", "{dir}/bad.xml 640 360 0", 1,
                    "cannot read {dir}/bad.xml: XML読み込みエラー"},
        FailureCase{"Missing", "{dir}/none.xml 640 360 0", 1,
                    "cannot read {dir}/none.xml: no such file"},
        FailureCase{"NotXmlName", "{dir}/bad.txt 640 360 0", 2, "COMMENTS must end in .xml"},
        FailureCase{"BadWidth", "{dir}/good.xml 0 360 0", 2, "WIDTH must be a positive integer"},
        FailureCase{"BadTime", "{dir}/good.xml 640 360 -1", 2,
                    "MS must be an integer from 0 to 2147483647"},
        FailureCase{"TooFewArguments", "{dir}/good.xml 640", 2, "expected 4 arguments"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
