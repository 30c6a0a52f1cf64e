// An hour of play: the real player on a private Xvfb plays a video with its comments over and
// over while a seeded random hand seeks, pauses, changes the size, goes full screen and back and
// hands the file over again, every few seconds. Every sample period it records the player's
// resident memory, threads and open descriptors, its picture paints per second and its late
// paints (a gap over L ms between two, seen through the X server's damage reports), and at the
// end says how much each grew after the warm-up (the first play through).
//
//   telvo-soak [--minutes M] [--sample-seconds S] [--warmup-seconds W] [--seed N]
//              [--reload-seconds R] [--late-ms L] [--audio-sink PIPELINE] [--malloc-probe]
//              [--csv FILE] [--handover-csv FILE] VIDEO
//
// The player stops at the video's end; a hand-over at least every R seconds (default 25, for
// the 30-second demo) starts it again. Give the video's length for a longer one. The sound
// goes to a fakesink unless --audio-sink names another sink pipeline (TELVO_AUDIO_SINK).
// --malloc-probe preloads telvo-soak-probe.so into the player (MallocProbe.cpp) and adds glibc's
// figures to each sample: the heap the arenas took from the system, the live allocations in it
// and in mmapped blocks, the free space the arenas keep, and the arena count; resident memory
// growing while the live heap stays flat is the allocator's keeping, not the player's.
// bench/soak/plot.sh draws the CSV as a PNG.
//
// Memory that swings with the movie's caches (a long SWF's decoded sound and video frames fill
// and empty with every reload) hides slow growth in samples taken at random points of the
// swing. So the resident memory is also read at one point of every play: 3 s after each
// hand-over (a hand-over within those 3 s moves the reading to 3 s after it). Their medians
// by thirds close the report; --handover-csv writes them.
//
// At the end the player is asked to close; one still running 30 s later is reported with its
// windows, its threads' states and (with gdb installed) their stacks, then given two minutes
// more to tell a slow close from a hung one.
//
// Exit status: 0 when the player lived through it, 1 when it died or hung, 2 for bad arguments.
// The figures are reported, not judged: growth goals belong to the person reading them.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "E2eProcess.h"
#include "PaintCounter.h"
#include "PlayerSandbox.h"
#include "PrivateXServer.h"
#include "XScreen.h"

#include <X11/keysym.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    double minutes = 60;
    int sampleSeconds = 60;
    int warmupSeconds = 40;  // the demo plays 30 s: one pass, then growth counts
    unsigned seed = 1;
    int reloadSeconds = 25;
    int lateMs = 100;
    std::string audioSink;
    bool mallocProbe = false;
    std::string csv;
    std::string handoverCsv;
    std::string video;
};

struct Sample {
    double seconds = 0;
    long rssKiB = 0;
    int threads = 0;
    int fds = 0;
    double paintsPerSecond = 0;
    long latePaints = 0;
    // From the malloc probe; -1 without it.
    long heapKiB = -1;
    long liveKiB = -1;
    long freeKiB = -1;
    int arenas = -1;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--minutes" && hasValue) {
            options.minutes = std::atof(argv[++i]);
        } else if (arg == "--sample-seconds" && hasValue) {
            options.sampleSeconds = std::atoi(argv[++i]);
        } else if (arg == "--warmup-seconds" && hasValue) {
            options.warmupSeconds = std::atoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--reload-seconds" && hasValue) {
            options.reloadSeconds = std::atoi(argv[++i]);
        } else if (arg == "--late-ms" && hasValue) {
            options.lateMs = std::atoi(argv[++i]);
        } else if (arg == "--audio-sink" && hasValue) {
            options.audioSink = argv[++i];
        } else if (arg == "--malloc-probe") {
            options.mallocProbe = true;
        } else if (arg == "--csv" && hasValue) {
            options.csv = argv[++i];
        } else if (arg == "--handover-csv" && hasValue) {
            options.handoverCsv = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && options.video.empty()) {
            options.video = arg;
        } else {
            return false;
        }
    }
    return !options.video.empty() && options.minutes > 0 && options.sampleSeconds > 0 &&
           options.lateMs > 0;
}

