// Ticks and seeking. "Ticks": one tick of a 640x480, 30 fps movie with 200 scripted clips (each
// moves and turns itself in onClipEvent(enterFrame)); the counter "realtime_x" is the movie's
// frame interval divided by the time a tick takes (goal: at least 10). "SeekCold": a fresh player
// goes to the last frame of a 5,000-frame scripted movie, replaying every tick; "SeekWarm": the
// same player then visits frames all over the movie, replaying from its snapshots. The counter
// "goal_x" is 50 ms divided by the time one seek takes (goal: at least 1).

#include <benchmark/benchmark.h>

#include "SwfFixtures.h"
#include "media/swf/SwfPlayer.h"

namespace {

void Ticks(benchmark::State& state) {
    const Bytes movie = ScriptedClipsMovie(200);
    ManualTickSource clock;
    SwfPlayer player(clock);
    if (player.LoadBytes(movie.data(), movie.size()) != SwfParseStatus::Ok) {
        state.SkipWithError("movie did not load");
        return;
    }
    for (auto _ : state) player.RunTicks(1);
    const double frameInterval = 1.0 / player.Movie()->FrameRate();
    state.counters["realtime_x"] = benchmark::Counter(
        frameInterval * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void SeekCold(benchmark::State& state) {
    const Bytes movie = LongScriptedMovie(5000);
    ManualTickSource clock;
    for (auto _ : state) {
        state.PauseTiming();
        SwfPlayer player(clock);
        if (player.LoadBytes(movie.data(), movie.size()) != SwfParseStatus::Ok) {
            state.SkipWithError("movie did not load");
            return;
        }
        state.ResumeTiming();
        player.GotoFrame(4999);
        benchmark::DoNotOptimize(player.CurrentFrame());
    }
    state.counters["goal_x"] = benchmark::Counter(0.050 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void SeekWarm(benchmark::State& state) {
    const Bytes movie = LongScriptedMovie(5000);
    ManualTickSource clock;
    SwfPlayer player(clock);
    if (player.LoadBytes(movie.data(), movie.size()) != SwfParseStatus::Ok) {
        state.SkipWithError("movie did not load");
        return;
    }
    player.GotoFrame(4999);
    std::uint32_t frame = 17;
    for (auto _ : state) {
        frame = (frame * 7919 + 4001) % 5000;
        player.GotoFrame(frame);
        benchmark::DoNotOptimize(player.CurrentFrame());
    }
    state.counters["goal_x"] = benchmark::Counter(0.050 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(Ticks)->Unit(benchmark::kMicrosecond);
BENCHMARK(SeekCold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SeekWarm)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
