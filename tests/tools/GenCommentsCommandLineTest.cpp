// telvo-gen-comments as a command: reproducible output, the span option, and refusals.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "CommentXmlScan.h"
#include "GenCommentsRun.h"
#include "MailFacts.h"

namespace {

// Names come back in the order readdir gives them, which is unspecified, so a comparison with a
// fixed list is only dependable for folders of no or one entry, as in the cases below. A folder
// that cannot be opened gives the same empty list as an empty one. Hidden files are kept, so a
// leftover such as ".stderr" would be noticed.
std::vector<std::string> FolderEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(folder);
    }
    return names;
}

// Each case runs twice in one scratch folder under the base names "first" and "second", and each
// listed suffix is then compared between the two.
TEST(GenCommentsCommandLine, SameArgumentsGiveTheSameBytes) {
    // {arguments with %1 for the output base name, output files written under that base}
    const struct {
        std::string arguments;
        std::vector<std::string> outputs;
    } cases[] = {
        {"demo %1.xml", {".xml"}},
        {"ngword %1.ini", {".ini"}},
        {"big 2000 %1.xml --minutes 5 --ngwords 7 %1.ini", {".xml", ".ini"}},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        for (const std::string base : {"first", "second"}) {
            std::string arguments = c.arguments;
            // Neither base name contains "%1", so the loop ends. The third case becomes "big 2000
            // first.xml --minutes 5 --ngwords 7 first.ini".
            for (auto at = arguments.find("%1"); at != std::string::npos;
                 at = arguments.find("%1")) {
                arguments.replace(at, 2, base);
            }
            const ToolResult run = RunGenComments(arguments, scratch);
            ASSERT_EQ(run.exitCode, 0) << arguments << ": " << run.stderrText;
        }
        for (const std::string& suffix : c.outputs) {
            const std::string first = ReadWholeFile(scratch.Path("first" + suffix));
            // Two empty outputs would also compare equal, so the first must hold something.
            EXPECT_FALSE(first.empty()) << c.arguments;
            // Comparing inside EXPECT_TRUE keeps a failure from printing both whole files.
            EXPECT_TRUE(first == ReadWholeFile(scratch.Path("second" + suffix))) << c.arguments;
        }
    }
}

TEST(GenCommentsCommandLine, MinutesSetTheSpanOfVpos) {
    ScratchFolder scratch;
    const ToolResult run = RunGenComments("big 3000 short.xml --minutes 5", scratch);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const ScannedCommentFile file = ScanCommentXml(ReadWholeFile(scratch.Path("short.xml")));
    ASSERT_TRUE(file.wellFormed) << file.error;
    ASSERT_EQ(file.chats.size(), 3000u);
    int latest = 0;
    for (const ScannedElement& chat : file.chats) {
        const int vpos = std::stoi(chat.attributes.at("vpos"));
        ASSERT_GE(vpos, 0);
        // A minute is 6000 vpos units, so five minutes allow 0 to 29999.
        ASSERT_LT(vpos, 5 * 6000);
        latest = std::max(latest, vpos);
    }
    EXPECT_GT(latest, 4 * 6000) << "comments should fill the whole span";
}

TEST(GenCommentsCommandLine, RefusesBadArgumentsAndLeavesNothingBehind) {
    // Exit code 2 goes with refused arguments and 1 with output that could not be written. The
    // message needs to be only a part of what the tool prints.
    const struct {
        const char* arguments;
        int exitCode;
        const char* message;
        std::vector<std::string> leftBehind;  // folder entries expected afterwards
    } cases[] = {
        {"", 2, "usage", {}},
        {"bogus out.xml", 2, "unknown command", {}},
        {"demo", 2, "usage", {}},
        {"demo a.xml b.xml", 2, "usage", {}},
        {"big", 2, "usage", {}},
        {"big 0 out.xml", 2, "N must", {}},
        {"big -5 out.xml", 2, "N must", {}},
        {"big 12abc out.xml", 2, "N must", {}},
        {"big 99999999999999999999 out.xml", 2, "N must", {}},
        {"big 10 out.xml --minutes 0", 2, "--minutes", {}},
        {"big 10 out.xml --minutes", 2, "unexpected", {}},
        {"big 10 out.xml --ngwords 5", 2, "unexpected", {}},
        {"big 10 out.xml --ngwords x ng.ini", 2, "--ngwords", {}},
        {"big 10 out.xml --frobnicate", 2, "unknown option '--frobnicate'", {}},
        {"demo no-such-folder/demo.xml", 1, "cannot write", {}},
        {"big 10 no-such-folder/big.xml", 1, "cannot write", {}},
        // The XML is complete when only the NG file fails.
        {"big 10 out.xml --ngwords 3 no-such-folder/ng.ini", 1, "cannot write", {"out.xml"}},
        // Writing succeeds, the final rename fails: the temporary file must go.
        {"ngword taken", 1, "cannot write", {"taken"}},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that the entries found afterwards come from this run
        // alone.
        ScratchFolder scratch;
        // A folder already stands under the output name, and a file cannot be renamed onto a
        // folder. FolderEntries does not descend, so only "taken" is expected, not "inside".
        if (Contains(c.arguments, "taken")) {
            ASSERT_EQ(::mkdir(scratch.Path("taken").c_str(), 0755), 0);
            ASSERT_EQ(::mkdir(scratch.Path("taken/inside").c_str(), 0755), 0);
        }
        const ToolResult run = RunGenComments(c.arguments, scratch);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_NE(run.stderrText.find(c.message), std::string::npos)
            << c.arguments << " said: " << run.stderrText;
        // RunGenComments has removed its own ".stderr" by now, so what is listed is the prepared
        // folder or what the tool left.
        EXPECT_EQ(FolderEntries(scratch.Path()), c.leftBehind) << c.arguments;
    }
}

}  // namespace
