// The whole player playing the 1080p30 demo with its comment bursts (about 200 comments on the
// picture at ~9 s and ~22 s; the comment limit is set to 200), on an X server of its own:
//   bench/bench_ui_playback      (needs Xvfb, the demo media: tools/make-demo.sh <build>/media)
//
//   Play/telvo/<pacing>/<load>        the real window, play command and playback threads, 29 s of
//                     playback: paints/s (frames composed and shown, over the whole run from the
//                     play command, opening included; paints_per_s_after_1s the steady rate after
//                     the first second), process CPU s per wall s,
//                     and the X server's CPU s per wall s (under Xvfb the server does the copying)
//   Play/telvo_timed/<pacing>/<load>  the same, each paint timed whole: from the frame clock's
//                     before-paint to its after-paint with the X server done (gdk_display_sync).
//                     late = share of paints over 16 ms; worst = the longest paint after the
//                     first second; client/server = the part before the clock's paint phase
//                     ended and the part waiting for the server, averaged over the late paints.
//                     The sync itself costs a little, so CPU is taken from the untimed runs.
//   Play/mpv/<load>   the same file and comments (written as ASS subtitles, scrolling with
//                     \move) in mpv with its software X11 output, when mpv is installed.
// pacing: timer = the repaint thread alone (a 16 ms sleep, the baseline); frameclock = one frame
// per cycle of the window's frame clock (the player's default); frameclock_direct = the same
// with the panel painting straight into its window, without GTK's double buffer.
// load: quiet, or loaded = a busy loop pinned (taskset) to the last CPU for the whole play.
// Play720p/... and PlayFullScreen384p/...: the same with the player's own pacing (frameclock) for
// a 1280x720 video in its window, and for a 512x384 video full screen (scaled up to the screen's
// height), each made on first use from ffmpeg's test pattern (<build>/media/bench-*.mp4) with the
// demo's comments beside it; mpv plays them with the same comments as subtitles (full screen for
// the second).
// reused_share = paints that showed the last picture again (same frame, comments unmoved).
// The server's screen is 2048x1280 (room for the 1080p window); TELVO_BENCH_SCREEN sets it.
// The figures, each a single run of a few minutes (record `uptime` beside them):
//   bench/bench_ui_playback --benchmark_filter='Play/(telvo|telvo_timed)/frameclock/|Play/mpv'
//   bench/bench_ui_playback --benchmark_filter='Play720p/'
//   TELVO_BENCH_SCREEN=1920x1080 bench/bench_ui_playback --benchmark_filter='PlayFullScreen384p/'
// One 30 s run tells little about the paint rate on a shared machine: add
// --benchmark_repetitions=3 to get several runs of each case (and their mean and spread).
// Each run reports the 1-minute load average at its start: the machine may be shared.
// Compare the runs with each other: they share the machine, the server and the file.
//
//   Play/swf_vs_mp4   an ffmpeg-made 640x360 SWF (FLV1 video, MP3 stream sound) and the same
//                     picture and sound as MP4, each with 100 comments, 20 s each in the real
//                     player (frame clock pacing, timed paints), the sound into a file sink
//                     that keeps real time: paints/s, late share, CPU s per wall s of each and
//                     their ratio, and drift = position shown minus sound heard at the end.
//                     Alone: bench/bench_ui_playback --benchmark_filter=swf_vs_mp4

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gdk/gdk.h>
#include <gst/gst.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TelvoPaths.h"
#include "comments/CommentColour.h"
#include "engine/CommentEngine.h"
#include "media/MediaCtrl.h"
#include "platform/Fonts.h"
#include "platform/MessagePresenter.h"
#include "ui/MainFrame.h"

