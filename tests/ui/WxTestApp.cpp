#include "WxTestApp.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "PrivateXServer.h"
#include "platform/Fonts.h"

namespace {

class TestApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

class WxEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        InstallFontAliases();
        // No tone from the test machine's speakers; CI has no sound card anyway.
        setenv("TELVO_AUDIO_SINK", "fakesink", 0);
        gst_init(nullptr, nullptr);
        wxApp::SetInstance(new TestApp);
        static int argc = 1;
        static char name[] = "telvo-gui-test";
        static char* argv[] = {name, nullptr};
        // Our own screen, so tests running beside us cannot cover our windows or take our
        // clicks. TELVO_TEST_DISPLAY=shared keeps $DISPLAY (to watch a test run).
        if (!m_server.StartAndUse()) {
            FAIL() << "GUI tests need an X display of their own: " << m_server.Problem();
        }
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "the GUI library did not start";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        m_started = true;
    }
    void TearDown() override {
        if (!m_started) return;
        PumpEventsFor(50);  // let windows destroyed by the last test go
        wxTheApp->OnExit();
        wxEntryCleanup();
    }

  private:
    PrivateXServer m_server;
    bool m_started = false;
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

}  // namespace

bool PumpEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void PumpEventsFor(int ms) {
    PumpEventsUntil([] { return false; }, ms);
}
