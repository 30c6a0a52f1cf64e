// Cost of painting one 1080p video frame, against a plain copy of the same bytes measured in the
// same run. DrawFrame's work on a new frame is one copy out of the decoder plus one paint; with
// no new frame it is the paint alone. The ratios are printed after the table.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gst/gst.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "TelvoPaths.h"
#include "media/FlvMediaBackend.h"
#include "media/FramePainter.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;

std::vector<std::uint8_t> PatternBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 12));
    }
    return bytes;
}

// The panel's off-screen picture.
struct Target {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    ~Target() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

void BM_Memcpy1080pFrame(benchmark::State& state) {
    const std::vector<std::uint8_t> source = PatternBytes(kFrameBytes);
    std::vector<std::uint8_t> destination(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), kFrameBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_Memcpy1080pFrame);

// A new frame each paint: copied in, then painted unscaled.
void BM_StoreAndPaint1080p(benchmark::State& state) {
    const std::vector<std::uint8_t> source = PatternBytes(kFrameBytes);
    FramePainter painter;
    painter.SetDrawSize(kWidth, kHeight);
    Target target;
    for (auto _ : state) {
        painter.Store(source.data(), kWidth, kHeight, kWidth * 4);
        painter.Paint(target.cr);
        cairo_surface_flush(target.surface);
    }
}
BENCHMARK(BM_StoreAndPaint1080p);

// The same frame painted again (a paint between two decoded frames).
void BM_Paint1080p(benchmark::State& state) {
    const std::vector<std::uint8_t> source = PatternBytes(kFrameBytes);
    FramePainter painter;
    painter.SetDrawSize(kWidth, kHeight);
    painter.Store(source.data(), kWidth, kHeight, kWidth * 4);
    Target target;
    for (auto _ : state) {
        painter.Paint(target.cr);
        cairo_surface_flush(target.surface);
    }
}
BENCHMARK(BM_Paint1080p);

// A 1280x720 frame scaled up to 1080p (the 1.5x size factor on a 720p video).
void BM_PaintScaled720pTo1080p(benchmark::State& state) {
    const std::vector<std::uint8_t> source = PatternBytes(1280 * 720 * 4);
    FramePainter painter;
    painter.SetDrawSize(kWidth, kHeight);
    painter.Store(source.data(), 1280, 720, 1280 * 4);
    Target target;
    for (auto _ : state) {
        painter.Paint(target.cr);
        cairo_surface_flush(target.surface);
    }
}
BENCHMARK(BM_PaintScaled720pTo1080p);

// The backend's DrawFrame on the paused demo 1080p file: asking the sink, then painting.
void BM_BackendDrawFramePaused1080p(benchmark::State& state) {
    const std::string path = std::string(TELVO_BINARY_DIR) + "/media/demo-1080p.mp4";
    wxFLVMediaBackend backend;
    if (!backend.Load(path)) {
        state.SkipWithError(("cannot load " + path + " (run tools/make-demo.sh)").c_str());
        return;
    }
    backend.SetDrawSize(kWidth, kHeight);
    Target target;
    for (auto _ : state) {
        backend.DrawFrame(target.cr);
        cairo_surface_flush(target.surface);
    }
}
BENCHMARK(BM_BackendDrawFramePaused1080p);

// Keeps each benchmark's time per iteration to print the ratios against the copy: CPU time
// (steady on a busy machine) and wall time.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                Times& times = m_times[run.benchmark_name()];
                times.cpu = run.GetAdjustedCPUTime();
                times.wall = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        const auto base = m_times.find("BM_Memcpy1080pFrame");
        if (base == m_times.end()) {
            return;
        }
        std::printf("\nTime per call against one memcpy of a 1080p BGRx frame (same run):\n");
        std::printf("  %-34s %8s %8s\n", "", "CPU", "wall");
        for (const auto& [name, times] : m_times) {
            std::printf("  %-34s %7.2fx %7.2fx\n", name.c_str(), times.cpu / base->second.cpu,
                        times.wall / base->second.wall);
        }
    }

  private:
    struct Times {
        double cpu = 0;
        double wall = 0;
    };
    std::map<std::string, Times> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
