/*
 * Answers the common command line options in two steps: ScanProgramOptions decides without
 * printing, then AnswerProgramOptions prints the text and turns the answer into an exit code.
 */
#include "platform/ProgramOptions.h"

#include <cstdio>

namespace {

constexpr int kExitUsage = 2;

bool LooksLikeOption(const std::string& argument) {
    if (argument.size() < 2 || argument[0] != '-') return false;
    const char next = argument[1];
    // "-5" and "-.5" are values, while "-h" is an option.
    return !(next >= '0' && next <= '9') && next != '.';
}

const KnownOption* FindOption(const ProgramDescription& program, const std::string& name) {
    for (const KnownOption& option : program.options) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

}  // namespace

OptionScan ScanProgramOptions(const std::vector<std::string>& arguments,
                              const ProgramDescription& program) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!LooksLikeOption(argument)) continue;
        if (argument == "--help" || argument == "-h") return {OptionAnswer::Help, program.help};
        if (argument == "--version") {
            return {OptionAnswer::Version, program.name + " " + TelvoVersion() + "\n"};
        }
        const KnownOption* known = FindOption(program, argument);
        if (known == nullptr) {
            return {OptionAnswer::Unknown, program.name + ": unknown option '" + argument +
                                               "' (try '" + program.name + " --help')\n"};
        }
        // The loop's own ++i then passes the option's last value: with two values at index 0, i
        // becomes 2 and then 3. A skipped value is not examined, even if it reads "--help", and
        // missing values simply end the loop.
        i += static_cast<std::size_t>(known->valueCount);
    }
    return {};
}

int AnswerProgramOptions(int argc, char** argv, const ProgramDescription& program) {
    // argc can be 0, and then there is no program name to step over.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const OptionScan scan = ScanProgramOptions(arguments, program);
    switch (scan.answer) {
        case OptionAnswer::Run:
            return -1;
        case OptionAnswer::Help:
        case OptionAnswer::Version:
            std::fputs(scan.text.c_str(), stdout);
            // Output is buffered, so a failed write, such as to a full disk, may show only at the
            // flush; it gives exit code 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        case OptionAnswer::Unknown:
            std::fputs(scan.text.c_str(), stderr);
            return kExitUsage;
    }
    return -1;
}

const char* TelvoVersion() {
    return TELVO_VERSION;
}