double MedianKiB(std::vector<long> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

Sample Measure(pid_t pid, double seconds) {
    Sample sample;
    sample.seconds = seconds;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) sample.rssKiB = std::atol(line.c_str() + 6);
        if (line.compare(0, 8, "Threads:") == 0) sample.threads = std::atoi(line.c_str() + 8);
    }
    std::error_code error;
    for (auto it =
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++sample.fds;
    }
    return sample;
}

// The probe's last line: unix_seconds,heap,mmapped,in_use,free,top (KiB),arenas.
void ReadProbe(const std::string& path, Sample& sample) {
    std::ifstream probe(path);
    std::string line, last;
    while (std::getline(probe, line)) {
        if (!line.empty()) last = line;
    }
    long long when = 0;
    long heap = 0, mmapped = 0, inUse = 0, unused = 0, top = 0;
    int arenas = 0;
    if (std::sscanf(last.c_str(), "%lld,%ld,%ld,%ld,%ld,%ld,%d", &when, &heap, &mmapped, &inUse,
                    &unused, &top, &arenas) == 7) {
        sample.heapKiB = heap;
        sample.liveKiB = inUse + mmapped;
        sample.freeKiB = unused;
        sample.arenas = arenas;
    }
}

// The player's main window (titled "telvo..."), 0 while there is none.
unsigned long MainWindow(XScreen& screen) {
    for (const ShownWindow& window : screen.ShownWindows()) {
        if (!window.dialog && window.title.compare(0, 5, "telvo") == 0) return window.id;
    }
    return 0;
}

enum class Action { SeekBack, SeekOn, Pause, Size, FullScreen, HandOver };

const char* NameOf(Action action) {
    switch (action) {
        case Action::SeekBack:
            return "seek back";
        case Action::SeekOn:
            return "seek on";
        case Action::Pause:
            return "pause";
        case Action::Size:
            return "size";
        case Action::FullScreen:
            return "full screen";
        case Action::HandOver:
            return "hand over";
    }
    return "?";
}

