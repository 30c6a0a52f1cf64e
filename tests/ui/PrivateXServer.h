#pragma once
// A virtual X server of the test program's own. ctest runs GUI test programs side by side on
// one display, where windows of another program could cover ours or catch our clicks; each test
// program therefore starts its own Xvfb and points DISPLAY at it.

#include <sys/types.h>

#include <string>

class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts Xvfb with one 1920x1080x24 screen and waits until it accepts clients. Returns the
    // display name (":N"), or empty when Xvfb cannot be started.
    std::string Start();

private:
    pid_t m_pid = -1;
};
