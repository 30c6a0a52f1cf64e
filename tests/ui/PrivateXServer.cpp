#include "PrivateXServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTries = 3;
constexpr int kReadyLimitMs = 15000;

// Reads what a child wrote to fd until it closes it or limitMs have passed.
std::string ReadAll(int fd, int limitMs) {
    std::string text;
    pollfd ready{fd, POLLIN, 0};
    char buffer[512];
    while (poll(&ready, 1, limitMs) > 0) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

void EndChild(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// In a forked child: the server (or window manager) goes when the test program goes, even when
// it ends without running destructors (a death test's child calls _exit, a crash, a kill). Left
// behind, it would also hold open every descriptor it inherited, such as a death test's pipe,
// and the waiting parent would hang.
void EndWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
}

}  // namespace

// True once a window manager has announced itself on the display's root window
// (_NET_SUPPORTING_WM_CHECK, set by every EWMH window manager when it has taken the screen).
bool WindowManagerIsRunning(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && count == 1;
    if (data) XFree(data);
    return found;
}

std::string PrivateXServer::StartOnce() {
    int readyPipe[2];
    int errorPipe[2];
    if (pipe(readyPipe) != 0) {
        m_problem = std::string("pipe: ") + std::strerror(errno);
        return std::string();
    }
    if (pipe(errorPipe) != 0) {
        m_problem = std::string("pipe: ") + std::strerror(errno);
        close(readyPipe[0]);
        close(readyPipe[1]);
        return std::string();
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        EndWithParent(parent);
        close(readyPipe[0]);
        close(errorPipe[0]);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
        }
        dup2(errorPipe[1], STDERR_FILENO);
        const std::string fd = std::to_string(readyPipe[1]);
        // -displayfd: the server picks a free display and writes its number when it is ready.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        std::fprintf(stderr, "cannot run Xvfb: %s\n", std::strerror(errno));
        _exit(127);
    }
    close(readyPipe[1]);
    close(errorPipe[1]);
    if (pid < 0) {
        m_problem = std::string("fork: ") + std::strerror(errno);
        close(readyPipe[0]);
        close(errorPipe[0]);
        return std::string();
    }
    m_pid = pid;
    std::string number = ReadAll(readyPipe[0], kReadyLimitMs);
    close(readyPipe[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        EndChild(m_pid);
        // The server's own words say why (a lock file, a missing extension, no such program).
        m_problem = "Xvfb did not come up: " + ReadAll(errorPipe[0], 100);
        close(errorPipe[0]);
        return std::string();
    }
    close(errorPipe[0]);
    return ":" + number;
}

bool PrivateXServer::StartWindowManager(const std::string& display, const std::string& name) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) {
        m_problem = "cannot open the new display " + display;
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        EndWithParent(parent);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        setenv("DISPLAY", display.c_str(), 1);
        execlp(name.c_str(), name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    m_windowManagerPid = pid;
    // Told of every change of the root window's properties: the announcement comes as one.
    XSelectInput(connection, DefaultRootWindow(connection), PropertyChangeMask);
    XFlush(connection);
    bool running = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
        if (WindowManagerIsRunning(connection)) {
            running = true;
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            m_windowManagerPid = -1;
            break;  // it ended: not installed, or could not take the screen
        }
        // Wakes at the next property change (or after a while, to see whether it ended).
        pollfd events{ConnectionNumber(connection), POLLIN, 0};
        poll(&events, 1, 200);
        while (XPending(connection) > 0) {
            XEvent event;
            XNextEvent(connection, &event);
        }
    }
    XCloseDisplay(connection);
    if (!running) {
        m_problem = "the window manager " + name + " did not take the screen (is it installed?)";
        return false;
    }
    m_windowManager = name;
    return true;
}

std::string PrivateXServer::Start() {
    const char* windowManager = std::getenv("TELVO_TEST_WM");
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const std::string display = StartOnce();
        if (!display.empty() &&
            (!windowManager || !*windowManager || StartWindowManager(display, windowManager))) {
            return display;
        }
        std::fprintf(stderr, "private X server, try %d of %d: %s\n", attempt, kTries,
                     m_problem.c_str());
        StopAll();
    }
    return std::string();
}

bool PrivateXServer::StartAndUse() {
    const char* choice = std::getenv("TELVO_TEST_DISPLAY");
    if (choice && std::strcmp(choice, "shared") == 0) {
        if (std::getenv("DISPLAY")) return true;
        m_problem = "TELVO_TEST_DISPLAY=shared, but DISPLAY is not set";
        return false;
    }
    const std::string display = Start();
    if (display.empty()) return false;
    setenv("DISPLAY", display.c_str(), 1);
    return true;
}

void PrivateXServer::StopAll() {
    EndChild(m_windowManagerPid);
    EndChild(m_pid);
    m_windowManager.clear();
}

PrivateXServer::~PrivateXServer() {
    StopAll();
}
