// telvo-swf2png MOVIE.swf FRAME OUT.png [WIDTHxHEIGHT] [--loop] [--quality Q]: renders the
// picture after FRAME + 1 ticks (0: the first frame has run; scripts and clip timelines run as in
// the player) at the stage size or the given size, to look at what the engine draws. Without
// --loop the main timeline stops on its last frame as in the player; with it the main timeline
// starts again. Quality is high unless asked otherwise, as in the player.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "media/swf/SwfLimits.h"
#include "media/swf/SwfPlayer.h"
#include "platform/ProgramOptions.h"

namespace {

const ProgramDescription kProgram{
    "telvo-swf2png",
    "usage: telvo-swf2png MOVIE.swf FRAME OUT.png [WIDTHxHEIGHT] [--loop] [--quality Q]\n"
    "Draws MOVIE.swf after FRAME + 1 ticks (0: its first frame has run; scripts and clip\n"
    "timelines run as in the player) with telvo's own SWF engine at the stage size or\n"
    "WIDTHxHEIGHT and writes OUT.png. Without --loop the main timeline stops on its last\n"
    "frame as in the player; --loop starts it again from its first frame.\n"
    "\n"
    "  --quality Q    low (no antialiasing), medium or high (the default)\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n",
    {{"--loop", 0}, {"--quality", 1}}};

// Upper bound for FRAME, small enough to fit the 32-bit tick count that RunTicks is given.
constexpr long kMaxTicks = 10000000;

// All three conversions must succeed: "640x480" yields 640, 'x' and 480, while "640x" stops after
// two and is refused. The outputs may be overwritten even when the result is false, so use them
// only on success.
bool ParseSize(const char* text, int& width, int& height) {
    char x = 0;
    return std::sscanf(text, "%d%c%d", &width, &x, &height) == 3 && (x == 'x' || x == 'X') &&
           width > 0 && height > 0 && width <= kSwfMaxStageSide && height <= kSwfMaxStageSide;
}

// Matches exact lower-case names and leaves quality untouched when it returns false.
bool ParseQuality(const char* text, SwfQuality& quality) {
    const std::string q = text;
    if (q == "low")
        quality = SwfQuality::Low;
    else if (q == "medium")
        quality = SwfQuality::Medium;
    else if (q == "high")
        quality = SwfQuality::High;
    else
        return false;
    return true;
}

// Turns a stage extent in twips, 20 to the pixel, into whole pixels, rounding up so a partial
// pixel is kept: 0 to 11010 is 550.5, which gives 551. Subtracting as doubles avoids 32-bit
// overflow with extreme bounds.
int StageSide(std::int32_t minTwips, std::int32_t maxTwips) {
    double px = std::ceil((static_cast<double>(maxTwips) - minTwips) / 20.0);
    // An empty or reversed extent still gives one pixel, so the surface is never zero or negative
    // in size.
    if (!(px >= 1)) return 1;
    // The limit is applied before the cast, while the value is still a double, so a huge extent
    // cannot overflow int.
    return static_cast<int>(std::min<double>(px, kSwfMaxStageSide));
}

}  // namespace

int main(int argc, char** argv) {
    const int answered = AnswerProgramOptions(argc, argv, kProgram);
    if (answered >= 0) return answered;
    // Options may come anywhere; the rest are positional.
    bool loop = false;
    SwfQuality quality = SwfQuality::High;
    // In order: movie, frame, output and the optional size, which stays null when absent.
    const char* positional[4] = {nullptr, nullptr, nullptr, nullptr};
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--loop") == 0) {
            loop = true;
        } else if (std::strcmp(argv[i], "--quality") == 0) {
            // The bounds test comes first so that a trailing --quality never hands a null pointer
            // to ParseQuality.
            if (i + 1 >= argc || !ParseQuality(argv[i + 1], quality)) {
                std::fprintf(stderr, "--quality takes low, medium or high\n");
                return 2;
            }
            ++i;
        } else if (count < 4) {
            positional[count++] = argv[i];
        } else {
            // A fifth positional argument pushes the count past both accepted values, so the check
            // below prints the usage.
            count = 5;
        }
    }
    if (count != 3 && count != 4) {
        std::fprintf(stderr,
                     "usage: %s MOVIE.swf FRAME OUT.png [WIDTHxHEIGHT] [--loop] [--quality Q]\n",
                     argv[0]);
        return 2;
    }
    char* end = nullptr;
    long frame = std::strtol(positional[1], &end, 10);
    // Trailing text such as "12a" leaves end on the 'a' and is refused. A number too large for
    // long is clamped by strtol to its limits, which fall outside the range too.
    if (*end != '\0' || frame < 0 || frame > kMaxTicks) {
        std::fprintf(stderr, "frame must be a number from 0 to %ld\n", kMaxTicks);
        return 2;
    }
    // Declared before the player that is built on it, so it is destroyed after the player.
    ManualTickSource clock;
    SwfPlayer player(clock);
    player.SetLoop(loop);
    player.SetQuality(quality);
    if (player.LoadFile(positional[0]) != SwfParseStatus::Ok) {
        std::fprintf(stderr, "cannot load %s\n", positional[0]);
        return 1;
    }
    // Dereferenced only once loading has returned Ok.
    const SwfMovie& movie = *player.Movie();
    int width = StageSide(movie.stage.xMin, movie.stage.xMax);
    int height = StageSide(movie.stage.yMin, movie.stage.yMax);
    // The stage size stands unless a fourth argument replaces it. This check follows loading, so
    // an unloadable movie is reported before a bad size.
    if (count == 4 && !ParseSize(positional[3], width, height)) {
        std::fprintf(stderr, "size must be WIDTHxHEIGHT\n");
        return 2;
    }
    // The range check above makes the cast lossless. FRAME 0 asks for no ticks here, and FRAME 24
    // asks for 24.
    player.RunTicks(static_cast<std::uint32_t>(frame));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    player.Draw(cr, width, height);
    cairo_destroy(cr);
    // The status is kept so the surface can be released before either exit. A surface that could
    // not be created is reported here as well, with exit status 1; command-line mistakes give 2.
    cairo_status_t status = cairo_surface_write_to_png(surface, positional[2]);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s: %s\n", positional[2],
                     cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
