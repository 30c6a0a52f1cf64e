// Layout and placement costs of the comment engine, and what the measurer's cache saves.
// Run: build/bench/bench_comment_engine

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CommentStream.h"
#include "engine/CommentEngine.h"
#include "platform/TextMeasurer.h"

namespace {

// The layout benchmark, the measuring benchmark and the placement benchmark all prepare their
// engines at this one size with scale 1.0, so their per-comment times describe the same layout.
constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr std::int32_t kThirtyMinutesMs = 30 * 60 * 1000;

// The local static is built on the first call and then shared by the layout and measuring
// benchmarks. Both call this before their timed loops, so making the stream isn't timed. It is
// returned by reference because the comments hold views into the strings beside them.
const std::vector<StreamedComment>& Stream100k() {
    static const std::vector<StreamedComment> stream = MakeCommentStream(100000, kThirtyMinutesMs);
    return stream;
}

// Call this after the timed loop, when state.iterations() is final. kIsRate divides the count by
// the time and kInvert turns the result over, giving seconds per comment: 5 iterations of 100000
// comments in 1 s show as 2 us.
void SetPerCommentCounter(benchmark::State& state, std::size_t commentsPerIteration) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * commentsPerIteration));
    state.counters["per_comment"] =
        benchmark::Counter(static_cast<double>(state.iterations() * commentsPerIteration),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The layout half of a load: Prepare, rows, one measurer, AddComment for each comment.
void BM_AddComment100k(benchmark::State& state) {
    const auto& stream = Stream100k();
    CommentEngine engine;
    for (auto _ : state) {
        engine.Prepare(kWidth, kHeight, 1.0);
        engine.AllocateRows();
        TextMeasurer measurer;
        measurer.Open();
        for (const StreamedComment& item : stream) {
            // The comment's views keep pointing into the static stream, which outlives this
            // engine.
            engine.AddComment(item.comment, item.size, measurer);
        }
        engine.Rewind();
        measurer.Close();
        benchmark::DoNotOptimize(engine.Comments().Size());
    }
    SetPerCommentCounter(state, stream.size());
}
// The count is fixed at 5, so a run lays out 500000 comments however fast the machine is.
BENCHMARK(BM_AddComment100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// The measurer alone over the first 20k texts of the stream, with and without its cache.
void MeasureStream(benchmark::State& state, TextMeasurer::Cache cache) {
    const auto& stream = Stream100k();
    const std::size_t count = 20000;
    CommentEngine engine;
    engine.Prepare(kWidth, kHeight, 1.0);
    // Fonts are looked up before the timing so that the loop measures text only. The stored
    // addresses must stay valid while later sizes are looked up, and the engine must outlive the
    // loop.
    std::vector<const CommentFont*> fonts;
    for (std::size_t i = 0; i < count; ++i) {
        fonts.push_back(&engine.GetFont(engine.ScaledSize(stream[i].size)));
    }
    for (auto _ : state) {
        // A new measurer for each pass starts with nothing remembered in the object, so the cached
        // variant gains from texts repeated within the 20000.
        TextMeasurer measurer(cache);
        measurer.Open();
        for (std::size_t i = 0; i < count; ++i) {
            benchmark::DoNotOptimize(measurer.Measure(*fonts[i], stream[i].comment.text));
        }
        measurer.Close();
    }
    SetPerCommentCounter(state, count);
}
void BM_Measure20kCached(benchmark::State& state) {
    MeasureStream(state, TextMeasurer::Cache::On);
}
void BM_Measure20kUncached(benchmark::State& state) {
    MeasureStream(state, TextMeasurer::Cache::Off);
}
BENCHMARK(BM_Measure20kCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Measure20kUncached)->Unit(benchmark::kMillisecond)->Iterations(3);

// One drawing pass's placement work for 200 visible comments: clear the rows, then place each
// in list order. "Steady" passes find rows already given; "first" passes give every row anew.
void PlacePass(benchmark::State& state, bool resetRows) {
    CommentEngine engine;
    engine.Prepare(kWidth, kHeight, 1.0);
    engine.AllocateRows();
    TextMeasurer measurer;
    const auto stream = MakeCommentStream(200, 1000, 7);
    for (const StreamedComment& item : stream) engine.AddComment(item.comment, item.size, measurer);
    // Pointers are collected only after the last AddComment, so the engine's list no longer
    // changes while they are in use.
    std::vector<Comment*> visible;
    for (auto& entry : engine.Comments()) visible.push_back(&entry.second);

    // Starts are drawn from 0 to 1000 ms, so at 1001 even the latest comment has begun.
    std::int64_t t = 1001;
    for (auto _ : state) {
        engine.ClearRows();
        for (Comment* comment : visible) {
            // A row of -1 means none given yet. The reset runs inside the timed loop, so the
            // "first" figure includes these 200 small writes.
            if (resetRows) comment->row = -1;
            engine.PlaceComment(*comment, t);
        }
        t = t >= 2990 ? 1001 : t + 16;  // every comment stays visible
        benchmark::ClobberMemory();
    }
    SetPerCommentCounter(state, visible.size());
}
void BM_PlacePass200Steady(benchmark::State& state) {
    PlacePass(state, false);
}
void BM_PlacePass200First(benchmark::State& state) {
    PlacePass(state, true);
}
BENCHMARK(BM_PlacePass200Steady)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlacePass200First)->Unit(benchmark::kMicrosecond);

// Prints ratios (CPU time) of benchmarks measured in this same run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregate rows such as means are left out, and the iteration check keeps the
            // division below valid. The key is the bare function name, without suffixes such as
            // "/iterations:5", so the lookups in PrintRatios match. With repetitions, the last one
            // replaces the earlier ones.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // CPU time: the machine is shared, and wall time counts other processes' turns.
                m_seconds[run.run_name.function_name] =
                    run.cpu_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        // The base class prints the usual table; without this call only the ratios would appear.
        ConsoleReporter::ReportRuns(runs);
    }

    // Each line is printed only if its benchmarks ran, so a filtered run leaves out the others.
    // The divisors 20000 and 100000 repeat the counts used in MeasureStream and Stream100k and
    // must change with them: 0.05 s for 20000 texts gives 2.5 us.
    void PrintRatios() const {
        const double cached = Seconds("BM_Measure20kCached");
        const double uncached = Seconds("BM_Measure20kUncached");
        if (cached > 0 && uncached > 0) {
            std::printf("measurer: uncached / cached = %.1fx (%.2f us vs %.2f us per comment)\n",
                        uncached / cached, uncached / 20000 * 1e6, cached / 20000 * 1e6);
        }
        const double add = Seconds("BM_AddComment100k");
        if (add > 0) {
            std::printf("AddComment: %.1f ms per 100k comments, %.2f us per comment\n", add * 1e3,
                        add / 100000 * 1e6);
        }
        const double steady = Seconds("BM_PlacePass200Steady");
        const double first = Seconds("BM_PlacePass200First");
        if (steady > 0 && first > 0) {
            std::printf("place pass 200: first / steady = %.1fx\n", first / steady);
        }
    }

  private:
    // Zero stands for a benchmark that wasn't measured, which the callers test with "> 0" before
    // dividing.
    double Seconds(const std::string& name) const {
        auto found = m_seconds.find(name);
        return found != m_seconds.end() ? found->second : 0.0;
    }
    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the library's own flags from argv, so whatever remains is
    // unknown and ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reporter's map is filled while the benchmarks run, so the ratios can only be printed
    // afterwards.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
