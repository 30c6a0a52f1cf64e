// One playback apart from the window: the order of the window's steps when a file opens, the
// choice of control by extension, and the playback number guarding Stop, on real controls.
#include "media/Playback.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "MediaTestFiles.h"
#include "comments/VideoInfo.h"
#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"
#include "platform/TickCount.h"

namespace {

// The window's steps, recorded in the order Playback calls them.
class RecordingWindow : public PlaybackWindow {
  public:
    void ActiveControlChosen() override { steps.push_back("chosen"); }
    void ShowOpenFailure(const MediaOpenFailure& failure) override {
        steps.push_back("failure");
        this->failure = failure;
    }
    bool AcceptsVideoSize(int width, int height) const override {
        steps.push_back("accepts " + std::to_string(width) + "x" + std::to_string(height));
        return accept;
    }
    // The scale goes in and comes out: the one passed in is recorded, then replaced by 0.5. The
    // returned 320x180 also differs from the video's own size, so the LoadComments step reveals
    // whether Playback hands on these answers or its earlier values.
    PictureSize SizePicture(int width, int height, double& commentScale) override {
        steps.push_back("size " + std::to_string(width) + "x" + std::to_string(height) + " at " +
                        std::to_string(commentScale));
        commentScale = 0.5;
        return PictureSize{320, 180};
    }
    void LoadComments(PictureSize pixels, double commentScale) override {
        steps.push_back("comments " + std::to_string(pixels.width) + "x" +
                        std::to_string(pixels.height) + " at " + std::to_string(commentScale));
    }

    bool accept = true;
    // Mutable because AcceptsVideoSize is const and still has to record its step.
    mutable std::vector<std::string> steps;
    MediaOpenFailure failure;
};

// The frame owns both controls, and the playback is only given pointers to them. It starts with no
// file open, so each test opens what it needs.
class PlaybackTest : public testing::Test {
  protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "playback test");
        m_flv =
            new MediaCtrl(m_frame, wxString(), wxSize(100, 100), "wxFLVMediaBackend", "mediaCtrl");
        m_swf =
            new MediaCtrl(m_frame, wxString(), wxSize(100, 100), "wxSWFMediaBackend", "mediaCtrl");
        m_playback.SetControls(m_flv, m_swf);
    }
    void TearDown() override {
        // Must come before the frame is deleted: m_playback is a member and outlives TearDown,
        // while its controls, and the frame its threads were started with, do not.
        m_playback.Stop();
        delete m_frame;
    }

    wxFrame* m_frame = nullptr;
    MediaCtrl* m_flv = nullptr;
    MediaCtrl* m_swf = nullptr;
    Playback m_playback;
};

