// The start-up's window placement on a real GTK window (private Xvfb): the saved position with
// -1 keeping an axis, shown, the top window, and full screen for a negative size factor.
#include "app/ShellWindow.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>

#include "WxTestApp.h"
#include "ui/FrameSizing.h"

namespace {

const wxPoint kPlacedBySystem(300, 250);

struct PlacementCase {
    const char* name;
    int windowX;
    int windowY;
    wxPoint expected;
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

// A frame as the system would place it, destroyed after the test.
class TestFrame {
  public:
    TestFrame()
        : m_frame(new wxFrame(nullptr, wxID_ANY, "telvo", kPlacedBySystem, wxSize(320, 240))) {}
    ~TestFrame() {
        if (m_frame->IsFullScreen()) m_frame->ShowFullScreen(false);
        wxTheApp->SetTopWindow(nullptr);
        m_frame->Destroy();
        PumpEventsFor(50);
    }
    wxFrame& operator*() { return *m_frame; }
    wxFrame* operator->() { return m_frame; }

  private:
    wxFrame* m_frame;
};

class ShellWindowPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ShellWindowPlacementTest, SavedPositionWithMinusOneKeepingAnAxis) {
    TestFrame frame;
    ShowStartupWindow(*wxTheApp, *frame, GetParam().windowX, GetParam().windowY, 1.0);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(wxTheApp->GetTopWindow(), &*frame);
    EXPECT_TRUE(PumpEventsUntil([&] { return frame->GetPosition() == GetParam().expected; }))
        << "at " << frame->GetPosition().x << "," << frame->GetPosition().y;
    EXPECT_FALSE(frame->IsFullScreen());
}

INSTANTIATE_TEST_SUITE_P(
    SavedPositions, ShellWindowPlacementTest,
    ::testing::Values(PlacementCase{"none_stored", -1, -1, kPlacedBySystem},
                      PlacementCase{"only_y", -1, 200, wxPoint(kPlacedBySystem.x, 200)},
                      PlacementCase{"only_x", 150, -1, wxPoint(150, kPlacedBySystem.y)},
                      PlacementCase{"both", 120, 80, wxPoint(120, 80)},
                      PlacementCase{"screen_corner", 0, 0, wxPoint(0, 0)},
                      // Only -1 keeps an axis; another negative value is used as it is.
                      PlacementCase{"left_of_the_screen", -40, 60, wxPoint(-40, 60)},
                      // Both negative: nothing is stored that start-up would use.
                      PlacementCase{"both_negative", -40, -60, kPlacedBySystem}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        return std::string(info.param.name);
    });

TEST(ShellWindow, NegativeSizeFactorMeansFullScreen) {
    for (const double scale : {-2.0, -1.0, 1.0, 1.5, 2.0, 0.5}) {
        TestFrame frame;
        ShowStartupWindow(*wxTheApp, *frame, -1, -1, scale);
        EXPECT_EQ(frame->IsFullScreen(), scale < 0) << "scale " << scale;
        EXPECT_TRUE(frame->IsShown());
    }
}

// Once the first video has sized the window, one placed by the system alone is centred on the
// work area; a saved position is asked for again (a window manager may have placed the window by
// its own rule after the first move) and kept on the work area.
TEST(ShellWindow, WindowIsPlacedOnceSized) {
    const wxRect area = wxDisplay(0u).GetClientArea();
    struct Case {
        const char* name;
        int windowX;
        int windowY;
        bool movedAway;    // something else placed the window between show and sizing
        wxPoint expected;  // (-1, -1): centred on the work area
    };
    const Case cases[] = {
        {"none_stored", -1, -1, false, wxPoint(-1, -1)},
        {"saved", 120, 80, false, wxPoint(120, 80)},
        {"only_y", -1, 200, false, wxPoint(kPlacedBySystem.x, 200)},
        {"saved_then_placed_elsewhere", 120, 80, true, wxPoint(120, 80)},
        // Saved on a larger screen than this one: the window stays on this one.
        {"beyond_the_screen", area.GetRight() + 500, 100, false, wxPoint(-2, 100)},
    };
    for (const Case& c : cases) {
        TestFrame frame;
        ShowStartupWindow(*wxTheApp, *frame, c.windowX, c.windowY, 1.0);
        if (c.movedAway) MoveWindowTo(*frame, wxPoint(0, 0));
        // As the first open sizes it: asked, and answered by the window system.
        ASSERT_EQ(RequestClientSize(*frame, wxSize(640, 418)), wxSize(640, 418)) << c.name;
        PlaceStartupWindow(*frame, c.windowX, c.windowY);
        wxPoint expected = c.expected;
        if (expected == wxPoint(-1, -1)) {
            expected = wxPoint(area.x + (area.width - frame->GetSize().x) / 2,
                               area.y + (area.height - frame->GetSize().y) / 2);
        } else if (expected.x == -2) {
            expected.x = area.GetRight() + 1 - frame->GetSize().x;  // flush with the right edge
        }
        EXPECT_TRUE(PumpEventsUntil([&] { return frame->GetPosition() == expected; }))
            << c.name << ": at " << frame->GetPosition().x << "," << frame->GetPosition().y
            << ", expected " << expected.x << "," << expected.y;
    }
}

}  // namespace
