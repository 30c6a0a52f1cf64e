#pragma once
// The options every telvo program answers the same way before it does anything else: --help
// and -h print the usage to stdout, --version prints the name and version, and an option the
// program does not know is refused in one line. Plain C++, no window, any thread.

#include <string>
#include <vector>

// An option a program takes, and how many arguments follow it.
struct KnownOption {
    std::string name;
    int valueCount = 0;
};

struct ProgramDescription {
    std::string name;  // as typed: "telvo", "telvo-snapshot"
    std::string help;  // what --help prints: usage lines first, ending in a line break
    std::vector<KnownOption> options;
};

enum class OptionAnswer {
    Run,      // nothing to answer: the program goes on with its arguments
    Help,     // text holds the help
    Version,  // text holds "name version"
    Unknown,  // text holds the one-line refusal
};

struct OptionScan {
    OptionAnswer answer = OptionAnswer::Run;
    std::string text;  // ends in a line break when not empty
};

// Looks through arguments (the command line after the program's name) from the left. An
// argument is an option when it starts with '-' and is more than that one character, unless a
// digit or '.' follows the '-' (a negative number is a value, not an option). A known option's
// values are skipped. The first of --help/-h, --version or an unknown option decides.
OptionScan ScanProgramOptions(const std::vector<std::string>& arguments,
                              const ProgramDescription& program);

// Scans argv and answers: prints the help or version to stdout and returns 0, or the refusal to
// stderr and returns 2; returns -1 when the program should go on.
int AnswerProgramOptions(int argc, char** argv, const ProgramDescription& program);

// The version all telvo programs share, as the build set it.
const char* TelvoVersion();
