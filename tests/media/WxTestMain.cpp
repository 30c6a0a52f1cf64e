// Test entry for the media tests: GStreamer and a wx application must exist before any media
// control or backend does. Listing the tests (done at build time, without a display) skips both.
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

#include "PrivateXServer.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // No tone from the test machine's speakers; CI has none anyway.
    setenv("TELVO_AUDIO_SINK", "fakesink", 0);
    gst_init(&argc, &argv);
    // A display of this program's own: one shared with programs running beside it was once
    // refused to it.
    PrivateXServer display;
    if (!display.StartAndUse()) {
        std::fprintf(stderr, "no X display for the tests: %s\n", display.Problem().c_str());
        return 1;
    }
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start the GUI library on %s\n", std::getenv("DISPLAY"));
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
