#pragma once
// The X display of this test program: a private Xvfb started once before the first test (see
// tests/ui/PrivateXServer.h), so players of tests running side by side never share a screen.

#include <string>

// ":N"; empty when no X server could be started (the tests then fail saying so).
const std::string& E2eDisplay();
