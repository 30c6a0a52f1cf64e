// Test entry for the SWF backend tests: a wx application must exist before any control does.
// Listing the tests (at build time, without a display) skips it.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

#include "PrivateXServer.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // A display of this program's own: one shared with programs running beside it was once
    // refused to it.
    PrivateXServer display;
    if (!display.StartAndUse()) {
        std::fprintf(stderr, "no X display for the tests: %s\n", display.Problem().c_str());
        return 1;
    }
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI library on %s\n", std::getenv("DISPLAY"));
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