namespace {

const std::string kMedia = std::string(TELVO_BINARY_DIR) + "/media/";
const std::string kVideo = kMedia + "demo-1080p.mp4";
const std::string kVideo720 = kMedia + "bench-720p.mp4";
const std::string kVideo384 = kMedia + "bench-512x384.mp4";

// What is played: the video, whether it goes full screen once playing, and for a test video
// made on first use, its size (none for the demo and the swf_vs_mp4 files).
struct Picture {
    std::string video;
    bool fullScreen = false;
    const char* makeSize = nullptr;
};
constexpr double kPlaySeconds = 29.0;  // the demo is 30 s; stop before its end click
constexpr int kCommentLimit = 200;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds used so far by another process (utime + stime from /proc).
double OtherProcessCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / sysconf(_SC_CLK_TCK);
}

// An X server for this program alone, with room for a 1080p picture and the control bar.
class OwnXServer {
  public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            const char* size = std::getenv("TELVO_BENCH_SCREEN");
            const std::string screen = std::string(size ? size : "2048x1280") + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c;
        while (poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        m_display = ":" + number;
        setenv("DISPLAY", m_display.c_str(), 1);
        return true;
    }
    ~OwnXServer() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    pid_t Pid() const { return m_pid; }

  private:
    pid_t m_pid = -1;
    std::string m_display;
};

OwnXServer g_server;  // benchmark functions take no context of their own

// Whole paints: the frame clock's cycle, with the server done, for cycles in which the panel drew.
// The paint phase's end splits each into the client's part and the wait for the server.
struct PaintTimer {
    Panel* panel = nullptr;
    Clock::time_point playStart;
    Clock::time_point start;
    Clock::time_point painted;
    long drawnAtStart = 0;
    struct Paint {
        double at = 0;      // s since play
        double ms = 0;      // whole
        double client = 0;  // ms to the paint phase's end
    };
    std::vector<Paint> paints;

    static void BeforePaint(GdkFrameClock*, gpointer self) {
        auto* timer = static_cast<PaintTimer*>(self);
        timer->start = Clock::now();
        timer->painted = timer->start;
        timer->drawnAtStart = timer->panel->FramesDrawn();
    }
    static void Painted(GdkFrameClock*, gpointer self) {
        static_cast<PaintTimer*>(self)->painted = Clock::now();
    }
    static void AfterPaint(GdkFrameClock*, gpointer self) {
        auto* timer = static_cast<PaintTimer*>(self);
        if (timer->panel->FramesDrawn() == timer->drawnAtStart) return;
        gdk_display_sync(gdk_display_get_default());
        const auto end = Clock::now();
        using Ms = std::chrono::duration<double, std::milli>;
        timer->paints.push_back(Paint{Seconds(timer->start - timer->playStart),
                                      Ms(end - timer->start).count(),
                                      Ms(timer->painted - timer->start).count()});
    }
};

enum class Pacing { Timer, FrameClock, FrameClockDirect };
enum class Load { Quiet, Loaded };