TEST_F(PlaybackTest, OpeningRunsTheWindowsStepsInOrder) {
    const std::string demo = DemoMedia("demo.mp4");
    ASSERT_FALSE(demo.empty());
    struct Case {
        const char* what;
        std::string path;
        const char* extension;
        bool accept;
        std::vector<std::string> steps;
        bool opened;
    };
    const Case cases[] = {
        {"a video",
         demo,
         "mp4",
         true,
         {"chosen", "accepts 640x360", "size 640x360 at 1.500000", "comments 320x180 at 0.500000"},
         true},
        {"refused for its size",
         demo,
         "mp4",
         false,
         {"chosen", "accepts 640x360", "failure"},
         false},
        {"a file that is not there", demo + ".gone", "mp4", true, {"chosen", "failure"}, false},
        {"an extension no control takes", demo + ".gone", "txt", true, {"failure"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWindow window;
        window.accept = c.accept;
        EXPECT_EQ(m_playback.Open(wxString::FromUTF8(c.path), c.extension, 1.5, window), c.opened);
        EXPECT_EQ(window.steps, c.steps);
        // This holds for the txt row too, because an extension without a control leaves the
        // earlier choice in place.
        EXPECT_EQ(m_playback.Active(), m_flv);
        if (!c.accept) {
            EXPECT_EQ(window.failure.problem, MediaOpenProblem::TooLarge);
            EXPECT_EQ(window.failure.width, 640);
            // The refused video is let go: nothing is left to play.
            EXPECT_EQ(m_flv->GetState(), wxMEDIASTATE_STOPPED);
        }
        // All rows share one playback, so a video opened by this row is stopped before the next
        // row begins.
        m_playback.Stop();
    }
}

// The rows build on one another and their order matters: "txt" picks nothing and so leaves the
// control that "swf" chose, and the empty extension likewise leaves the one from "mp4".
TEST_F(PlaybackTest, TheExtensionPicksTheControlAndHidesTheOther) {
    const struct {
        const char* extension;
        bool picked;
        bool swfActive;  // afterwards
    } cases[] = {{"swf", true, true},
                 {"txt", false, true},
                 {"flv", true, false},
                 {"mp4", true, false},
                 {"", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(m_playback.ChooseForExtension(c.extension), c.picked);
        MediaCtrl* active = c.swfActive ? m_swf : m_flv;
        MediaCtrl* other = c.swfActive ? m_flv : m_swf;
        EXPECT_EQ(m_playback.Active(), active);
        // Visibility is checked only when a control was picked.
        if (c.picked) {
            EXPECT_TRUE(active->IsShown());
            EXPECT_FALSE(other->IsShown());
        }
    }
}

TEST_F(PlaybackTest, AStopForAnEarlierPlaybackStopsNothing) {
    // A stop before this playback, so that there is an earlier one to name (0 names the current).
    m_playback.Stop();
    RecordingWindow window;
    ASSERT_TRUE(m_playback.Open(wxString::FromUTF8(DemoMedia("demo.mp4")), "mp4", 1.0, window));
    ASSERT_TRUE(m_flv->Play());
    // Both are children of the frame, which deletes them along with the controls in TearDown.
    auto* text = new wxStaticText(m_frame, wxID_ANY, "");
    auto* slider = new wxSlider(m_frame, wxID_ANY, 0, 0, 100);
    StatusTargets targets;
    targets.frame = m_frame;
    targets.text = text;
    targets.seekSlider = slider;
    VideoInfo counters;
    m_playback.StartThreads(*m_frame, 320, 180, counters, "demo.mp4", targets);
    ASSERT_TRUE(m_playback.ThreadsRunning());
    // Held and released around a seek, the threads stay.
    m_playback.HoldThreads();
    m_playback.ReleaseThreads();
    EXPECT_TRUE(m_playback.ThreadsRunning());

    // Read after Open, so it names the running playback, and one less names an earlier one. A Stop
    // with that older number must return false and leave the threads, the number and the control
    // as they were.
    const long session = m_playback.Session();
    EXPECT_FALSE(m_playback.Stop(session - 1));
    EXPECT_TRUE(m_playback.ThreadsRunning());
    EXPECT_EQ(m_playback.Session(), session);
    EXPECT_NE(m_flv->GetState(), wxMEDIASTATE_STOPPED);

    // The matching number does stop it: the threads end, the movie and status objects are gone,
    // and the number rises by one. A late Stop that still carries the old number then no longer
    // matches.
    EXPECT_TRUE(m_playback.Stop(session));
    EXPECT_FALSE(m_playback.ThreadsRunning());
    EXPECT_EQ(m_playback.Movie(), nullptr);
    EXPECT_EQ(m_playback.Status(), nullptr);
    EXPECT_EQ(m_playback.Session(), session + 1);
    EXPECT_EQ(m_flv->GetState(), wxMEDIASTATE_STOPPED);
}

TEST_F(PlaybackTest, TheSyncPointIsTheBackendsPositionAndTheTick) {
    RecordingWindow window;
    ASSERT_TRUE(m_playback.Open(wxString::FromUTF8(DemoMedia("demo.mp4")), "mp4", 1.0, window));
    ASSERT_TRUE(m_flv->GetBackend()->SetPosition(wxLongLong(2000)));
    // A clock that stands at a fixed value lets the tick be compared exactly, while the position,
    // which comes from the real backend after a seek to 2000, is allowed to be up to 40 off.
    ManualTickSource clock(123456);
    m_playback.TakeSyncPoint(clock);
    EXPECT_EQ(m_playback.SyncTick(), 123456u);
    EXPECT_NEAR(double(m_playback.SyncPosition()), 2000.0, 40.0);
}

}  // namespace
