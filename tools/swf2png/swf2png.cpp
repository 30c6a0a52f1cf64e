// telvo-swf2png MOVIE.swf FRAME OUT.png [WIDTHxHEIGHT]: renders one frame (0-based, the
// timeline run up to it) at the stage size or the given size, to look at what the engine draws.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ProgramOptions.h"
#include "media/swf/SwfLimits.h"
#include "media/swf/SwfPlayer.h"

namespace {

const ProgramDescription kProgram{
    "telvo-swf2png",
    "usage: telvo-swf2png MOVIE.swf FRAME OUT.png [WIDTHxHEIGHT]\n"
    "Draws frame FRAME (from 0, the timeline run up to it) of MOVIE.swf with telvo's own SWF\n"
    "engine at the stage size or WIDTHxHEIGHT and writes OUT.png.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n",
    {}};

bool ParseSize(const char* text, int& width, int& height) {
    char x = 0;
    return std::sscanf(text, "%d%c%d", &width, &x, &height) == 3 && (x == 'x' || x == 'X') &&
           width > 0 && height > 0 && width <= kSwfMaxStageSide && height <= kSwfMaxStageSide;
}

int StageSide(std::int32_t minTwips, std::int32_t maxTwips) {
    double px = std::ceil((static_cast<double>(maxTwips) - minTwips) / 20.0);
    if (!(px >= 1)) return 1;
    return static_cast<int>(std::min<double>(px, kSwfMaxStageSide));
}

}  // namespace

int main(int argc, char** argv) {
    const int answered = AnswerProgramOptions(argc, argv, kProgram);
    if (answered >= 0) return answered;
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s MOVIE.swf FRAME OUT.png [WIDTHxHEIGHT]\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    long frame = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || frame < 0) {
        std::fprintf(stderr, "frame must be a number from 0\n");
        return 2;
    }
    ManualTickSource clock;
    SwfPlayer player(clock);
    if (player.LoadFile(argv[1]) != SwfParseStatus::Ok) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    const SwfMovie& movie = *player.Movie();
    int width = StageSide(movie.stage.xMin, movie.stage.xMax);
    int height = StageSide(movie.stage.yMin, movie.stage.yMax);
    if (argc == 5 && !ParseSize(argv[4], width, height)) {
        std::fprintf(stderr, "size must be WIDTHxHEIGHT\n");
        return 2;
    }
    if (static_cast<std::uint32_t>(frame) >= player.TotalFrames())
        std::fprintf(stderr, "movie has %u frames; drawing the last\n", player.TotalFrames());
    player.GotoFrame(static_cast<std::uint32_t>(frame));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    player.Draw(cr, width, height);
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(surface, argv[3]);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[3], cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
