// The video panel in a window of its own, with the real GStreamer backend playing the demo video:
// what it paints when stopped, playing and paused, the frame clock's pacing, and, where the
// repaint thread paces the paints, the 15 ms guard and the paint interval.
#include "ui/Panel.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "DemoMedia.h"
#include "ScreenGrab.h"
#include "SteppingTickSource.h"
#include "WxTestApp.h"
#include "engine/CommentEngine.h"
#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"

namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 180;

class TestOwner : public PanelOwner {
  public:
    MediaCtrl* ActiveMedia() const override { return media; }
    CommentEngine& Engine() override { return engine; }
    std::uint64_t SyncTick() const override { return syncTick; }
    std::int64_t SyncPosition() const override { return syncPosition; }
    void SetPaintInterval(int ms) override { intervals.push_back(ms); }

    MediaCtrl* media = nullptr;
    CommentEngine engine;
    std::uint64_t syncTick = 0;
    std::int64_t syncPosition = 0;
    std::vector<int> intervals;
};

class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "panel test", wxPoint(20, 20), wxSize(400, 300));
        m_panel = new Panel(m_frame, m_owner, m_clock);
        // Most cases drive each paint by hand with a stepping clock; the frame clock's own
        // paints would come in between. Its pacing has a case of its own.
        m_panel->SetFrameClockPacing(false);
        m_owner.media = new MediaCtrl(m_panel, wxEmptyString, wxSize(100, 100), "wxFLVMediaBackend",
                                      "mediaCtrl");
        // While playing the panel paints the picture itself; the control stays out of sight.
        m_owner.media->Hide();
        m_frame->Show();
        ASSERT_TRUE(PumpEventsUntil([&] { return m_panel->IsShownOnScreen(); }));
        PumpEventsFor(50);
    }

    void TearDown() override {
        m_owner.media->Stop();
        m_frame->Destroy();
        PumpEventsFor(50);
    }

    MediaBackendCommonBase* Backend() { return m_owner.media->GetBackend(); }

    // Loads and plays the demo video at the test's picture size until a frame is decoded.
    bool StartPlaying() {
        const std::string path = DemoMediaFile("demo.mp4");
        if (path.empty() || !m_owner.media->Load(wxString::FromUTF8(path))) return false;
        Backend()->SetDrawSize(kPictureWidth, kPictureHeight);
        m_panel->SetDrawSize(kPictureWidth, kPictureHeight);
        if (!m_owner.media->Play()) return false;
        cairo_surface_t* scratch =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPictureWidth, kPictureHeight);
        cairo_t* cr = cairo_create(scratch);
        const bool decoded = PumpEventsUntil([&] { return Backend()->DrawFrame(cr) != 0; }, 5000);
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
        return decoded;
    }

    wxRect Picture() const { return wxRect(0, 0, kPictureWidth, kPictureHeight); }
    wxRect RightOfPicture() const {
        const wxSize client = m_panel->GetClientSize();
        return wxRect(kPictureWidth + 4, 0, client.x - kPictureWidth - 4, client.y);
    }

    SteppingTickSource m_clock{100000};
    TestOwner m_owner;
    wxFrame* m_frame = nullptr;
    Panel* m_panel = nullptr;
};

TEST_F(PanelTest, BeforeAVideoOpensNothingIsPaintedBlack) {
    PaintNow(m_panel);
    const wxImage shot = GrabWindow(m_panel);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_LT(ShareOfColour(shot, wxRect(shot.GetSize()), *wxBLACK), 0.01);
}

TEST_F(PanelTest, StoppedPaintsThePictureRectangleBlackAndTheRestInTheBackground) {
    m_panel->SetDrawSize(kPictureWidth, kPictureHeight);
    PaintNow(m_panel);
    const wxImage shot = GrabWindow(m_panel);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_GT(ShareOfColour(shot, Picture(), *wxBLACK), 0.99);
    EXPECT_GT(ShareOfColour(shot, RightOfPicture(), m_panel->GetBackgroundColour()), 0.99);
    EXPECT_EQ(m_panel->FramesDrawn(), 0);
}

