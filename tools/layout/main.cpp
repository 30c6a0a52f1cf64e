// telvo-layout: loads a comment file as the player does for a picture size, runs the placement
// pass every 16 ms from 0 up to a time, as playback would, and prints the comments visible then
// with their rows, positions, sizes and colours, after the counters.
//   telvo-layout COMMENTS.xml WIDTH HEIGHT MS [--ngwords NGword.ini]

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/ToolArguments.h"
#include "LayoutReport.h"
#include "comments/CommentFileLocator.h"
#include "engine/CommentEngine.h"
#include "platform/Fonts.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramOptions.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// The player's fastest paint interval.
constexpr std::int64_t kPassIntervalMs = 16;
// Comments are laid out as for a picture at the video's own size.
constexpr double kScale = 1.0;

const char kUsage[] = "usage: telvo-layout COMMENTS.xml WIDTH HEIGHT MS [--ngwords NGword.ini]\n";

const ProgramDescription kProgram{
    "telvo-layout",
    std::string(kUsage) +
        "Loads COMMENTS.xml as the player does for a WIDTH x HEIGHT picture, places comments\n"
        "every 16 ms up to MS and prints the counters and each comment visible then (row,\n"
        "position, size, colour). --ngwords drops the users and words of an NG word file.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "  --version      show the version and exit\n",
    {{"--ngwords", 1}}};

int UsageError(const std::string& reason) {
    std::fprintf(stderr, "telvo-layout: %s\n%s", reason.c_str(), kUsage);
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const int answered = AnswerProgramOptions(argc, argv, kProgram);
    if (answered >= 0) return answered;
    std::vector<std::string> positional;
    std::string ngPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--ngwords") {
            if (i + 1 >= argc) return UsageError("--ngwords needs a file");
            ngPath = argv[++i];
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 4) return UsageError("expected 4 arguments");
    const std::string& path = positional[0];
    std::int64_t width = 0, height = 0, ms = 0;
    if (!ParseInteger(positional[1].c_str(), 1, INT32_MAX, width)) {
        return UsageError("WIDTH must be a positive integer");
    }
    if (!ParseInteger(positional[2].c_str(), 1, INT32_MAX, height)) {
        return UsageError("HEIGHT must be a positive integer");
    }
    // Comment times are 32-bit: later than that nothing is shown, and the passes up to it
    // already take a while.
    if (!ParseInteger(positional[3].c_str(), 0, INT32_MAX, ms)) {
        return UsageError("MS must be an integer from 0 to 2147483647");
    }
    // The player finds the file from the video's path; for the file itself to be the one
    // found, it must be its own sidecar: an existing file whose name ends in ".xml".
    if (CommentFileSidecarPath(path) != path) return UsageError("COMMENTS must end in .xml");
    if (!IsRegularFile(path)) {
        std::fprintf(stderr, "telvo-layout: cannot read %s: no such file\n", path.c_str());
        return kExitFailure;
    }

    InstallFontAliases();
    CommentEngine engine;
    if (!ngPath.empty() && !engine.NgLists().Load(ngPath)) {
        std::fprintf(stderr, "telvo-layout: cannot read NG word file %s\n", ngPath.c_str());
        return kExitFailure;
    }
    MessageRecorder messages;
    if (!engine.LoadComments(static_cast<int>(width), static_cast<int>(height), path, kScale,
                             messages)) {
        const std::string reason =
            messages.Messages().empty() ? "no comment file" : messages.Messages().front();
        std::fprintf(stderr, "telvo-layout: cannot read %s: %s\n", path.c_str(), reason.c_str());
        return kExitFailure;
    }

    // Every pass before the last gives rows as playback would; the last one, at MS, is shown.
    for (std::int64_t t = 0; t < ms; t += kPassIntervalMs) engine.PlaceVisibleComments(t, nullptr);
    std::vector<const Comment*> visible;
    engine.PlaceVisibleComments(ms, [&visible](Comment& comment) { visible.push_back(&comment); });

    std::printf("%s\n", CounterLine(engine.Comments().Size(), engine.Counters()).c_str());
    for (const Comment* comment : visible) std::printf("%s\n", CommentLine(*comment).c_str());
    return 0;
}
