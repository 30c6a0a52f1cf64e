#pragma once
// A virtual X server of the test program's own, for every test program that needs a display.
// ctest runs test programs side by side; on one shared display windows of another program could
// cover ours or catch our clicks, and a program once failed to open the display xvfb-run had
// given it. Each test program therefore starts its own Xvfb (trying again, with the reason
// printed, when one start fails) and points DISPLAY at it. With TELVO_TEST_WM=openbox the
// server also gets a window manager, as every desktop has one.

#include <sys/types.h>

#include <string>

struct _XDisplay;

class PrivateXServer {
  public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts Xvfb with one 1920x1080x24 screen and waits until it accepts clients, then the
    // window manager TELVO_TEST_WM names, if any, and waits until it manages the screen. Up to
    // three tries. Returns the display name (":N"), or empty when no server could be started;
    // Problem() then says why.
    std::string Start();

    // Start() and set DISPLAY to the server; TELVO_TEST_DISPLAY=shared keeps the display the
    // program was given instead (to watch a test run). False, with Problem() saying why, when
    // there is no display to use.
    bool StartAndUse();

    const std::string& Problem() const { return m_problem; }
    // The window manager running on the server, empty for none.
    const std::string& WindowManager() const { return m_windowManager; }

  private:
    std::string StartOnce();
    bool StartWindowManager(const std::string& display, const std::string& name);
    void StopAll();

    pid_t m_pid = -1;
    pid_t m_windowManagerPid = -1;
    std::string m_problem;
    std::string m_windowManager;
};

// True once a window manager has announced itself on the display's root window
// (_NET_SUPPORTING_WM_CHECK, set by every EWMH window manager when it has taken the screen).
bool WindowManagerIsRunning(_XDisplay* display);
