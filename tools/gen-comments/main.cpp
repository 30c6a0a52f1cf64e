// telvo-gen-comments: writes comment files and NG word files for the demo, tests and
// benchmarks. Output is deterministic: the same arguments give the same bytes.
//   telvo-gen-comments demo OUT.xml
//   telvo-gen-comments ngword OUT.ini
//   telvo-gen-comments big N OUT.xml [--minutes M] [--ngwords K OUT_NG.ini]

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BigComments.h"
#include "CommentXmlWriter.h"
#include "DemoComments.h"
#include "NgWordFile.h"
#include "OutputFile.h"
#include "platform/ProgramOptions.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: telvo-gen-comments demo OUT.xml\n"
    "       telvo-gen-comments ngword OUT.ini\n"
    "       telvo-gen-comments big N OUT.xml [--minutes M] [--ngwords K OUT_NG.ini]\n";

// The number beside each option equals the count of values RunBig reads after it, so change both
// together.
const ProgramDescription kProgram{
    "telvo-gen-comments",
    std::string(kUsage) +
        "Writes the demo's comment file, the demo's NG word file, or a big comment file of N\n"
        "chats over M minutes (30 by default) with an NG word file of K entries. The same\n"
        "arguments give the same bytes.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "  --version      show the version and exit\n",
    {{"--minutes", 1}, {"--ngwords", 2}}};

// Returns the exit code, so a caller can report and leave in one statement.
int UsageError(const std::string& reason) {
    std::fprintf(stderr, "telvo-gen-comments: %s\n%s", reason.c_str(), kUsage);
    return kExitUsage;
}

bool Write(const std::string& path, const std::string& bytes) {
    std::string error;
    if (WriteFileAtomically(path, bytes, error)) return true;
    std::fprintf(stderr, "telvo-gen-comments: %s\n", error.c_str());
    return false;
}

// A whole decimal number in [min, max]; nothing else is accepted.
bool ParseCount(const std::string& text, long min, long max, long& value) {
    // strtol would skip leading blanks and take a sign, so the first character must be a digit: "
    // 5", "+5" and "-5" are refused.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    // strtol signals overflow through errno but does not clear it on success, so an old error
    // would otherwise count as a failure.
    errno = 0;
    char* end = nullptr;
    // The result is stored before the checks, so value may have changed even when false is
    // returned. The end pointer catches trailing characters, as in "12x".
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= min && value <= max;
}

// Reads and checks the whole command line before generating anything, so a usage error leaves no
// output file. args[0] is the command itself, which is why N is args[1].
int RunBig(const std::vector<std::string>& args) {
    // Limits keep vpos inside 32 bits and the output within what a disk takes in one go.
    constexpr long kMaxChats = 20'000'000;
    // Even counted in milliseconds, 6000 minutes are 360,000,000, below the signed 32-bit limit of
    // 2,147,483,647.
    constexpr long kMaxMinutes = 6000;
    constexpr long kMaxNgWords = 100'000;
    if (args.size() < 3) return UsageError("big needs N and OUT.xml");
    long count = 0;
    if (!ParseCount(args[1], 1, kMaxChats, count)) {
        return UsageError("N must be a whole number from 1 to " + std::to_string(kMaxChats));
    }
    const std::string outXml = args[2];
    long minutes = 30;
    // -1 means that no NG file was asked for. It has to differ from 0, which is a valid count and
    // still writes one.
    long ngWordCount = -1;
    std::string outNg;
    for (std::size_t i = 3; i < args.size(); ++i) {
        // An option without its value fails this test and ends in the last branch as an unexpected
        // argument. When an option is repeated, the last one wins.
        if (args[i] == "--minutes" && i + 1 < args.size()) {
            if (!ParseCount(args[++i], 1, kMaxMinutes, minutes)) {
                return UsageError("--minutes must be a whole number from 1 to " +
                                  std::to_string(kMaxMinutes));
            }
        } else if (args[i] == "--ngwords" && i + 2 < args.size()) {
            if (!ParseCount(args[++i], 0, kMaxNgWords, ngWordCount)) {
                return UsageError("--ngwords must be a whole number from 0 to " +
                                  std::to_string(kMaxNgWords));
            }
            // The count comes first and the path second. Each step of i consumes one value, so the
            // loop goes on after the path.
            outNg = args[++i];
        } else {
            return UsageError("unexpected argument '" + args[i] + "'");
        }
    }

    // The limits checked above make both casts to int lossless.
    const CommentFile file = MakeBigComments(static_cast<int>(count), static_cast<int>(minutes));
    // Saved files carry a BOM and tab indentation; the reader must take both.
    XmlLayout layout;
    layout.utf8Bom = true;
    layout.rootIndent = "\t";
    layout.childIndent = "\t\t";
    // The comment file is written first, so it stays in place if the NG file then fails.
    if (!Write(outXml, WriteCommentXml(file, layout))) return kExitFailure;
    if (ngWordCount >= 0) {
        // The entries are made from the comments just generated, so file must still be unchanged
        // here.
        const NgEntries entries = MakeBigNgEntries(file, static_cast<int>(ngWordCount));
        if (!Write(outNg, EncodeNgWordFile(entries))) return kExitFailure;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A result of 0 or more is the exit code to leave with; a negative one means the run goes on.
    // Asking first lets --help work without a command.
    const int answered = AnswerProgramOptions(argc, argv, kProgram);
    if (answered >= 0) return answered;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return UsageError("no command given");
    const std::string& command = args[0];
    if (command == "demo" || command == "ngword") {
        // The count includes the command, so two arguments mean one path.
        if (args.size() != 2) return UsageError(command + " needs exactly one output path");
        const std::string bytes = command == "demo"
                                      ? WriteCommentXml(MakeDemoComments(), XmlLayout{})
                                      : EncodeNgWordFile(MakeDemoNgEntries());
        return Write(args[1], bytes) ? 0 : kExitFailure;
    }
    if (command == "big") return RunBig(args);
    return UsageError("unknown command '" + command + "'");
}