// A CPU-bound process for the length of one run, pinned to the last CPU.
class BusyLoop {
  public:
    explicit BusyLoop(Load load) {
        if (load != Load::Loaded) return;
        const std::string cpu = std::to_string(std::max(0L, sysconf(_SC_NPROCESSORS_ONLN) - 1));
        m_pid = fork();
        if (m_pid == 0) {
            execlp("taskset", "taskset", "-c", cpu.c_str(), "sh", "-c", "while :; do :; done",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~BusyLoop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    BusyLoop(const BusyLoop&) = delete;
    BusyLoop& operator=(const BusyLoop&) = delete;

  private:
    pid_t m_pid = -1;
};

struct PlayResult {
    double positionMs = 0;  // the player's position at the end
    double wall = 0;
    double cpu = 0;
    double serverCpu = 0;
    long paints = 0;
    long reused = 0;  // paints that showed the last picture again, nothing having changed
    double steadyPaintsPerSecond = 0;  // after the first second of playback
    std::vector<PaintTimer::Paint> timed;
    double loadAverage = 0;
    int pictureWidth = 0, pictureHeight = 0;
    bool ok = false;
};

// Runs the event loop for seconds (a real loop, so the GUI thread sleeps when it has nothing to
// do).
void RunEventLoop(double seconds) {
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    timer.StartOnce(static_cast<int>(seconds * 1000));
    loop.Run();
}

// afterPlay, when given, sees the window once the play is over and before it closes.
PlayResult PlayInTelvo(bool timePaints, Pacing pacing, Load load, const Picture& picture,
                       double seconds = kPlaySeconds,
                       const std::function<void(MainFrame&)>& afterPlay = {}) {
    PlayResult result;
    getloadavg(&result.loadAverage, 1);
    MessageRecorder messages;
    MainFrameSetup setup;
    char folder[] = "/tmp/telvo-bench-XXXXXX";
    if (!mkdtemp(folder)) return result;
    setup.programFolder = folder;
    setup.skinFolder = std::string(TELVO_SOURCE_DIR) + "/skin";
    setup.messages = &messages;
    auto* frame = new MainFrame("telvo", setup);
    frame->Move(0, 0);
    frame->Show();
    RunEventLoop(0.5);

    Panel* panel = frame->GetPicturePanel();
    panel->SetFrameClockPacing(pacing != Pacing::Timer);
    panel->SetDirectPainting(pacing == Pacing::FrameClockDirect);
    PaintTimer timer;
    timer.panel = panel;
    GdkFrameClock* clock = gdk_window_get_frame_clock(gtk_widget_get_window(frame->GetHandle()));
    if (timePaints) {
        g_signal_connect(clock, "before-paint", G_CALLBACK(PaintTimer::BeforePaint), &timer);
        g_signal_connect(clock, "paint", G_CALLBACK(PaintTimer::Painted), &timer);
        g_signal_connect(clock, "after-paint", G_CALLBACK(PaintTimer::AfterPaint), &timer);
    }
    BusyLoop busy(load);

    frame->GetEngine().SetLimit(kCommentLimit);
    frame->SetVideoPath(wxString::FromUTF8(picture.video));
    const double cpu0 = ProcessCpuSeconds();
    const double server0 = OtherProcessCpuSeconds(g_server.Pid());
    const long drawn0 = frame->GetPicturePanel()->FramesDrawn();
    const long reused0 = panel->Composer().PicturesReused();
    const auto start = Clock::now();
    timer.playStart = start;
    wxCommandEvent none;
    frame->OnPlay(none);
    result.ok = frame->GetActiveMedia()->GetState() == wxMEDIASTATE_PLAYING;
    if (picture.fullScreen) {
        auto* full = wxDynamicCast(frame->FindWindow(ID_SIZE_FULL), wxRadioButton);
        if (full) {
            full->SetValue(true);
            wxCommandEvent choose(wxEVT_RADIOBUTTON, ID_SIZE_FULL);
            choose.SetEventObject(full);
            choose.SetInt(1);
            full->HandleWindowEvent(choose);
        }
        result.ok = result.ok && frame->IsFullScreen();
    }
    // The steady rate leaves out the opening (the file, the comments, the first frame) and the
    // first second, as the worst-paint figure does.
    const double settle = std::min(1.0, seconds / 2);
    RunEventLoop(settle);
    const long drawnSettled = frame->GetPicturePanel()->FramesDrawn();
    const auto settled = Clock::now();
    RunEventLoop(seconds - settle);
    result.steadyPaintsPerSecond =
        (frame->GetPicturePanel()->FramesDrawn() - drawnSettled) / Seconds(Clock::now() - settled);
    result.positionMs = static_cast<double>(frame->GetActiveMedia()->Tell());
    result.wall = Seconds(Clock::now() - start);
    result.cpu = ProcessCpuSeconds() - cpu0;
    result.serverCpu = OtherProcessCpuSeconds(g_server.Pid()) - server0;
    result.paints = frame->GetPicturePanel()->FramesDrawn() - drawn0;
    result.reused = panel->Composer().PicturesReused() - reused0;
    result.pictureWidth = panel->DrawWidth();
    result.pictureHeight = panel->DrawHeight();
    result.ok = result.ok && frame->GetActiveMedia()->GetState() == wxMEDIASTATE_PLAYING &&
                messages.Messages().empty();

    if (timePaints) g_signal_handlers_disconnect_by_data(clock, &timer);
    result.timed = std::move(timer.paints);
    if (afterPlay) afterPlay(*frame);
    frame->Destroy();
    RunEventLoop(0.3);
    std::remove((std::string(folder) + "/telvo.ini").c_str());
    rmdir(folder);
    return result;
}

void ReportPlay(benchmark::State& state, const PlayResult& r) {
    if (!r.ok) state.SkipWithError("the video did not play through (run tools/make-demo.sh)");
    state.counters["paints_per_s"] = r.paints / r.wall;
    state.counters["paints_per_s_after_1s"] = r.steadyPaintsPerSecond;
    state.counters["reused_share"] = r.paints > 0 ? double(r.reused) / r.paints : 0;
    state.counters["cpu_per_wall"] = r.cpu / r.wall;
    state.counters["xserver_cpu_per_wall"] = r.serverCpu / r.wall;
    state.counters["loadavg_at_start"] = r.loadAverage;
    state.counters["picture_w"] = r.pictureWidth;
    state.counters["picture_h"] = r.pictureHeight;
    if (r.timed.empty()) return;
    std::vector<double> sorted;
    double worstAfterFirstSecond = 0, lateClient = 0, lateServer = 0;
    for (const PaintTimer::Paint& paint : r.timed) {
        sorted.push_back(paint.ms);
        if (paint.at >= 1.0) worstAfterFirstSecond = std::max(worstAfterFirstSecond, paint.ms);
        if (paint.ms > 16.0) {
            lateClient += paint.client;
            lateServer += paint.ms - paint.client;
        }
    }
    std::sort(sorted.begin(), sorted.end());
    const long late =
        std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms > 16.0; });
    state.counters["late_share"] = double(late) / sorted.size();
    state.counters["paint_ms_median"] = sorted[sorted.size() / 2];
    state.counters["paint_ms_p99"] = sorted[sorted.size() * 99 / 100];
    state.counters["paint_ms_max"] = sorted.back();
    state.counters["paint_ms_max_after_1s"] = worstAfterFirstSecond;
    if (late > 0) {
        state.counters["late_client_ms_mean"] = lateClient / late;
        state.counters["late_server_ms_mean"] = lateServer / late;
    }
}

bool MakeVideo(const std::string& path, const char* size);

// The picture's video is there (a test video is made now); else the run is skipped.
bool VideoReady(benchmark::State& state, const Picture& picture) {
    if (picture.makeSize ? MakeVideo(picture.video, picture.makeSize)
                         : access(picture.video.c_str(), R_OK) == 0)
        return true;
    state.SkipWithError(picture.makeSize ? "ffmpeg could not make the test video"
                                         : "no demo video (run tools/make-demo.sh)");
    return false;
}

void PlayTelvo(benchmark::State& state, Pacing pacing, Load load, Picture picture) {
    if (!VideoReady(state, picture)) return;
    PlayResult result;
    for (auto _ : state) result = PlayInTelvo(false, pacing, load, picture);
    ReportPlay(state, result);
}

void PlayTelvoTimed(benchmark::State& state, Pacing pacing, Load load, Picture picture) {
    if (!VideoReady(state, picture)) return;
    PlayResult result;
    for (auto _ : state) result = PlayInTelvo(true, pacing, load, picture);
    ReportPlay(state, result);
}

// ---- An SWF movie against the same video as MP4 ----

// 25 s of a moving pattern with a clock and a tone, as ffmpeg writes it into SWF and MP4, with
// 100 comments over the first 20 s beside each. Empty when ffmpeg cannot make them.
std::string MakeSwfAndMp4(std::string& mp4) {
    const std::string folder = std::string(TELVO_BINARY_DIR) + "/bench/swf-vs-mp4/";
    const std::string swf = folder + "movie.swf";
    mp4 = folder + "movie.mp4";
    const std::string sources =
        "-f lavfi -i testsrc2=size=640x360:rate=30:duration=25 "
        "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=25 ";
    const std::string make = "mkdir -p '" + folder + "' && ffmpeg -nostdin -loglevel error -y " +
                             sources + "-c:v flv1 -q:v 5 -c:a libmp3lame -ar 44100 -f swf '" + swf +
                             "' && ffmpeg -nostdin -loglevel error -y " + sources +
                             "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac '" + mp4 +
                             "'";
    if (access(swf.c_str(), R_OK) != 0 && std::system(make.c_str()) != 0) return {};
    for (const std::string& video : {swf, mp4}) {
        std::ofstream xml(video.substr(0, video.size() - 4) + ".xml");
        xml << "<packet>\n";
        for (int i = 0; i < 100; ++i)
            xml << "<chat vpos=\"" << i * 20 << "\">comment number " << i << "</chat>\n";
        xml << "</packet>\n";
    }
    return swf;
}

// Plays `video` with its sound written to `heard` at a device's pace; drift in ms at the end.
PlayResult PlayWithHeardSound(const std::string& video, double& driftMs) {
    const std::string heard = std::string(TELVO_BINARY_DIR) + "/bench/swf-vs-mp4/heard.raw";
    std::remove(heard.c_str());
    // Appended: the player may stop and start a movie's sound pipeline while it sets up.
    const std::string sink =
        "audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! "
        "filesink sync=true append=true location=" +
        heard;
    setenv("TELVO_AUDIO_SINK", sink.c_str(), 1);
    PlayResult r = PlayInTelvo(true, Pacing::FrameClock, Load::Quiet, Picture{video}, 20.0);
    setenv("TELVO_AUDIO_SINK", "fakesink", 1);
    std::ifstream file(heard, std::ios::binary | std::ios::ate);
    const double heardMs = file ? double(file.tellg()) / (44100 * 4) * 1000 : 0;
    driftMs = r.positionMs - heardMs;
    return r;
}

void PlaySwfAgainstMp4(benchmark::State& state) {
    std::string mp4;
    const std::string swf = MakeSwfAndMp4(mp4);
    if (swf.empty()) {
        state.SkipWithError("ffmpeg could not make the SWF and MP4");
        return;
    }
    PlayResult s, m;
    double swfDrift = 0, mp4Drift = 0;
    for (auto _ : state) {
        s = PlayWithHeardSound(swf, swfDrift);
        m = PlayWithHeardSound(mp4, mp4Drift);
    }
    if (!s.ok || !m.ok) state.SkipWithError("a file did not play through");
    auto late = [](const PlayResult& r) {
        const long n = std::count_if(r.timed.begin(), r.timed.end(),
                                     [](const PaintTimer::Paint& p) { return p.ms > 16.0; });
        return r.timed.empty() ? 0.0 : double(n) / r.timed.size();
    };
    state.counters["swf_paints_per_s"] = s.paints / s.wall;
    state.counters["mp4_paints_per_s"] = m.paints / m.wall;
    state.counters["swf_late_share"] = late(s);
    state.counters["mp4_late_share"] = late(m);
    state.counters["swf_cpu_per_wall"] = s.cpu / s.wall;
    state.counters["mp4_cpu_per_wall"] = m.cpu / m.wall;
    state.counters["cpu_ratio_swf_mp4"] = m.cpu > 0 ? (s.cpu / s.wall) / (m.cpu / m.wall) : 0;
    state.counters["swf_drift_ms"] = swfDrift;
    state.counters["mp4_drift_ms"] = mp4Drift;
    state.counters["loadavg_at_start"] = s.loadAverage;
}

// A 30 s test-pattern video with a tone, of the given size, with the demo's comments beside it.
bool MakeVideo(const std::string& path, const char* size) {
    if (access(path.c_str(), R_OK) == 0) return true;
    const std::string command =
        std::string("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=") +
        size +
        ":rate=30:duration=30 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=30 "
        "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 30 -c:a aac -b:a 96k "
        "-movflags +faststart '" +
        path + "' && cp '" + kMedia + "demo.xml' '" + path.substr(0, path.size() - 4) + ".xml'";
    return std::system(command.c_str()) == 0;
}

// ---- The same comments as ASS subtitles for mpv ----

std::string AssTime(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d.%02d", int(ms / 3600000), int(ms / 60000 % 60),
                  int(ms / 1000 % 60), int(ms % 1000 / 10));
    return text;
}

