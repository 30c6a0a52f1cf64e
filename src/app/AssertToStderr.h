#pragma once
// The GUI library checks its own calls with assertions that, in the Debian build, stop the
// program with a box offering to end it by SIGTRAP. Such a check failing is a fault of ours to
// fix, never a question for the user: one line goes to stderr and the program carries on.

// Call once, before the library starts.
void RouteLibraryAssertsToStderr();
