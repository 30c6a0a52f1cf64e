// telvo-render: loads a comment file as the player does for a picture size, runs the drawing
// pass's placement every 16 ms from 0 up to a time, as playback would, and writes the picture
// of the comments due then as a PNG, over a background image (scaled to the picture) or black.
//   telvo-render COMMENTS.xml WIDTH HEIGHT MS OUT.png [--background BG.png] [--scale F]
//                [--limit N]

#include <cairo.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/ToolArguments.h"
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
// Far above any screen, and within what Cairo accepts for an image.
constexpr std::int64_t kMaxSide = 16384;

const char kUsage[] =
    "usage: telvo-render COMMENTS.xml WIDTH HEIGHT MS OUT.png [--background BG.png] "
    "[--scale F] [--limit N]\n";

const ProgramDescription kProgram{
    "telvo-render",
    std::string(kUsage) +
        "Draws the comments of COMMENTS.xml due at MS in a WIDTH x HEIGHT picture, placed as\n"
        "playback would, over BG.png (scaled to the picture) or black, and writes OUT.png.\n"
        "--scale is the player's size factor, --limit its comment limit (0: no limit).\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "  --version      show the version and exit\n",
    {{"--background", 1}, {"--scale", 1}, {"--limit", 1}}};

int UsageError(const std::string& reason) {
    std::fprintf(stderr, "telvo-render: %s\n%s", reason.c_str(), kUsage);
    return kExitUsage;
}

int Failure(const std::string& reason) {
    std::fprintf(stderr, "telvo-render: %s\n", reason.c_str());
    return kExitFailure;
}

struct Arguments {
    std::string comments;
    int width = 0;
    int height = 0;
    std::int64_t ms = 0;
    std::string output;
    std::string background;
    double scale = 1.0;  // as for a picture at the video's own size
    int limit = CommentEngine::kDefaultLimit;
};

// Fills args; returns an empty string or the reason the command line is wrong.
std::string ParseArguments(int argc, char** argv, Arguments& args) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--background" || arg == "--scale" || arg == "--limit") {
            if (i + 1 >= argc) return arg + " needs a value";
            const char* value = argv[++i];
            std::int64_t limit = 0;
            if (arg == "--background") {
                args.background = value;
            } else if (arg == "--scale") {
                if (!ParseNumber(value, 0, 100, args.scale) || args.scale <= 0) {
                    return "--scale must be a number above 0 and at most 100";
                }
            } else if (ParseInteger(value, 0, 100000, limit)) {
                args.limit = static_cast<int>(limit);
            } else {
                return "--limit must be an integer from 0 to 100000";
            }
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 5) return "expected 5 arguments";
    std::int64_t width = 0, height = 0;
    if (!ParseInteger(positional[1].c_str(), 1, kMaxSide, width)) {
        return "WIDTH must be an integer from 1 to " + std::to_string(kMaxSide);
    }
    if (!ParseInteger(positional[2].c_str(), 1, kMaxSide, height)) {
        return "HEIGHT must be an integer from 1 to " + std::to_string(kMaxSide);
    }
    if (!ParseInteger(positional[3].c_str(), 0, INT64_MAX - kPassIntervalMs, args.ms)) {
        return "MS must be a non-negative integer";
    }
    args.comments = positional[0];
    args.width = static_cast<int>(width);
    args.height = static_cast<int>(height);
    args.output = positional[4];
    // The player finds the file from the video's path; for the file itself to be the one
    // found, it must be its own sidecar: a file whose name ends in ".xml".
    if (CommentFileSidecarPath(args.comments) != args.comments) return "COMMENTS must end in .xml";
    return {};
}

// The background image scaled to the picture, or black.
bool PaintBackground(cairo_t* cr, const Arguments& args, std::string& error) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (args.background.empty()) return true;
    cairo_surface_t* image = cairo_image_surface_create_from_png(args.background.c_str());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        error = "cannot read background " + args.background + ": " +
                cairo_status_to_string(cairo_surface_status(image));
        cairo_surface_destroy(image);
        return false;
    }
    cairo_save(cr);
    cairo_scale(cr, static_cast<double>(args.width) / cairo_image_surface_get_width(image),
                static_cast<double>(args.height) / cairo_image_surface_get_height(image));
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Edge pixels take the image's edge, not a blend with the black outside it.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int answered = AnswerProgramOptions(argc, argv, kProgram);
    if (answered >= 0) return answered;
    Arguments args;
    const std::string usageError = ParseArguments(argc, argv, args);
    if (!usageError.empty()) return UsageError(usageError);
    if (!IsRegularFile(args.comments)) {
        return Failure("cannot read " + args.comments + ": no such file");
    }

    InstallFontAliases();
    CommentEngine engine;
    engine.SetLimit(args.limit);
    MessageRecorder messages;
    if (!engine.LoadComments(args.width, args.height, args.comments, args.scale, messages)) {
        const std::string reason =
            messages.Messages().empty() ? "no comment file" : messages.Messages().front();
        return Failure("cannot read " + args.comments + ": " + reason);
    }

    cairo_surface_t* picture =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, args.width, args.height);
    cairo_t* cr = cairo_create(picture);
    std::string error;
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error = "cannot make a " + std::to_string(args.width) + "x" + std::to_string(args.height) +
                " picture";
    } else if (PaintBackground(cr, args, error)) {
        // Every pass before the last gives rows as playback would; the last one is drawn.
        for (std::int64_t t = 0; t < args.ms; t += kPassIntervalMs) {
            engine.PlaceVisibleComments(t, nullptr);
        }
        engine.DrawComments(args.ms, cr);
        cairo_surface_flush(picture);
        const cairo_status_t written = cairo_surface_write_to_png(picture, args.output.c_str());
        if (written != CAIRO_STATUS_SUCCESS) {
            error = "cannot write " + args.output + ": " + cairo_status_to_string(written);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(picture);
    return error.empty() ? 0 : Failure(error);
}