std::string AssText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '{' || c == '}' || c == '\\') continue;
        out += c == '\n' ? std::string("\\N") : std::string(1, c);
    }
    return out;
}

// Places the comments of the player's engine over the whole play, as its drawing passes do, then
// writes each with its row, size and colour; scrolling ones move across the picture in their
// 3 s. The script's own resolution is the player's picture, which mpv maps onto its video.
bool WriteAssSubtitles(const std::string& path, CommentEngine& engine, int& mostVisible) {
    const int width = engine.PictureWidth(), height = engine.PictureHeight();
    if (width <= 0 || height <= 0 || engine.Comments().Empty()) return false;
    engine.Rewind();
    mostVisible = 0;
    for (std::int64_t t = 0; t < 30000; t += 16) {
        int visible = 0;
        engine.PlaceVisibleComments(t, [&](Comment&) { ++visible; });
        mostVisible = std::max(mostVisible, visible);
    }
    std::ofstream out(path);
    out << "[Script Info]\nScriptType: v4.00+\nPlayResX: " << width << "\nPlayResY: " << height
        << "\nWrapStyle: 2\n\n[V4+ Styles]\n"
           "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
           "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
           "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
           "Style: C,IPAPGothic,54,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,"
           "0,0,1,0,1,7,0,0,0,1\n\n[Events]\n"
           "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    for (const auto& [key, c] : engine.Comments()) {
        if (c.row < 0) continue;  // never on the picture within the limit
        char style[160];
        const CommentColour& colour = c.colour ? *c.colour : engine.Colour(CommentColourId::White);
        std::snprintf(style, sizeof style, "{\\fs%d\\c&H%02X%02X%02X&", c.height, colour.blue,
                      colour.green, colour.red);
        std::string place;
        if (c.position == CommentPosition::Scroll) {
            place = "\\move(" + std::to_string(width) + "," + std::to_string(c.row) + "," +
                    std::to_string(-c.width) + "," + std::to_string(c.row) + ")}";
        } else {
            place = "\\pos(" + std::to_string(c.x) + "," + std::to_string(c.row) + ")}";
        }
        out << "Dialogue: 0," << AssTime(c.startMs) << "," << AssTime(c.endMs) << ",C,,0,0,0,,"
            << style << place << AssText(std::string(c.text)) << "\n";
    }
    return bool(out);
}

