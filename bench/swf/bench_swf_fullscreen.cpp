// A 512x384, 30 fps movie played full screen: each frame drawn into a 1920x1080 picture (2.81x,
// centred) by the player's frame composer, with 200 comments over it or none, as the picture
// panel composes it. Movies: "shapes" = 200 still discs with gradients, strokes and a bitmap
// fill (ManyShapesMovie); "clips" = 200 scripted clips that move and turn themselves every tick
// (ScriptedClipsMovie), their tick included in each frame. The counter "realtime_x" is the
// movie's frame interval divided by the time a frame takes: the goal is at least 10.
//   <build>/bench/bench_swf_fullscreen

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "SwfFixtures.h"
#include "VisibleComments.h"
#include "engine/FrameComposer.h"
#include "engine/PictureSource.h"
#include "media/swf/SwfPlayer.h"

namespace {

constexpr int kStageWidth = 512;
constexpr int kStageHeight = 384;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The movie as the composer sees a backend: drawn at the picture's size.
class MoviePicture : public PictureSource {
  public:
    explicit MoviePicture(SwfPlayer& player) : m_player(player) {}
    int DrawFrame(cairo_t* cr) override {
        m_player.Draw(cr, m_width, m_height);
        return 1;
    }
    void SetDrawSize(int width, int height) override {
        m_width = width;
        m_height = height;
    }

  private:
    SwfPlayer& m_player;
    int m_width = 0, m_height = 0;
};

enum Movie { kShapes, kClips };

void FullScreenFrame(benchmark::State& state) {
    const bool clips = state.range(0) == kClips;
    const bool withComments = state.range(1) != 0;
    const Bytes movie = clips ? ScriptedClipsMovie(200, kStageWidth, kStageHeight)
                              : ManyShapesMovie(200, kStageWidth, kStageHeight);
    ManualTickSource clock;
    SwfPlayer player(clock);
    if (player.LoadBytes(movie.data(), movie.size()) != SwfParseStatus::Ok) {
        state.SkipWithError("movie did not load");
        return;
    }
    MoviePicture picture(player);
    picture.SetDrawSize(kWidth, kHeight);
    CommentEngine engine;
    if (withComments)
        LoadVisibleComments(engine, kWidth, kHeight,
                            static_cast<double>(kHeight) / CommentEngine::kReferencePictureHeight);
    FrameComposer composer;
    std::int64_t step = 0;
    auto commentTime = [&step] { return kVisibleFromMs + step; };
    composer.Compose(kWidth, kHeight, &picture, engine, commentTime);  // fills the caches
    for (auto _ : state) {
        if (clips) player.RunTicks(1);
        step = (step + 1) % kVisibleWindowMs;
        benchmark::DoNotOptimize(composer.Compose(kWidth, kHeight, &picture, engine, commentTime));
    }
    const double frameInterval = 1.0 / player.Movie()->FrameRate();
    state.counters["realtime_x"] =
        benchmark::Counter(frameInterval * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);  // intervals per second of drawing
}

}  // namespace

BENCHMARK(FullScreenFrame)
    ->ArgNames({"movie", "comments"})
    ->Args({kShapes, 0})
    ->Args({kShapes, 200})
    ->Args({kClips, 0})
    ->Args({kClips, 200})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
