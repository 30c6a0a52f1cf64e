#pragma once
// Starts the GUI library once for a whole test program (real GTK on the X display, Xvfb in CI)
// and lets tests run the event loop for a while. Linked into every GUI test program.

#include <functional>

// Dispatches pending events, repeatedly, until done() is true or timeoutMs has passed. Returns
// done()'s last answer.
bool PumpEventsUntil(const std::function<bool()>& done, int timeoutMs = 3000);

// Dispatches everything pending now (and what that triggers) for about ms milliseconds.
void PumpEventsFor(int ms);
