// Every program of the package answers --help, -h and --version on stdout and refuses an unknown
// option in one line, without doing anything else: no file written, no window, and for the
// player no lock or socket and no display needed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "E2eProcess.h"
#include "TelvoPaths.h"
#include "platform/ProgramOptions.h"
#include "platform/ScratchFolder.h"

namespace {

using namespace std::chrono_literals;

// Each name serves twice: as the file to run under TELVO_BINARY_DIR and as the prefix the program
// must put in its own usage, version and error lines.
const char* const kPrograms[] = {"telvo",        "telvo-snapshot",     "telvo-render",
                                 "telvo-layout", "telvo-gen-comments", "telvo-skin-art",
                                 "telvo-swf2png"};

// One command line and the answer expected from it; the three flags choose which output checks the
// test body runs.
struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    bool helpOnStdout;
    bool versionOnStdout;
    bool lineOnStderr;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failure messages
// instead of a dump of its bytes.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

// In a case with lineOnStderr the unknown option must come last, because the test takes
// arguments.back() as the option to be quoted: {"video.mp4", "-q"} expects '-q'.
const OptionCase kCases[] = {
    {"help", {"--help"}, 0, true, false, false},
    {"shortHelp", {"-h"}, 0, true, false, false},
    {"helpAfterAFile", {"video.mp4", "--help"}, 0, true, false, false},
    {"version", {"--version"}, 0, false, true, false},
    {"unknown", {"--bogus"}, 2, false, false, true},
    {"unknownAfterAFile", {"video.mp4", "-q"}, 2, false, false, true},
};

class ProgramOptions : public testing::TestWithParam<std::tuple<const char*, OptionCase>> {};

TEST_P(ProgramOptions, AnswerOnTheRightStreamWithTheRightStatusAndTouchNothing) {
    const auto& [program, c] = GetParam();
    ScratchFolder work;
    ScratchFolder runtime;
    ASSERT_FALSE(work.Path().empty());
    ProgramCommand command;
    command.argv = {std::string(TELVO_BINARY_DIR) + "/" + program};
    command.argv.insert(command.argv.end(), c.arguments.begin(), c.arguments.end());
    // No display, and the player's lock and socket folder where the test can see it.
    command.environment = {{"DISPLAY", ""},
                           {"WAYLAND_DISPLAY", ""},
                           {"XDG_RUNTIME_DIR", runtime.Path()},
                           {"XDG_CONFIG_HOME", work.Path() + "/config"}};
    // A file written under a relative path lands here, as does anything under the config folder
    // set above, so one emptiness check at the end covers both.
    command.workingFolder = work.Path();
    const ProgramRun run = RunProgram(command, 20s);

    EXPECT_EQ(run.status, c.status) << run.errorOutput;
    const std::string name = program;
    if (c.helpOnStdout) {
        // rfind from position 0 is a prefix test. The space after the name keeps "usage:
        // telvo-render " from passing for telvo.
        EXPECT_EQ(run.output.rfind("usage: " + name + " ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("--version"), std::string::npos) << run.output;
    }
    if (c.versionOnStdout) {
        EXPECT_EQ(run.output, name + " " + TelvoVersion() + "\n");
    }
    if (c.lineOnStderr) {
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errorOutput.rfind(name + ": unknown option '" + c.arguments.back() + "'", 0),
                  0u)
            << run.errorOutput;
        // The first newline must also be the last character, so the message is exactly one
        // finished line. Empty output would pass here too, as npos equals 0 - 1 wrapped round, but
        // the prefix check before it fails then.
        EXPECT_EQ(run.errorOutput.find('\n'), run.errorOutput.size() - 1) << run.errorOutput;
    } else {
        EXPECT_EQ(run.errorOutput, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(work.Path())) << "wrote into its working folder";
    EXPECT_TRUE(std::filesystem::is_empty(runtime.Path())) << "took the lock or the socket";
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, ProgramOptions,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kCases)),
                         [](const testing::TestParamInfo<ProgramOptions::ParamType>& info) {
                             // GoogleTest allows no dashes in test names, so telvo-swf2png with
                             // the case help becomes telvo_swf2png_help. Case names must stay
                             // unique, or two tests would share a name.
                             std::string name = std::get<0>(info.param);
                             for (char& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
