#pragma once
// The X display of this test program: a private Xvfb started once before the first test (see
// tests/ui/PrivateXServer.h), so players of tests running side by side never share a screen;
// with TELVO_TEST_WM=openbox a window manager runs on it.

#include <string>

// ":N"; empty when no X server could be started (the tests then fail saying so).
const std::string& E2eDisplay();

// The window manager on that display (TELVO_TEST_WM), empty for a bare X server.
const std::string& E2eWindowManager();