TEST_F(PanelTest, PlayingShowsTheVideoFrameAtMostOncePer15Ms) {
    ASSERT_TRUE(StartPlaying());
    const long base = m_panel->FramesDrawn();
    m_clock.Set(200000);
    PaintNow(m_panel);
    ASSERT_EQ(m_panel->FramesDrawn(), base + 1);
    EXPECT_EQ(m_panel->LastPaintTick(), 200000u);
    const wxImage first = GrabWindow(m_panel);
    ASSERT_TRUE(first.IsOk());
    // The demo's test pattern: many colours, hardly any black.
    EXPECT_GT(DistinctColours(first, Picture()), 300);
    EXPECT_LT(ShareOfColour(first, Picture(), *wxBLACK), 0.3);

    m_clock.Set(200010);
    PaintNow(m_panel);
    EXPECT_EQ(m_panel->FramesDrawn(), base + 1);
    EXPECT_EQ(m_panel->LastPaintTick(), 200000u);
    // The early paint keeps the last picture on screen instead of blanking it.
    const wxImage early = GrabWindow(m_panel);
    EXPECT_GT(DistinctColours(early, Picture()), 300);

    m_clock.Set(200015);
    PaintNow(m_panel);
    EXPECT_EQ(m_panel->FramesDrawn(), base + 2);
    EXPECT_EQ(m_panel->LastPaintTick(), 200015u);
}

TEST_F(PanelTest, TheGuardSurvivesTheTickCountWrappingAround) {
    ASSERT_TRUE(StartPlaying());
    const long base = m_panel->FramesDrawn();
    m_clock.Set(0xFFFFFFF8u);
    PaintNow(m_panel);
    ASSERT_EQ(m_panel->FramesDrawn(), base + 1);
    m_clock.Set(0x00000002u);  // 10 ms later
    PaintNow(m_panel);
    EXPECT_EQ(m_panel->FramesDrawn(), base + 1);
    m_clock.Set(0x00000007u);  // 15 ms after the drawn frame
    PaintNow(m_panel);
    EXPECT_EQ(m_panel->FramesDrawn(), base + 2);
}

TEST_F(PanelTest, ThePaintIntervalIsThePaintsCostButAtLeast16Ms) {
    ASSERT_TRUE(StartPlaying());
    // A paint the clock sees as instant records the minimum.
    std::size_t paints = m_owner.intervals.size();
    m_clock.Set(300000);
    PaintNow(m_panel);
    ASSERT_EQ(m_owner.intervals.size(), ++paints);
    EXPECT_EQ(m_owner.intervals.back(), 16);

    // A paint during which the clock moves on: its whole cost, from the first reading to the last.
    m_clock.Set(400000);
    m_clock.SetStep(30);
    m_clock.ClearReadings();
    PaintNow(m_panel);
    m_clock.SetStep(0);
    ASSERT_EQ(m_owner.intervals.size(), ++paints);
    ASSERT_GE(m_clock.Readings().size(), 2u);
    const int cost = static_cast<int>(m_clock.Readings().back() - m_clock.Readings().front());
    EXPECT_GE(cost, 30);
    EXPECT_EQ(m_owner.intervals.back(), cost);

    // Paints that draw nothing leave the interval alone.
    m_clock.Set(m_panel->LastPaintTick() + 1);
    PaintNow(m_panel);
    EXPECT_EQ(m_owner.intervals.size(), paints);
}