void PlayMpv(benchmark::State& state, Load load, Picture picture) {
    if (!VideoReady(state, picture)) return;
    // The comments as the player lays them out for the picture it draws for this video (full
    // screen leaves room for the control bar): a short play, then its engine writes them.
    const std::string base = picture.video.substr(picture.video.rfind('/') + 1);
    const std::string subtitles = std::string(TELVO_BINARY_DIR) + "/bench/" +
                                  base.substr(0, base.rfind('.')) + "-comments.ass";
    int mostVisible = 0;
    bool written = false;
    PlayInTelvo(false, Pacing::FrameClock, Load::Quiet, picture, 1.0, [&](MainFrame& frame) {
        wxCommandEvent pause;  // ends the playback threads and keeps the comments
        frame.OnPlay(pause);
        written = WriteAssSubtitles(subtitles, frame.GetEngine(), mostVisible);
    });
    if (!written) {
        state.SkipWithError("cannot lay out the comments as the player does");
        return;
    }
    double wall = 0, cpu = 0, serverCpu = 0;
    int status = -1;
    for (auto _ : state) {
        BusyLoop busy(load);
        const double server0 = OtherProcessCpuSeconds(g_server.Pid());
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            const std::string end = "--end=" + std::to_string(kPlaySeconds);
            const std::string sub = "--sub-file=" + subtitles;
            const char* place = picture.fullScreen ? "--fs" : "--geometry=+0+0";
            execlp("mpv", "mpv", "--no-config", "--vo=x11", "--ao=null", "--hwdec=no", place,
                   "--no-border", "--osc=no", "--really-quiet", sub.c_str(), end.c_str(),
                   picture.video.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        wall = Seconds(Clock::now() - start);
        cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        serverCpu = OtherProcessCpuSeconds(g_server.Pid()) - server0;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("mpv is not installed or did not play the file");
        return;
    }
    state.counters["cpu_per_wall"] = cpu / wall;
    state.counters["xserver_cpu_per_wall"] = serverCpu / wall;
    state.counters["comments_visible_max"] = mostVisible;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!g_server.Start()) {
        std::fprintf(stderr, "bench_ui_playback: cannot start Xvfb\n");
        return 1;
    }
    InstallFontAliases();
    setenv("TELVO_AUDIO_SINK", "fakesink", 0);
    gst_init(&argc, &argv);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "bench_ui_playback: the GUI library did not start\n");
        return 1;
    }
    // Only the demo runs need it (swf_vs_mp4 makes its own files); they report it missing.
    if (access(kVideo.c_str(), R_OK) != 0)
        std::fprintf(stderr, "bench_ui_playback: no %s (run tools/make-demo.sh)\n", kVideo.c_str());
    const std::pair<const char*, Pacing> pacings[] = {
        {"timer", Pacing::Timer},
        {"frameclock", Pacing::FrameClock},
        {"frameclock_direct", Pacing::FrameClockDirect}};
    const std::pair<const char*, Load> loads[] = {{"quiet", Load::Quiet}, {"loaded", Load::Loaded}};
    // The 1080p demo with every pacing; the other pictures with the player's own.
    const struct {
        const char* name;
        Picture picture;
        bool everyPacing;
    } pictures[] = {{"Play", {kVideo, false}, true},
                    {"Play720p", {kVideo720, false, "1280x720"}, false},
                    {"PlayFullScreen384p", {kVideo384, true, "512x384"}, false}};
    std::vector<benchmark::internal::Benchmark*> runs;
    for (const auto& [name, picture, everyPacing] : pictures) {
        for (const auto& [loadName, load] : loads) {
            for (const auto& [pacingName, pacing] : pacings) {
                if (!everyPacing && pacing != Pacing::FrameClock) continue;
                const std::string tail = std::string("/") + pacingName + "/" + loadName;
                runs.push_back(
                    benchmark::RegisterBenchmark((name + std::string("/telvo") + tail).c_str(),
                                                 PlayTelvo, pacing, load, picture));
                runs.push_back(benchmark::RegisterBenchmark(
                    (name + std::string("/telvo_timed") + tail).c_str(), PlayTelvoTimed, pacing,
                    load, picture));
            }
            runs.push_back(benchmark::RegisterBenchmark(
                (name + std::string("/mpv/") + loadName).c_str(), PlayMpv, load, picture));
        }
    }
    runs.push_back(benchmark::RegisterBenchmark("Play/swf_vs_mp4", PlaySwfAgainstMp4));
    for (auto* run : runs) run->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
