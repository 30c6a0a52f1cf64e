// Test entry for the media tests: GStreamer and a wx application must exist before any media
// control or backend does. Listing the tests (done at build time, without a display) skips both.
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // No tone from the test machine's speakers; CI has none anyway.
    setenv("TELVO_AUDIO_SINK", "fakesink", 0);
    gst_init(&argc, &argv);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start the GUI library (no display? run under xvfb-run -a)\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