// What a player that did not close is doing: the windows it shows (a message box holds the
// close back), its threads' states, and their stacks when gdb is installed.
void ReportStuckPlayer(pid_t pid, unsigned long asked, XScreen& screen, bool fullScreen) {
    std::fprintf(stderr, "telvo-soak: asked window 0x%lx to close%s; shown windows:\n", asked,
                 fullScreen ? " (in full screen)" : "");
    for (const ShownWindow& shown : screen.ShownWindows()) {
        std::fprintf(stderr, "  0x%lx %s\"%s\" %dx%d\n", shown.id, shown.dialog ? "dialog " : "",
                     shown.title.c_str(), shown.width, shown.height);
    }
    const std::string task = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(task, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::ifstream stat(it->path() / "stat");
        std::ifstream wchan(it->path() / "wchan");
        std::string line, channel;
        std::getline(stat, line);
        std::getline(wchan, channel);
        std::fprintf(stderr, "  thread %s (wait: %s)\n", line.c_str(), channel.c_str());
    }
    if (access("/usr/bin/gdb", X_OK) != 0) return;
    ProgramCommand gdb;
    gdb.argv = {"/usr/bin/gdb", "-p",  std::to_string(pid),
                "-batch",       "-ex", "thread apply all bt 25"};
    const ProgramRun stacks = RunProgram(gdb, 60s);
    std::fprintf(stderr, "%s", stacks.output.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: telvo-soak [--minutes M] [--sample-seconds S] [--warmup-seconds W] "
                     "[--seed N] [--reload-seconds R] [--late-ms L] [--audio-sink PIPELINE] "
                     "[--malloc-probe] [--csv FILE] [--handover-csv FILE] VIDEO\n");
        return 2;
    }
    options.video = std::filesystem::absolute(options.video).string();
    signal(SIGPIPE, SIG_IGN);

    PrivateXServer server;
    const std::string display = server.Start();
    if (display.empty()) {
        std::fprintf(stderr, "telvo-soak: no X server: %s\n", server.Problem().c_str());
        return 1;
    }
    PlayerSandbox sandbox(display);
    if (!sandbox.Problem().empty()) {
        std::fprintf(stderr, "telvo-soak: %s\n", sandbox.Problem().c_str());
        return 1;
    }
    XScreen screen(display);
    PaintCounter paints(display, options.lateMs);
    if (!paints.IsReady()) {
        std::fprintf(stderr, "telvo-soak: the X server has no DAMAGE extension\n");
        return 1;
    }
    const auto playerCommand = [&] {
        ProgramCommand command = sandbox.Player({options.video});
        if (!options.audioSink.empty()) command.environment["TELVO_AUDIO_SINK"] = options.audioSink;
        return command;
    };
    const std::string probeFile = sandbox.FilesFolder() + "/malloc-probe.csv";
    ProgramCommand firstCommand = playerCommand();
    if (options.mallocProbe) {
        // The probe samples every few seconds, so each soak sample reads a fresh line.
        firstCommand.environment["LD_PRELOAD"] = TELVO_SOAK_PROBE_LIBRARY;
        firstCommand.environment["TELVO_MALLOC_PROBE"] = probeFile;
        firstCommand.environment["TELVO_MALLOC_PROBE_SECONDS"] =
            std::to_string(std::clamp(options.sampleSeconds / 4, 1, 5));
    }
    E2eProcess player;
    if (!player.Start(firstCommand)) {
        std::fprintf(stderr, "telvo-soak: %s\n", player.Problem().c_str());
        return 1;
    }
    if (!WaitUntil([&] { return MainWindow(screen) != 0; }, 60s)) {
        std::fprintf(stderr, "telvo-soak: no window within 60 s\n%s", player.ErrorOutput().c_str());
        return 1;
    }

    std::FILE* csv = options.csv.empty() ? nullptr : std::fopen(options.csv.c_str(), "w");
    if (csv) {
        std::fprintf(csv,
                     "seconds,rss_kib,threads,fds,paints_per_s,late_paints,heap_kib,live_kib,"
                     "free_kib,arenas\n");
    }
    std::mt19937 random(options.seed);
    std::uniform_int_distribution<int> pickAction(0, 5);
    std::uniform_int_distribution<int> pickGapMs(1000, 4000);
    std::uniform_int_distribution<int> pickSize(0, 2);

    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double, std::ratio<60>>(options.minutes));
    auto nextSample = start;
    auto nextAction = start + 2s;
    auto lastHandOver = start;
    auto lastSample = start;
    paints.Watch(MainWindow(screen));
    paints.Take();
    bool fullScreen = false;
    std::vector<Sample> samples;
    std::vector<Sample> afterHandOvers;  // resident memory 3 s into each play
    bool afterHandOverDue = false;
    std::FILE* handoverCsv = nullptr;
    if (!options.handoverCsv.empty()) {
        handoverCsv = std::fopen(options.handoverCsv.c_str(), "w");
        if (handoverCsv) std::fprintf(handoverCsv, "seconds,rss_kib,threads,fds\n");
    }
    int actions = 0;
    int handOvers = 0;

    while (Clock::now() < end) {
        int status = -1;
        if (player.WaitForExit(0ms, &status)) {
            std::fprintf(stderr, "telvo-soak: the player ended (status %d) after %d actions\n%s",
                         status, actions, player.ErrorOutput().c_str());
            return 1;
        }
        const auto now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - start).count();
        paints.Poll();
        if (afterHandOverDue && now - lastHandOver >= 3s) {
            afterHandOverDue = false;
            afterHandOvers.push_back(Measure(player.Pid(), seconds));
            const Sample& s = afterHandOvers.back();
            if (handoverCsv) {
                std::fprintf(handoverCsv, "%.1f,%ld,%d,%d\n", s.seconds, s.rssKiB, s.threads,
                             s.fds);
                std::fflush(handoverCsv);
            }
        }
        if (now >= nextSample) {
            samples.push_back(Measure(player.Pid(), seconds));
            Sample& s = samples.back();
            if (options.mallocProbe) ReadProbe(probeFile, s);
            const PaintCounter::Counts counted = paints.Take();
            const double period = std::chrono::duration<double>(now - lastSample).count();
            s.paintsPerSecond = period >= 1 ? counted.paints / period : 0;
            s.latePaints = counted.late;
            lastSample = now;
            std::printf(
                "%7.0f s  RSS %7ld KiB  threads %3d  fds %3d  paints/s %5.1f  late %3ld  "
                "(%d actions)\n",
                s.seconds, s.rssKiB, s.threads, s.fds, s.paintsPerSecond, s.latePaints, actions);
            if (s.liveKiB >= 0) {
                std::printf("           heap %7ld KiB  live %7ld KiB  free %7ld KiB  arenas %d\n",
                            s.heapKiB, s.liveKiB, s.freeKiB, s.arenas);
            }
            std::fflush(stdout);
            if (csv) {
                std::fprintf(csv, "%.0f,%ld,%d,%d,%.2f,%ld,", s.seconds, s.rssKiB, s.threads, s.fds,
                             s.paintsPerSecond, s.latePaints);
                if (s.liveKiB >= 0) {
                    std::fprintf(csv, "%ld,%ld,%ld,%d\n", s.heapKiB, s.liveKiB, s.freeKiB,
                                 s.arenas);
                } else {
                    std::fprintf(csv, ",,,\n");
                }
                std::fflush(csv);
            }
            nextSample += std::chrono::seconds(options.sampleSeconds);
        }
        if (now >= nextAction) {
            Action action = static_cast<Action>(pickAction(random));
            if (now - lastHandOver > std::chrono::seconds(options.reloadSeconds)) {
                action = Action::HandOver;
            }
            const unsigned long window = MainWindow(screen);
            paints.Watch(window);
            if (action == Action::HandOver) {
                const ProgramRun later = RunProgram(playerCommand(), 30s);
                if (later.status != 0) {
                    std::fprintf(stderr, "telvo-soak: hand-over failed (%d): %s", later.status,
                                 later.errorOutput.c_str());
                    return 1;
                }
                lastHandOver = Clock::now();
                afterHandOverDue = true;
                ++handOvers;
            } else if (window != 0) {
                switch (action) {
                    case Action::SeekBack:
                        screen.PressKey(window, XK_Left);
                        break;
                    case Action::SeekOn:
                        screen.PressKey(window, XK_Right);
                        break;
                    case Action::Pause:
                        screen.PressKey(window, XK_space);  // and on again at once
                        screen.PressKey(window, XK_space);
                        break;
                    case Action::Size:
                        if (!fullScreen) screen.PressKey(window, XK_1 + pickSize(random));
                        break;
                    case Action::FullScreen:
                        screen.PressKey(window, fullScreen ? XK_Escape : XK_f);
                        fullScreen = !fullScreen;
                        break;
                    case Action::HandOver:
                        break;
                }
            }
            if (std::getenv("TELVO_SOAK_VERBOSE")) std::printf("  %s\n", NameOf(action));
            ++actions;
            nextAction = Clock::now() + std::chrono::milliseconds(pickGapMs(random));
        }
        std::this_thread::sleep_for(50ms);
    }
    if (csv) std::fclose(csv);
    if (handoverCsv) std::fclose(handoverCsv);

    // Growth: the last sample against the first one after the warm-up.
    const Sample* base = nullptr;
    for (const Sample& s : samples) {
        if (s.seconds >= options.warmupSeconds) {
            base = &s;
            break;
        }
    }
    const Sample& last = samples.back();
    std::printf("%d actions (%d hand-overs) in %.1f min, %zu samples\n", actions, handOvers,
                options.minutes, samples.size());
    if (base && base != &last) {
        std::printf(
            "growth after the warm-up (%.0f s to %.0f s): RSS %+ld KiB, threads %+d, "
            "fds %+d\n",
            base->seconds, last.seconds, last.rssKiB - base->rssKiB, last.threads - base->threads,
            last.fds - base->fds);
        if (base->liveKiB >= 0 && last.liveKiB >= 0) {
            std::printf(
                "malloc after the warm-up: live heap %+ld KiB, arena heap %+ld KiB, "
                "kept free %+ld KiB, arenas %d to %d\n",
                last.liveKiB - base->liveKiB, last.heapKiB - base->heapKiB,
                last.freeKiB - base->freeKiB, base->arenas, last.arenas);
        }
        // Ranges and the paint rate's drift: the first third after the warm-up against the last.
        int minThreads = base->threads, maxThreads = base->threads;
        int minFds = base->fds, maxFds = base->fds;
        long late = 0;
        const std::size_t first = static_cast<std::size_t>(base - samples.data());
        const std::size_t count = samples.size() - first;
        double early = 0, later = 0;
        for (std::size_t i = first; i < samples.size(); ++i) {
            const Sample& s = samples[i];
            minThreads = std::min(minThreads, s.threads);
            maxThreads = std::max(maxThreads, s.threads);
            minFds = std::min(minFds, s.fds);
            maxFds = std::max(maxFds, s.fds);
            late += s.latePaints;
            if (i < first + count / 3) early += s.paintsPerSecond;
            if (i >= samples.size() - count / 3) later += s.paintsPerSecond;
        }
        std::printf("after the warm-up: threads %d-%d, fds %d-%d, late paints %ld\n", minThreads,
                    maxThreads, minFds, maxFds, late);
        if (count >= 3) {
            std::printf("paints/s: first third %.2f, last third %.2f\n", early / (count / 3),
                        later / (count / 3));
        }
        std::vector<long> thirds[3];
        std::size_t settled = 0;
        for (const Sample& s : afterHandOvers) settled += s.seconds >= options.warmupSeconds;
        std::size_t index = 0;
        for (const Sample& s : afterHandOvers) {
            if (s.seconds < options.warmupSeconds) continue;
            thirds[std::min<std::size_t>(2, index++ * 3 / settled)].push_back(s.rssKiB);
        }
        if (!thirds[0].empty() && !thirds[2].empty()) {
            std::printf(
                "RSS 3 s after a hand-over, median by thirds (%zu/%zu/%zu): %.1f / %.1f / "
                "%.1f MiB, last third %+.1f MiB\n",
                thirds[0].size(), thirds[1].size(), thirds[2].size(), MedianKiB(thirds[0]) / 1024,
                MedianKiB(thirds[1]) / 1024, MedianKiB(thirds[2]) / 1024,
                (MedianKiB(thirds[2]) - MedianKiB(thirds[0])) / 1024);
        }
    } else {
        std::printf("too short to measure growth after a %d s warm-up\n", options.warmupSeconds);
    }
    // And it still closes cleanly after all that.
    const unsigned long window = MainWindow(screen);
    if (window != 0) screen.AskToClose(window);
    int status = -1;
    const bool exited = player.WaitForExit(30s, &status);
    if (!exited || status != 0) {
        std::fprintf(stderr, "telvo-soak: the player did not close cleanly (%s)\n%s",
                     exited ? ("status " + std::to_string(status)).c_str()
                            : "still running 30 s after it was asked to close",
                     player.ErrorOutput().c_str());
        if (!exited) {
            ReportStuckPlayer(player.Pid(), window, screen, fullScreen);
            // A player starved by a loaded machine closes late; a hung one never does.
            const auto asked = Clock::now();
            if (player.WaitForExit(120s, &status)) {
                std::fprintf(stderr,
                             "telvo-soak: the player closed %.0f s after the report (status %d)\n",
                             std::chrono::duration<double>(Clock::now() - asked).count(), status);
            } else {
                std::fprintf(stderr,
                             "telvo-soak: the player was still running 150 s after it was "
                             "asked to close\n");
            }
        }
        return 1;
    }
    return 0;
}
