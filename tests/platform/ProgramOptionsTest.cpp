/*
 * Checks how a scan of the command line decides between running the program and answering with
 * help, the version or a refusal. Each ScanCase pairs arguments with a ProgramDescription, and the
 * one parameterised test feeds both to ScanProgramOptions and compares the answer and its text.
 * The first argument that calls for an answer decides, and the values of known options are stepped
 * over.
 */
#include "platform/ProgramOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The number after an option is how many following arguments it takes as values, so --scale uses
// up the 1.5 behind it.
const ProgramDescription kRender{
    "telvo-render", "usage: telvo-render X\n", {{"--background", 1}, {"--scale", 1}}};
// With two values, --ngwords takes both -k and -n.ini; a count of one would leave -n.ini to be
// refused as unknown.
const ProgramDescription kGen{"telvo-gen-comments", "usage: g\n", {{"--ngwords", 2}}};

struct ScanCase {
    const char* name;
    const ProgramDescription* program;
    std::vector<std::string> arguments;
    OptionAnswer answer;
    std::string text;  // the whole text for help and version; a part of it for a refusal
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScanCase; failures then print the case name instead of raw bytes.
void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramOptionsScan : public testing::TestWithParam<ScanCase> {};

TEST_P(ProgramOptionsScan, AnswersHelpVersionAndUnknownOptionsAndLetsTheRestRun) {
    const ScanCase& c = GetParam();
    const OptionScan scan = ScanProgramOptions(c.arguments, *c.program);
    EXPECT_EQ(scan.answer, c.answer);
    if (c.answer == OptionAnswer::Unknown) {
        EXPECT_NE(scan.text.find(c.text), std::string::npos) << scan.text;
        // The first newline must also be the last character, so the refusal is one finished line.
        EXPECT_EQ(scan.text.find('\n'), scan.text.size() - 1) << "one line: " << scan.text;
        // The prefix is fixed, so a row that expects a refusal has to use kRender.
        EXPECT_EQ(scan.text.rfind("telvo-render: ", 0), 0u) << scan.text;
    } else {
        EXPECT_EQ(scan.text, c.text);
    }
}

// Built from TelvoVersion(), so the version rows hold whatever the number is.
const std::string kVersionLine = std::string("telvo-render ") + TelvoVersion() + "\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramOptionsScan,
    testing::Values(
        ScanCase{"noArguments", &kRender, {}, OptionAnswer::Run, ""},
        ScanCase{"positionalsAndKnownOptions",
                 &kRender,
                 {"a.xml", "640", "360", "0", "out.png", "--scale", "1.5"},
                 OptionAnswer::Run,
                 ""},
        ScanCase{"help", &kRender, {"--help"}, OptionAnswer::Help, "usage: telvo-render X\n"},
        ScanCase{"shortHelp", &kRender, {"-h"}, OptionAnswer::Help, "usage: telvo-render X\n"},
        ScanCase{"helpAfterPositionals",
                 &kRender,
                 {"a.xml", "1", "--help"},
                 OptionAnswer::Help,
                 "usage: telvo-render X\n"},
        ScanCase{"version", &kRender, {"--version"}, OptionAnswer::Version, kVersionLine},
        ScanCase{
            "firstDecides", &kRender, {"--version", "--help"}, OptionAnswer::Version, kVersionLine},
        ScanCase{"unknownLong", &kRender, {"a.xml", "--bogus"}, OptionAnswer::Unknown, "'--bogus'"},
        ScanCase{"unknownShort", &kRender, {"-x"}, OptionAnswer::Unknown, "'-x'"},
        ScanCase{"unknownBeforeHelp",
                 &kRender,
                 {"--bogus", "--help"},
                 OptionAnswer::Unknown,
                 "'--bogus'"},
        // An option's value is not an option, even when it looks like one.
        ScanCase{"valueThatLooksLikeAnOption",
                 &kRender,
                 {"--background", "--help"},
                 OptionAnswer::Run,
                 ""},
        ScanCase{"twoValues",
                 &kGen,
                 {"big", "5", "o.xml", "--ngwords", "-k", "-n.ini"},
                 OptionAnswer::Run,
                 ""},
        // Negative numbers, a lone dash and decimals are values for the program to judge.
        ScanCase{"negativeAndDash",
                 &kRender,
                 {"-1", "-.5", "-", "--scale", "-2"},
                 OptionAnswer::Run,
                 ""},
        ScanCase{"optionValueMissingAtTheEnd", &kRender, {"--scale"}, OptionAnswer::Run, ""}));

}  // namespace