// The toolkit keeps no old pixels: every paint while paused or stopped (an uncovered window,
// a resize, a control changing size) must put the last picture up again, not black.
TEST_F(PanelTest, PausedOrStoppedEveryPaintShowsTheLastPicture) {
    ASSERT_TRUE(StartPlaying());
    m_clock.Advance(100);
    PaintNow(m_panel);
    const long drawn = m_panel->FramesDrawn();
    ASSERT_GE(drawn, 1);
    const wxImage playing = GrabWindow(m_panel);
    ASSERT_TRUE(playing.IsOk());
    ASSERT_GT(DistinctColours(playing, Picture()), 300);

    ASSERT_TRUE(m_owner.media->Pause());
    for (int paint = 0; paint < 3; ++paint) {
        m_clock.Advance(100);
        PaintNow(m_panel);
        const wxImage paused = GrabWindow(m_panel);
        ASSERT_TRUE(paused.IsOk());
        // The same picture, pixel for pixel, and nothing composed anew.
        EXPECT_LT(MeanDifference(paused, m_panel->Composer().Picture()), 0.01) << "paint " << paint;
        EXPECT_LT(ShareOfColour(paused, Picture(), *wxBLACK), 0.3) << "paint " << paint;
    }
    EXPECT_EQ(m_panel->FramesDrawn(), drawn);

    // Stopped, and the picture rectangle halved meanwhile: the last picture, fitted to it.
    m_owner.media->Stop();
    m_panel->SetDrawSize(kPictureWidth / 2, kPictureHeight / 2);
    PaintNow(m_panel);
    const wxImage stopped = GrabWindow(m_panel);
    const wxRect half(0, 0, kPictureWidth / 2, kPictureHeight / 2);
    EXPECT_GT(DistinctColours(stopped, half), 100);
    EXPECT_LT(ShareOfColour(stopped, half, *wxBLACK), 0.3);
    EXPECT_EQ(m_panel->FramesDrawn(), drawn);
}

// The frame clock asks for one new frame per cycle: frames are composed while the tick count
// stands still, a paint forced within a cycle already drawn composes nothing, and the ticks end
// once the video no longer plays.
TEST_F(PanelTest, TheFrameClockPacesOneNewFramePerCycleWhilePlaying) {
    m_panel->SetFrameClockPacing(true);
    ASSERT_TRUE(StartPlaying());
    m_clock.Set(500000);
    PaintNow(m_panel);
    ASSERT_TRUE(m_panel->FrameClockPaces());
    EXPECT_EQ(m_owner.intervals.back(), PaintPacer::kFrameClockInterval);

    const long ticks = m_panel->FrameClockTickCount();
    const long drawn = m_panel->FramesDrawn();
    ASSERT_TRUE(PumpEventsUntil([&] { return m_panel->FramesDrawn() >= drawn + 5; }, 5000));
    EXPECT_GE(m_panel->FrameClockTickCount(), ticks + 5);
    EXPECT_EQ(m_clock.Now(), 500000u) << "the clock's cycles drew, not the 15 ms guard";

    const long before = m_panel->FramesDrawn();
    PaintNow(m_panel);
    EXPECT_EQ(m_panel->FramesDrawn(), before);
    const wxImage shot = GrabWindow(m_panel);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_GT(DistinctColours(shot, Picture()), 300);

    ASSERT_TRUE(m_owner.media->Pause());
    EXPECT_TRUE(PumpEventsUntil([&] { return !m_panel->FrameClockPaces(); }, 5000));
    const long paused = m_panel->FramesDrawn();
    PumpEventsFor(100);
    EXPECT_EQ(m_panel->FramesDrawn(), paused);
}

TEST_F(PanelTest, ThePictureSurfaceIsMadeOncePerSize) {
    ASSERT_TRUE(StartPlaying());
    const long base = m_panel->FramesDrawn();
    for (int i = 0; i < 5; ++i) {
        m_clock.Advance(20);
        PaintNow(m_panel);
    }
    EXPECT_EQ(m_panel->FramesDrawn(), base + 5);
    EXPECT_EQ(m_panel->Composer().SurfacesMade(), 1);
    m_panel->SetDrawSize(160, 90);
    Backend()->SetDrawSize(160, 90);
    m_clock.Advance(20);
    PaintNow(m_panel);
    EXPECT_EQ(m_panel->Composer().SurfacesMade(), 2);
}

}  // namespace
