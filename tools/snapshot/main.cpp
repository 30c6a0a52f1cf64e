// telvo-snapshot: opens a video with the player's own backend and the comment file the player
// would find beside it (filtered by the NG word file of the player in this program's folder), goes
// to a time as the player's seek does (to the whole second below it for flv/mp4, to the frame for
// swf), places the comments as playback would (a pass every 16 ms from 0) and writes the picture
// with the comments due at the position reached as a PNG. No window is shown.
//   telvo-snapshot VIDEO SECONDS OUT.png [--scale F]

#include <cairo.h>
#include <gst/gst.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../common/ToolArguments.h"
#include "SnapshotBackend.h"
#include "engine/CommentEngine.h"
#include "engine/FrameComposer.h"
#include "media/MediaBackendCommonBase.h"
#include "platform/Fonts.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramOptions.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// The player's fastest paint interval.
constexpr std::int64_t kPassIntervalMs = 16;
// Far above any screen, and within what Cairo accepts for an image.
constexpr double kMaxSide = 16384;
// Ten days: far beyond any video, and milliseconds stay exact in a double.
constexpr double kMaxSeconds = 864000;

const char kUsage[] = "usage: telvo-snapshot VIDEO SECONDS OUT.png [--scale F]\n";

const ProgramDescription kProgram{
    "telvo-snapshot",
    std::string(kUsage) +
        "Writes the picture of VIDEO (.flv, .mp4, .swf) at SECONDS with the comments of the\n"
        "XML file beside it, as the player would show it, to OUT.png; no window is opened.\n"
        "--scale is the player's size factor (1 by default). The player's NG word file is\n"
        "applied.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "  --version      show the version and exit\n",
    {{"--scale", 1}}};

int UsageError(const std::string& reason) {
    std::fprintf(stderr, "telvo-snapshot: %s\n%s", reason.c_str(), kUsage);
    return kExitUsage;
}

int Failure(const std::string& reason) {
    std::fprintf(stderr, "telvo-snapshot: %s\n", reason.c_str());
    return kExitFailure;
}

// The player's NG word file, so the picture hides what the player beside us would hide.
void LoadPlayerNgWords(CommentEngine& engine) {
    const std::string path = ProgramFolder() + "/NGword.ini";
    if (IsRegularFile(path)) engine.NgLists().Load(path);
}

struct Arguments {
    std::string video;
    std::int64_t ms = 0;
    std::string output;
    double scale = 1.0;  // the player's size factor
};

// Fills args; returns an empty string or the reason the command line is wrong.
std::string ParseArguments(int argc, char** argv, Arguments& args) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale") {
            if (i + 1 >= argc) return "--scale needs a value";
            // Above 0: full screen (a negative factor in the player) has no screen here.
            if (!ParseNumber(argv[++i], 0, 100, args.scale) || args.scale <= 0) {
                return "--scale must be a number above 0 and at most 100";
            }
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 3) return "expected 3 arguments";
    double seconds = 0;
    if (!ParseNumber(positional[1].c_str(), 0, kMaxSeconds, seconds)) {
        return "SECONDS must be a number from 0 to " + std::to_string(int(kMaxSeconds));
    }
    args.video = positional[0];
    args.ms = static_cast<std::int64_t>(seconds * 1000);
    args.output = positional[2];
    return {};
}

// The picture of backend at its position with the comments due then, written to args.output.
std::string WriteSnapshot(MediaBackendCommonBase& backend, const Arguments& args) {
    const wxSize videoSize = backend.GetVideoSize();
    // The player's picture size: the video's size times the factor, truncated.
    const double width = std::trunc(videoSize.GetWidth() * args.scale);
    const double height = std::trunc(videoSize.GetHeight() * args.scale);
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return "a picture of " + std::to_string(videoSize.GetWidth()) + "x" +
               std::to_string(videoSize.GetHeight()) + " at scale " + std::to_string(args.scale) +
               " cannot be made";
    }
    const int pictureWidth = static_cast<int>(width);
    const int pictureHeight = static_cast<int>(height);
    backend.SetDrawSize(pictureWidth, pictureHeight);

    CommentEngine engine;
    LoadPlayerNgWords(engine);
    MessageRecorder messages;
    engine.LoadComments(pictureWidth, pictureHeight, args.video, args.scale, messages);
    for (const std::string& message : messages.Messages()) {
        // The player shows the message and plays without comments; so does the picture.
        std::fprintf(stderr, "telvo-snapshot: comments of %s: %s\n", args.video.c_str(),
                     message.c_str());
    }

    const std::int64_t duration = backend.GetDuration().GetValue();
    if (duration > 0 && args.ms >= duration) {
        return "SECONDS must lie before the end of " + args.video + " (" +
               std::to_string(duration / 1000.0) + " s)";
    }
    backend.SetPosition(args.ms);
    // The comments due at the position the video reached, as the player's seek takes it.
    const std::int64_t position = backend.GetPosition().GetValue();
    for (std::int64_t t = 0; t < position; t += kPassIntervalMs) {
        engine.PlaceVisibleComments(t, nullptr);
    }
    FrameComposer composer;
    cairo_surface_t* picture = composer.Compose(pictureWidth, pictureHeight, &backend, engine,
                                                [position] { return position; });
    if (picture == nullptr) return "cannot make the picture";
    const cairo_status_t written = cairo_surface_write_to_png(picture, args.output.c_str());
    if (written != CAIRO_STATUS_SUCCESS) {
        return "cannot write " + args.output + ": " + cairo_status_to_string(written);
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const int answered = AnswerProgramOptions(argc, argv, kProgram);
    if (answered >= 0) return answered;
    Arguments args;
    const std::string usageError = ParseArguments(argc, argv, args);
    if (!usageError.empty()) return UsageError(usageError);
    if (!IsRegularFile(args.video)) return Failure("cannot open " + args.video + ": no such file");

    InstallFontAliases();
    // A picture needs no sound: the audio goes nowhere unless asked otherwise.
    setenv("TELVO_AUDIO_SINK", "fakesink", 0);
    gst_init(&argc, &argv);

    const std::string className = SnapshotBackendClassFor(args.video);
    std::unique_ptr<MediaBackendCommonBase> backend = MakeSnapshotBackend(className);
    if (!backend) return Failure("no backend " + className + " in this program");
    // The file system's bytes of the name, as the player hands it to the backend.
    if (!backend->Load(wxString(args.video.c_str(), *wxConvFileName))) {
        return Failure("cannot load " + args.video + ": not a video this player can play");
    }
    const std::string error = WriteSnapshot(*backend, args);
    backend.reset();
    return error.empty() ? 0 : Failure(error);
}
