// Starts a player and watches the X display from outside: how long from the start until one of
// its windows first shows a picture, and, when asked, how much memory it holds some seconds
// later. Any player is measured the same way, so telvo and another player can be compared:
//   bench/telvo-first-picture [--rss-after SECONDS] -- PROGRAM ARGS...
// prints one line: first_picture_ms=... [rss_mib=... peak_rss_mib=...]
// A picture is a paint (an X DAMAGE report) over at least a quarter of a top-level window whose
// middle row then holds at least 8 colours: a window's first clearing, a black picture and the
// control bar alone do not count, a frame of the demo's test pattern does. The display must hold
// nothing else that paints (a private Xvfb). The program is ended with SIGTERM afterwards.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// VmRSS or VmHWM of a process in MiB, or -1.
double ProcessMemoryMib(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024;
    }
    return -1;
}

// Colours in the middle row of the area; 0 when it cannot be read (the window went away).
int ColoursInMiddleRow(Display* display, Window window, int x, int y, int width, int height) {
    XErrorHandler old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XImage* row = XGetImage(display, window, x, y + height / 2, width, 1, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(old);
    if (!row) return 0;
    std::set<unsigned long> colours;
    for (int i = 0; i < width && colours.size() < 64; ++i) colours.insert(XGetPixel(row, i, 0));
    XDestroyImage(row);
    return static_cast<int>(colours.size());
}

pid_t Start(char** argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    double rssAfter = -1;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--rss-after") == 0 && i + 1 < argc)
            rssAfter = std::atof(argv[++i]);
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: %s [--rss-after SECONDS] -- PROGRAM ARGS...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "no X display with the DAMAGE extension\n");
        return 2;
    }
    // Windows come and go under us, and some take no damage watch (input-only ones): such
    // errors are expected and must not end the watcher, as Xlib's default handler would.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t pid = Start(argv + i + 1);
    const auto deadline = start + std::chrono::seconds(30);
    double firstMs = -1;
    while (firstMs < 0 && Clock::now() < deadline) {
        if (XPending(display) == 0) {
            pollfd ready{ConnectionNumber(display), POLLIN, 0};
            poll(&ready, 1, 100);
            if (waitpid(pid, nullptr, WNOHANG) == pid) break;
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            const long windowArea = long(damage.geometry.width) * damage.geometry.height;
            const long area = long(damage.area.width) * damage.area.height;
            if (windowArea <= 0 || area * 4 < windowArea) continue;
            if (ColoursInMiddleRow(display, damage.drawable, damage.area.x, damage.area.y,
                                   damage.area.width, damage.area.height) >= 8) {
                firstMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
        }
    }
    int status = 0;
    const bool running = waitpid(pid, nullptr, WNOHANG) == 0;
    // A player that paints a large picture in strips never shows a quarter of its window in one
    // report: its memory is still worth taking, at the 30 s the wait has already lasted.
    if (firstMs < 0 && (rssAfter < 0 || !running)) {
        std::fprintf(stderr, "no picture within 30 s\n");
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
        return 1;
    }
    if (firstMs < 0) {
        std::fprintf(stderr, "no picture seen within 30 s; memory taken at 30 s from the start\n");
    } else {
        std::printf("first_picture_ms=%.1f", firstMs);
    }
    if (rssAfter >= 0) {
        if (firstMs >= 0) std::this_thread::sleep_for(std::chrono::duration<double>(rssAfter));
        std::printf(" rss_mib=%.1f peak_rss_mib=%.1f", ProcessMemoryMib(pid, "VmRSS:"),
                    ProcessMemoryMib(pid, "VmHWM:"));
    }
    std::printf("\n");
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    XCloseDisplay(display);
    return 0;
}
