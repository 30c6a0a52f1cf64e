// Plays the demo 1080p30 H.264 file with a DrawFrame every 16 ms (what the video panel does) and
// reports the process's CPU seconds per wall second; then, in the same run, plays it again
// without painting, as the baseline of decoding alone.
//   bench_media_playback_cpu [seconds=20] [file=<build>/media/demo-1080p.mp4]
#include <cairo.h>
#include <gst/gst.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "TelvoPaths.h"
#include "media/FlvMediaBackend.h"

namespace {

// User and system time of the whole process, so work on the decoder's own threads counts too. With
// 3 s + 1 s and 500000 + 250000 µs it gives 4.75.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Load() is the average number of busy cores: 5 CPU s in 20 wall s is 0.25, and several threads
// can push it above 1.
struct Measure {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    long paints = 0;
    double Load() const { return wallSeconds > 0 ? cpuSeconds / wallSeconds : 0; }
};

bool Play(const std::string& path, int seconds, bool paint, Measure& measure) {
    wxFLVMediaBackend backend;
    if (!backend.Load(path)) {
        std::fprintf(stderr, "cannot load %s (run tools/make-demo.sh)\n", path.c_str());
        return false;
    }
    // The size is asked for only after a successful Load, because the draw size and the surface
    // both depend on it.
    const wxSize size = backend.GetVideoSize();
    backend.SetDrawSize(size.x, size.y);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.x, size.y);
    cairo_t* cr = cairo_create(surface);

    // Both clocks start after loading but before Play(), so the start of playback is measured and
    // opening the file is not.
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    backend.Play();
    const auto end = start + std::chrono::seconds(seconds);
    auto next = start;
    while (std::chrono::steady_clock::now() < end) {
        // Without painting the loop still wakes every 16 ms, so the two runs differ only by the
        // drawing.
        if (paint) {
            backend.DrawFrame(cr);
            cairo_surface_flush(surface);
            ++measure.paints;
        }
        // Steps from the previous deadline, not from now, so drawing time does not stretch the
        // interval. After a slow paint sleep_until returns at once and the loop catches up; 20 s
        // allows about 1250 paints.
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
    }
    // Read before Stop(), which keeps teardown out of the figures.
    measure.cpuSeconds = ProcessCpuSeconds() - cpuStart;
    measure.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    backend.Stop();
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Takes GStreamer's own options out of argv before the positional arguments are read.
    gst_init(&argc, &argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::string path =
        argc > 2 ? argv[2] : std::string(TELVO_BINARY_DIR) + "/media/demo-1080p.mp4";
    Measure painted;
    Measure decodeOnly;
    if (!Play(path, seconds, true, painted) || !Play(path, seconds, false, decodeOnly)) {
        return 1;
    }
    std::printf("%s, %d s each\n", path.c_str(), seconds);
    std::printf("  playing + DrawFrame every 16 ms: %.2f CPU s / %.2f wall s = %.3f (%ld paints)\n",
                painted.cpuSeconds, painted.wallSeconds, painted.Load(), painted.paints);
    std::printf("  playing, no painting (baseline): %.2f CPU s / %.2f wall s = %.3f\n",
                decodeOnly.cpuSeconds, decodeOnly.wallSeconds, decodeOnly.Load());
    if (decodeOnly.Load() > 0) {
        std::printf("  painting costs %.2fx the CPU of decoding alone\n",
                    painted.Load() / decodeOnly.Load());
    }
    return 0;
}
