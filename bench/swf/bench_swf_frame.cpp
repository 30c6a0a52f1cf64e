// Drawing one frame of a 640x480, 30 fps movie with 200 placed shapes (curves, linear and radial
// gradients, strokes, one bitmap fill) at 1x and 2x. The counter "realtime_x" is the movie's
// frame interval divided by the time a frame takes: the goal is at least 10.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "SwfFixtures.h"
#include "media/swf/SwfPlayer.h"

namespace {

void DrawFrame(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const Bytes movie = ManyShapesMovie(200);
    ManualTickSource clock;
    SwfPlayer player(clock);
    if (player.LoadBytes(movie.data(), movie.size()) != SwfParseStatus::Ok) {
        state.SkipWithError("movie did not load");
        return;
    }
    const int width = 640 * scale, height = 480 * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    player.Draw(cr, width, height);  // first frame fills the caches, as playing would
    for (auto _ : state) {
        player.Draw(cr, width, height);
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    const double frameInterval = 1.0 / player.Movie()->FrameRate();
    state.counters["frame_interval_s"] = frameInterval;
    state.counters["realtime_x"] =
        benchmark::Counter(frameInterval * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);  // intervals per second of drawing
}

}  // namespace

BENCHMARK(DrawFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
