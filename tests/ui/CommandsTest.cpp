// The main window's commands other than opening: stop, the two radio panels, lock and shadow,
// seeking, volume, comment limit and picture size, dropped files, a handed-over path, closing,
// the keyboard, and a long run of commands while playing without a deadlock.
#include "CommandsTest.h"

#include <wx/dnd.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "media/StatusThread.h"

namespace {

// Shared base of the tests below. The two radio panels are reached as the parents of one of their
// radio buttons, so the window must be open, and moving a button to another parent would break
// both lookups.
class CommandsOnTheWindowTest : public CommandsTest {
  protected:
    // Opens the window and plays the demo; false (with a failure) when it cannot.
    bool OpenAndPlayDemo(const char* name = "demo.mp4") {
        OpenWindow();
        const std::string video = DemoMediaFile(name);
        // An empty name means there is no demo file, and then nothing is played and the caller's
        // ASSERT_TRUE ends the test.
        return !video.empty() && PlayFile(video);
    }
    wxWindow* CommentPanel() const { return Control<wxWindow>(ID_COMMENT_100)->GetParent(); }
    wxWindow* SizePanel() const { return Control<wxWindow>(ID_SIZE_10)->GetParent(); }
};

TEST_F(CommandsOnTheWindowTest, StopWhileNothingIsLoadedOnlyResetsTheControls) {
    OpenWindow();
    // The slider is enabled and moved by hand first, since without that the checks for 0 and
    // disabled could pass without the stop doing anything.
    Seek()->Enable();
    Seek()->SetValue(12);
    Click(ID_STOP);
    EXPECT_EQ(Seek()->GetValue(), 0);
    EXPECT_FALSE(Seek()->IsEnabled());
    EXPECT_EQ(State(), wxMEDIASTATE_STOPPED);
    EXPECT_TRUE(m_messages.Messages().empty());
    EXPECT_EQ(StatusText(), "00:00 / 00:00  再生:0 コメント:0 マイリス:0");
}

// A stop has to end the threads, empty the comments and reset the controls, yet keep the title and
// the path, so that a plain Play afterwards starts the same video again.
TEST_F(CommandsOnTheWindowTest, StopEndsPlaybackAndKeepsThePathForTheNextPlay) {
    ASSERT_TRUE(OpenAndPlayDemo());
    ASSERT_TRUE(WaitForStatusStart("00:01"));
    Click(ID_STOP);
    EXPECT_EQ(State(), wxMEDIASTATE_STOPPED);
    EXPECT_FALSE(m_frame->ThreadsRunning());
    EXPECT_TRUE(m_frame->GetEngine().Comments().Empty());
    EXPECT_EQ(Seek()->GetValue(), 0);
    EXPECT_FALSE(Seek()->IsEnabled());
    EXPECT_FALSE(m_frame->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(ShowsSkinPicture(Control<wxBitmapButton>(ID_PLAY)->GetBitmapLabel(), "play"));
    // The text is taken right after the stop and compared 300 ms later, so a late update from a
    // status thread would show up as a difference.
    const std::string shown = StatusText();
    PumpEventsFor(300);
    EXPECT_EQ(StatusText(), shown) << "no status update after the threads ended";
    EXPECT_EQ(m_frame->GetTitle(), "telvo demo");
    Play();
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    // A position below one second shows that the video began again and did not resume after the
    // second it had reached before the stop.
    EXPECT_LT(PositionMs(), 1000);
}

struct PanelCase {
    const char* name;
    std::vector<wxWindowID> clicks;
    // The expected visibility after the clicks. The volume slider is not simply shown when both
    // panels are hidden: closing one panel brings it back even while the other stays open, as
    // "both_then_comment" expects.
    bool commentPanel, sizePanel, volume;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.name;
}

class PanelToggleTest : public CommandsOnTheWindowTest,
                        public ::testing::WithParamInterface<PanelCase> {};

// Clicks the buttons of one case in order, then checks first what is visible and after that where
// it was placed.
TEST_P(PanelToggleTest, ShowsAPanelInTheVolumeSlidersPlace) {
    const PanelCase& c = GetParam();
    OpenWindow();
    for (wxWindowID id : c.clicks) Click(id);
    EXPECT_EQ(CommentPanel()->IsShown(), c.commentPanel);
    EXPECT_EQ(SizePanel()->IsShown(), c.sizePanel);
    EXPECT_EQ(Volume()->IsShown(), c.volume);
    // The row was laid out again: what is shown sits right of the seek slider, in the row.
    const wxRect seek = Seek()->GetRect();
    // The cast gives the three list elements one common type, which the braced list needs for its
    // type to be deduced.
    for (wxWindow* shown : {CommentPanel(), SizePanel(), static_cast<wxWindow*>(Volume())}) {
        if (!shown->IsShown()) continue;
        EXPECT_GE(shown->GetRect().x, seek.GetRight()) << c.name;
        EXPECT_GT(shown->GetRect().width, 0) << c.name;
    }
    // A panel shown alone gets the width its radio buttons need: none is squeezed or cut off.
    // (Both panels together need more than this 400-pixel window has.)
    if (CommentPanel()->IsShown() != SizePanel()->IsShown()) {
        // Exactly one panel is visible here, so if it is not the comment panel it must be the size
        // panel.
        wxWindow* panel = CommentPanel()->IsShown() ? CommentPanel() : SizePanel();
        for (wxWindow* radio : panel->GetChildren()) {
            if (!radio->IsShown()) continue;
            EXPECT_GE(radio->GetRect().width, radio->GetBestSize().x)
                << c.name << ": " << radio->GetLabel();
            // wxRect::GetRight is the last column inside the rectangle, so in a panel 200 pixels
            // wide a button may reach column 199 at most.
            EXPECT_LE(radio->GetRect().GetRight(), panel->GetClientSize().x - 1)
                << c.name << ": " << radio->GetLabel();
        }
    }
}

// The lambda turns each case's name into part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Clicks, PanelToggleTest,
    ::testing::Values(
        PanelCase{"none", {}, false, false, true},
        PanelCase{"comment", {ID_COMMENT}, true, false, false},
        PanelCase{"comment_twice", {ID_COMMENT, ID_COMMENT}, false, false, true},
        PanelCase{"window", {ID_WINDOW}, false, true, false},
        PanelCase{"window_twice", {ID_WINDOW, ID_WINDOW}, false, false, true},
        PanelCase{"both", {ID_COMMENT, ID_WINDOW}, true, true, false},
        PanelCase{"both_then_comment", {ID_COMMENT, ID_WINDOW, ID_COMMENT}, false, true, true}),
    [](const ::testing::TestParamInfo<PanelCase>& info) { return info.param.name; });

// Pairs a radio button with the limit it must set in the engine, where "none" is a limit of 0.
struct LimitCase {
    wxWindowID id;
    int limit;
};

TEST_F(CommandsOnTheWindowTest, CommentRadiosSetTheLimitAndCloseTheirPanel) {
    OpenWindow();
    for (const LimitCase& c : {LimitCase{ID_COMMENT_NONE, 0}, LimitCase{ID_COMMENT_200, 200},
                               LimitCase{ID_COMMENT_100, 100}}) {
        // Choosing a limit closes the panel, so it has to be opened again in each round.
        Click(ID_COMMENT);
        ASSERT_TRUE(CommentPanel()->IsShown());
        Choose(c.id);
        EXPECT_EQ(m_frame->GetEngine().Limit(), c.limit) << c.id;
        EXPECT_FALSE(CommentPanel()->IsShown()) << c.id;
        EXPECT_TRUE(Volume()->IsShown()) << c.id;
    }
}

// Shadow and lock both start switched on, so the first click on either turns it off. The pictures
// run opposite ways: a shadow that is on shows "shadow", while a lock that is on shows
// "lock_hover".
TEST_F(CommandsOnTheWindowTest, ShadowAndLockToggleAndSwapTheirPictures) {
    OpenWindow();
    auto* shadow = Control<wxBitmapButton>(ID_SHADOW);
    auto* lock = Control<wxBitmapButton>(ID_LOCK);
    struct Step {
        wxWindowID click;
        bool shadowOn;
        const char* shadowPicture;
        bool onTop;
        const char* lockPicture;
    };
    // Each step states everything expected after its click, so a button that disturbed the other
    // one's state would fail too. In the first two steps the lock is on but the window is not on
    // top, since nothing has played; turning the lock off and on again raises it without a video.
    const Step steps[] = {
        {ID_SHADOW, false, "shadow_hover", false, "lock_hover"},
        {ID_SHADOW, true, "shadow", false, "lock_hover"},
        // The lock takes effect at once, playing or not.
        {ID_LOCK, true, "shadow", false, "lock"},
        {ID_LOCK, true, "shadow", true, "lock_hover"},
    };
    for (const Step& s : steps) {
        Click(s.click);
        EXPECT_EQ(m_frame->GetEngine().Shadow(), s.shadowOn);
        EXPECT_TRUE(ShowsSkinPicture(shadow->GetBitmapLabel(), s.shadowPicture)) << s.shadowPicture;
        // The picture under the pointer stays the same in both states, and only the normal one
        // changes.
        EXPECT_TRUE(ShowsSkinPicture(shadow->GetBitmapCurrent(), "shadow_hover"));
        EXPECT_EQ(m_frame->HasFlag(wxSTAY_ON_TOP), s.onTop);
        EXPECT_TRUE(ShowsSkinPicture(lock->GetBitmapLabel(), s.lockPicture)) << s.lockPicture;
        EXPECT_TRUE(ShowsSkinPicture(lock->GetBitmapCurrent(), "lock_hover"));
    }
}

TEST_F(CommandsOnTheWindowTest, WithTheLockOffPlayingDoesNotKeepTheWindowOnTop) {
    OpenWindow();
    Click(ID_LOCK);
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    ASSERT_TRUE(PlayFile(video));
    EXPECT_FALSE(m_frame->HasFlag(wxSTAY_ON_TOP));
    Click(ID_LOCK);
    EXPECT_TRUE(m_frame->HasFlag(wxSTAY_ON_TOP));
    // Play is a toggle, so a call while the video plays pauses it. The window then leaves the top
    // although the lock is on.
    Play();  // pause drops it again
    EXPECT_FALSE(m_frame->HasFlag(wxSTAY_ON_TOP));
}

// A seek during playback keeps the threads running and moves both the synchronised position and
// the slider, but leaves the comment cursor where it was.
TEST_F(CommandsOnTheWindowTest, SeekWhilePlayingLandsOnTheSecondAndTheStatusLineJumps) {
    ASSERT_TRUE(OpenAndPlayDemo());
    ASSERT_TRUE(WaitForStatusStart("00:01"));
    CommentEngine& engine = m_frame->GetEngine();
    // The cursor is set to the third comment so that a rewind to the first would be noticed.
    const auto cursor = std::next(engine.Comments().begin(), 2);
    engine.SetCursor(cursor);
    Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, 20);
    EXPECT_TRUE(engine.Cursor() == cursor) << "a seek does not rewind the comments";
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_TRUE(m_frame->ThreadsRunning());
    EXPECT_GE(m_frame->GetSyncPosition(), 20000);
    // The slider counts seconds and the position milliseconds, so 20 becomes 20000, with less than
    // a second allowed for playback since the seek.
    EXPECT_LT(m_frame->GetSyncPosition(), 21000);
    EXPECT_TRUE(PumpEventsUntil(
        [&] {
            const std::string s = StatusText();
            // The clock may pass into the next second before the text is read, so 00:21 is
            // accepted as well.
            return s.rfind("00:20", 0) == 0 || s.rfind("00:21", 0) == 0;
        },
        1000))
        << StatusText();
    EXPECT_GE(Seek()->GetValue(), 20);
    EXPECT_GE(PositionMs(), 20000);
    EXPECT_LT(PositionMs(), 22000);
}

// Here no thread is running to update the window, so the seek itself has to write the status line
// and set the position.
TEST_F(CommandsOnTheWindowTest, SeekWhilePausedMovesOnlyThePosition) {
    ASSERT_TRUE(OpenAndPlayDemo());
    Play();
    ASSERT_EQ(State(), wxMEDIASTATE_PAUSED);
    Scroll(ID_SEEK, wxEVT_SCROLL_THUMBTRACK, 10);
    EXPECT_EQ(StatusText().rfind("00:10 / 00:30  再:", 0), 0u) << StatusText();
    // The release and the final change follow the tracking event, and neither may start a video
    // that was paused before the drag.
    Scroll(ID_SEEK, wxEVT_SCROLL_THUMBRELEASE, 10);
    Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, 10);
    EXPECT_EQ(State(), wxMEDIASTATE_PAUSED);
    EXPECT_FALSE(m_frame->ThreadsRunning());
    // Nothing advances while paused, so an exact value can be asked for here, unlike in the seek
    // during playback.
    EXPECT_EQ(m_frame->GetSyncPosition(), 10000);
    PumpEventsFor(200);
    EXPECT_EQ(PositionMs(), 10000);
}

// A drag that began during playback pauses the video and holds its threads until the release.
// Meanwhile the status line shows the thumb's second, not the video's.
TEST_F(CommandsOnTheWindowTest, DraggingTheThumbHoldsPlaybackAndTheStatusFollowsTheThumb) {
    ASSERT_TRUE(OpenAndPlayDemo());
    ASSERT_TRUE(WaitForStatusStart("00:01"));
    Scroll(ID_SEEK, wxEVT_SCROLL_THUMBTRACK, 12);
    EXPECT_EQ(State(), wxMEDIASTATE_PAUSED);
    EXPECT_TRUE(m_frame->ThreadsRunning()) << "held, not ended";
    // The count is taken while the thread is held. It must be unchanged after 400 ms of events,
    // and must grow again once the thumb is released.
    const long shown = m_frame->GetStatusThread()->UpdatesShown();
    Scroll(ID_SEEK, wxEVT_SCROLL_THUMBTRACK, 17);
    EXPECT_EQ(StatusText().rfind("00:17 / 00:30  再:", 0), 0u) << StatusText();
    PumpEventsFor(400);
    EXPECT_EQ(StatusText().rfind("00:17", 0), 0u) << "the held status thread wrote over the thumb";
    EXPECT_EQ(m_frame->GetStatusThread()->UpdatesShown(), shown);

    Scroll(ID_SEEK, wxEVT_SCROLL_THUMBRELEASE, 17);
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    // The landing event arrives after playback has already resumed, and it must not pause the
    // video again.
    Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, 17);
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_GE(m_frame->GetSyncPosition(), 17000);
    EXPECT_TRUE(
        PumpEventsUntil([&] { return m_frame->GetStatusThread()->UpdatesShown() > shown; }, 1500));
    EXPECT_TRUE(StatusText().rfind("00:17", 0) == 0 || StatusText().rfind("00:18", 0) == 0)
        << StatusText();
}

// The release normally resumes a video that the drag paused. A stop in between must cancel that,
// or letting go of the thumb would start the video again.
TEST_F(CommandsOnTheWindowTest, AStopDuringADragKeepsTheVideoStoppedOnRelease) {
    ASSERT_TRUE(OpenAndPlayDemo());
    Scroll(ID_SEEK, wxEVT_SCROLL_THUMBTRACK, 12);
    Click(ID_STOP);
    Scroll(ID_SEEK, wxEVT_SCROLL_THUMBRELEASE, 12);
    EXPECT_EQ(State(), wxMEDIASTATE_STOPPED);
    EXPECT_FALSE(m_frame->ThreadsRunning());
}

TEST_F(CommandsOnTheWindowTest, TheVolumeSliderSetsTheBackendsVolume) {
    ASSERT_TRUE(OpenAndPlayDemo());
    EXPECT_DOUBLE_EQ(Backend()->GetVolume(), 100.0) << "play applies the slider's volume";
    // The values include both ends of the range, and end on one that is neither an end nor a round
    // step.
    for (int percent : {40, 0, 100, 7}) {
        Scroll(ID_VOLUME, wxEVT_SCROLL_CHANGED, percent);
        EXPECT_DOUBLE_EQ(Backend()->GetVolume(), percent);
    }
}

TEST_F(CommandsOnTheWindowTest, PlayAppliesTheVolumeOfTheSlider) {
    OpenWindow();
    // SetValue sends no scroll event, so 35 can reach the backend only when play reads the slider.
    Volume()->SetValue(35);
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    ASSERT_TRUE(PlayFile(video));
    EXPECT_DOUBLE_EQ(Backend()->GetVolume(), 35.0);
}

// A new size opens the video afresh, so the position is lost, while the state stays playing and
// the panel closes.
TEST_F(CommandsOnTheWindowTest, ChoosingASizeReopensTheVideoFromItsBeginning) {
    ASSERT_TRUE(OpenAndPlayDemo());
    // Seeking to 10 s first makes the later check for less than one second meaningful.
    Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, 10);
    Click(ID_WINDOW);
    Choose(ID_SIZE_15);
    EXPECT_DOUBLE_EQ(m_frame->GetSizeFactor(), 1.5);
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_LT(PositionMs(), 1000);
    // The demo picture is 640 by 360, so a factor of 1.5 gives 960 by 540.
    EXPECT_EQ(m_frame->GetPicturePanel()->DrawWidth(), 960);
    EXPECT_EQ(m_frame->GetPicturePanel()->DrawHeight(), 540);
    EXPECT_FALSE(SizePanel()->IsShown());
    EXPECT_TRUE(Volume()->IsShown());
    // The media control may take its new size only after further events, so this is waited for,
    // while the panel's drawing size is checked at once.
    EXPECT_TRUE(PumpEventsUntil([&] { return Media()->GetSize() == wxSize(960, 540); }));

    Choose(ID_SIZE_10);
    EXPECT_EQ(m_frame->GetPicturePanel()->DrawWidth(), 640);
    EXPECT_TRUE(PumpEventsUntil([&] { return Media()->GetSize() == wxSize(640, 360); }));
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(CommandsOnTheWindowTest, FullScreenFillsTheScreenAndScalesTheCommentsByHeight) {
    ASSERT_TRUE(OpenAndPlayDemo());
    Choose(ID_SIZE_FULL);
    EXPECT_TRUE(m_frame->IsFullScreen());
    // The factor doubles as a mode: -2.0 stands for full screen and is not a scale to multiply by.
    EXPECT_DOUBLE_EQ(m_frame->GetSizeFactor(), -2.0);
    ASSERT_EQ(State(), wxMEDIASTATE_PLAYING);
    Panel* panel = m_frame->GetPicturePanel();
    const wxSize picture(panel->DrawWidth(), panel->DrawHeight());
    const wxSize client = m_frame->GetClientSize();
    EXPECT_EQ(picture.x, client.x);
    EXPECT_GT(picture.y, client.y / 2);
    EXPECT_EQ(picture.y + Control<wxWindow>(ID_PLAY)->GetSize().y, client.y)
        << "the picture fills what the control bar leaves";
    // Medium text is 18 at a picture height of 360 and grows with the height, with the fraction
    // cut off: a height of 1050 gives 52.5 and so 52.
    EXPECT_EQ(m_frame->GetEngine().ScaledSize(CommentSize::Medium),
              static_cast<int>(18 * (double(picture.y) / 360)));

    // Choosing a fixed size must leave full screen as well as restore the picture and the text.
    Choose(ID_SIZE_10);
    EXPECT_FALSE(m_frame->IsFullScreen());
    EXPECT_EQ(panel->DrawWidth(), 640);
    EXPECT_EQ(panel->DrawHeight(), 360);
    EXPECT_EQ(m_frame->GetEngine().ScaledSize(CommentSize::Medium), 18);
    EXPECT_TRUE(PumpEventsUntil([&] { return Media()->GetSize() == wxSize(640, 360); }));
}

// With a video height of 0 there is no ratio of picture to video height, so the medium size has to
// stay at its unscaled 18.
TEST_F(CommandsOnTheWindowTest, FullScreenWithAVideoOfNoHeightKeepsTheCommentsSize) {
    OpenWindow();
    TempFolder videos;
    // Not a movie: the Flash control takes it as an empty stage of 0 x 0.
    const std::string path = videos.File("empty.swf");
    WriteTextFile(path, "no movie in here");
    // Only the path is stored here; choosing the size is what opens it.
    m_frame->SetVideoPath(wxString::FromUTF8(path));
    Choose(ID_SIZE_FULL);
    EXPECT_TRUE(m_frame->IsFullScreen());
    EXPECT_EQ(m_frame->GetEngine().ScaledSize(CommentSize::Medium), 18);
    EXPECT_GT(m_frame->GetPicturePanel()->DrawHeight(), 0);
    EXPECT_TRUE(m_messages.Messages().empty());
}

// The chosen factor is kept although there is nothing to open, and the user gets exactly one
// message.
TEST_F(CommandsOnTheWindowTest, ASizeBeforeAnyVideoTellsThereIsNoFile) {
    OpenWindow();
    Choose(ID_SIZE_20);
    EXPECT_DOUBLE_EQ(m_frame->GetSizeFactor(), 2.0);
    ASSERT_EQ(m_messages.Messages().size(), 1u);
    EXPECT_EQ(m_messages.Messages()[0], "指定されたファイルは存在しません\n");
}

TEST_F(CommandsOnTheWindowTest, DroppedFilesOpenTheFirstOnly) {
    ASSERT_TRUE(OpenAndPlayDemo());
    const std::string first = DemoMediaFile("demo-flv1.flv");
    ASSERT_FALSE(first.empty());
    // The event owns its array of names.
    auto* files = new wxString[3]{wxString::FromUTF8(first), "/nonexistent/second.mp4",
                                  "/nonexistent/third.mp4"};
    // The second and third names do not exist, so trying to open them could not go unnoticed by
    // the checks on the path and the playing state.
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 3, files);
    m_frame->HandleWindowEvent(drop);
    EXPECT_EQ(m_frame->GetVideoPath(), wxString::FromUTF8(first));
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_LT(PositionMs(), 1000);
    EXPECT_TRUE(m_messages.Messages().empty());
    EXPECT_TRUE(WaitForStatusStart("00:00")) << StatusText();
    EXPECT_TRUE(PumpEventsUntil([&] { return m_frame->GetTitle() == "telvo demo-flv1"; }));

    // A drop without files must leave the current video and its playback untouched.
    wxDropFilesEvent none(wxEVT_DROP_FILES, 0, nullptr);
    m_frame->HandleWindowEvent(none);
    EXPECT_EQ(m_frame->GetVideoPath(), wxString::FromUTF8(first));
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
}

TEST_F(CommandsOnTheWindowTest, AHandedOverPathReplacesThePlayingVideo) {
    ASSERT_TRUE(OpenAndPlayDemo());
    // Moves well away from the start, so that a position below one second can only come from the
    // newly opened video.
    Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, 15);
    const std::string other = DemoMediaFile("demo.flv");
    ASSERT_FALSE(other.empty());
    m_frame->OpenHandedOverPath(wxString::FromUTF8(other));
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_LT(PositionMs(), 1000) << "from its beginning";
    EXPECT_FALSE(m_frame->GetEngine().Comments().Empty());

    // An empty path is not ignored like an empty drop: the playing video stops and the message
    // about a missing file appears.
    m_frame->OpenHandedOverPath(wxString());
    EXPECT_EQ(State(), wxMEDIASTATE_STOPPED);
    ASSERT_EQ(m_messages.Messages().size(), 1u);
    EXPECT_EQ(m_messages.Messages()[0], "指定されたファイルは存在しません\n");
}

TEST_F(CommandsOnTheWindowTest, ClosingSavesTheSettingsAndStopsPlayback) {
    ASSERT_TRUE(OpenAndPlayDemo());
    Scroll(ID_VOLUME, wxEVT_SCROLL_CHANGED, 35);
    Click(ID_SHADOW);
    bool destroyed = false;
    MainFrame* frame = m_frame;
    // Destroy events of child windows travel up to the frame, so the handler compares the event's
    // object and counts only the frame itself. Skip lets other handlers see the event too. The
    // flag is captured by reference, so the frame has to be gone before this test returns.
    frame->Bind(wxEVT_DESTROY, [&destroyed, frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame) destroyed = true;
        event.Skip();
    });
    m_frame->Close();
    // The frame is on its way to being destroyed, so the fixture must no longer hold a pointer to
    // it.
    m_frame = nullptr;
    // Closing a top-level window defers its deletion to the event loop, so events have to run
    // before the flag and the saved file are checked.
    PumpEventsFor(100);
    EXPECT_TRUE(destroyed);
    const std::string saved = ReadTextFile(m_program.File("telvo.ini"));
    // The volume is saved as a thousand times the percentage, so 35 becomes 35000.
    EXPECT_NE(saved.find("Volume=35000"), std::string::npos) << saved;
    // The shadow starts on, so the single click above turned it off, which is saved as 0.
    EXPECT_NE(saved.find("CommentShadowSize=0"), std::string::npos) << saved;
}

// A key pressed on the real keyboard (XTEST) while the pointer is over the window and a child
// control has the focus.
class KeyboardTest : public CommandsOnTheWindowTest {
  protected:
    // Letters are given in upper case, as key events report them, and typed without Shift.
    void Press(int key) {
        wxUIActionSimulator keyboard;
        // Maps 'M' to 'm' and passes special keys such as WXK_LEFT through unchanged.
        keyboard.Char(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
        // Simulated keys arrive through the window system and not by a direct call, so events must
        // run before a test looks at the result.
        PumpEventsFor(150);
    }
    void FocusAChild() {
        const wxRect rect = m_frame->GetScreenRect();
        wxUIActionSimulator pointer;
        pointer.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 3);
        m_frame->Raise();
        // A focused slider has its own use for the arrow keys, so the window has to take them
        // before the slider does for the seek keys to work.
        Volume()->SetFocus();
        PumpEventsFor(100);
    }
};

// One long session in which each block starts from the state the one before left, so the order of
// the key presses matters.
TEST_F(KeyboardTest, KeysRunTheSameCommandsWhateverHasTheFocus) {
    ASSERT_TRUE(OpenAndPlayDemo());
    FocusAChild();
    ASSERT_TRUE(WaitForPosition(500));

    // Seek: right 5 s from second 0, left clamped at the beginning, right clamped at the end.
    Press(WXK_RIGHT);
    // Dividing by 1000 compares whole seconds, so the little playback that happens during Press
    // does not matter.
    EXPECT_EQ(m_frame->GetSyncPosition() / 1000, 5);
    EXPECT_EQ(Seek()->GetValue(), 5);
    // Five seconds back from 3 would be -2, which has to become 0.
    Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, 3);
    Press(WXK_LEFT);
    EXPECT_EQ(m_frame->GetSyncPosition() / 1000, 0) << "clamped to the beginning";
    EXPECT_EQ(Seek()->GetValue(), 0);
    Press(WXK_SPACE);
    ASSERT_EQ(State(), wxMEDIASTATE_PAUSED);
    // Five seconds on from 27 would be 32, beyond the 30-second demo. The video is paused first,
    // so playback cannot add to the position.
    Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, 27);
    Press(WXK_RIGHT);
    EXPECT_EQ(PositionMs() / 1000, 30) << "clamped to the duration";
    EXPECT_EQ(StatusText().rfind("00:30 / 00:30", 0), 0u) << "shown while paused";
    Press(WXK_LEFT);
    EXPECT_EQ(PositionMs() / 1000, 25);
    Press(WXK_SPACE);
    ASSERT_EQ(State(), wxMEDIASTATE_PLAYING);

    // Volume: the slider moves with the backend, within 0..100.
    Scroll(ID_VOLUME, wxEVT_SCROLL_CHANGED, 50);
    struct VolumeStep {
        int key;
        int percent;
    };
    // The steps build on each other from 50: up adds 5, down takes it off, the first M mutes to 0
    // and the second brings back the 50 from before.
    for (const VolumeStep& s : {VolumeStep{WXK_UP, 55}, VolumeStep{WXK_DOWN, 50},
                                VolumeStep{'M', 0}, VolumeStep{'M', 50}}) {
        Press(s.key);
        EXPECT_EQ(Volume()->GetValue(), s.percent) << s.key;
        EXPECT_DOUBLE_EQ(Backend()->GetVolume(), s.percent) << s.key;
    }
    // 98 plus 5 would be 103, so the slider has to stop at 100.
    Scroll(ID_VOLUME, wxEVT_SCROLL_CHANGED, 98);
    Press(WXK_UP);
    EXPECT_EQ(Volume()->GetValue(), 100);

    // Shadow.
    const bool shadow = m_frame->GetEngine().Shadow();
    Press('S');
    EXPECT_EQ(m_frame->GetEngine().Shadow(), !shadow);

    // Space pauses and plays.
    Press(WXK_SPACE);
    EXPECT_EQ(State(), wxMEDIASTATE_PAUSED);
    Press(WXK_SPACE);
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);

    // F: full screen and back to the factor before; Esc leaves it too.
    Press('F');
    EXPECT_TRUE(m_frame->IsFullScreen());
    // The radio button has to follow the keyboard, or the size panel would show a size that is not
    // in use.
    EXPECT_TRUE(Control<wxRadioButton>(ID_SIZE_FULL)->GetValue());
    Press('F');
    EXPECT_FALSE(m_frame->IsFullScreen());
    EXPECT_DOUBLE_EQ(m_frame->GetSizeFactor(), 1.0);
    EXPECT_TRUE(Control<wxRadioButton>(ID_SIZE_10)->GetValue());
    Press('F');
    ASSERT_TRUE(m_frame->IsFullScreen());
    Press(WXK_ESCAPE);
    EXPECT_FALSE(m_frame->IsFullScreen());
    EXPECT_DOUBLE_EQ(m_frame->GetSizeFactor(), 1.0);
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(KeyboardTest, FullScreenFromTheRadioReturnsToTheFactorBefore) {
    // The settings are written before the window opens so that it starts at 150 percent. Returning
    // to 1.5 then proves that the earlier factor was remembered and not replaced by 1.0.
    WriteSettings("[Player]\nWinSizePer=150\n");
    ASSERT_TRUE(OpenAndPlayDemo());
    FocusAChild();
    Choose(ID_SIZE_FULL);
    ASSERT_TRUE(m_frame->IsFullScreen());
    Press(WXK_ESCAPE);
    EXPECT_FALSE(m_frame->IsFullScreen());
    EXPECT_DOUBLE_EQ(m_frame->GetSizeFactor(), 1.5);
    // 640 times 1.5 is 960, so the picture itself is back at its size and not only the stored
    // factor.
    EXPECT_EQ(m_frame->GetPicturePanel()->DrawWidth(), 960);
}

TEST_F(KeyboardTest, OtherKeysAndModifiedKeysAreLeftAlone) {
    ASSERT_TRUE(OpenAndPlayDemo());
    FocusAChild();
    const bool shadow = m_frame->GetEngine().Shadow();
    Press('X');
    wxUIActionSimulator keyboard;
    // Ctrl+S shares its letter with the shadow key, so a handler that ignored modifiers would
    // toggle the shadow here.
    keyboard.Char('s', wxMOD_CONTROL);
    PumpEventsFor(150);
    EXPECT_EQ(m_frame->GetEngine().Shadow(), shadow);
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    Press(WXK_ESCAPE);  // not in full screen: nothing to leave
    EXPECT_FALSE(m_frame->IsFullScreen());
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
}

// Stop, pause and seek, a hundred times in a row while the threads run and post their updates:
// a wait of the GUI thread for a thread waiting on the GUI thread would hang here (and the
// watchdog would end the run).
TEST_F(CommandsOnTheWindowTest, AHundredStopsPausesAndSeeksInARowNeverDeadlock) {
    Watchdog watchdog(150, "100 commands while playing");
    ASSERT_TRUE(OpenAndPlayDemo());
    // The remainder of i by 4 picks the command, so each kind runs 25 times. The pause for events
    // at the end of a round varies from 5 to 44 ms, which lets the next command meet the threads
    // at different points of their work.
    for (int i = 0; i < 100; ++i) {
        switch (i % 4) {
            case 0:  // stop and open again
                Click(ID_STOP);
                Play();
                break;
            case 1:  // pause and resume
                Play();
                // Two calls of the toggle, so the round ends playing as the check after the switch
                // demands.
                Play();
                break;
            case 2:  // seek while playing
                // The remainder keeps the target at 24 s or less, short of the end of the
                // 30-second demo: round 2 seeks to 14, round 6 to 17.
                Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, (i * 7) % 25);
                break;
            case 3:  // a drag: hold, move, release, land
                // The three events of a drag carry the same second and keep the order a real drag
                // has, with the hold before the release and the landing last.
                Scroll(ID_SEEK, wxEVT_SCROLL_THUMBTRACK, (i * 5) % 25);
                Scroll(ID_SEEK, wxEVT_SCROLL_THUMBRELEASE, (i * 5) % 25);
                Scroll(ID_SEEK, wxEVT_SCROLL_CHANGED, (i * 5) % 25);
                break;
        }
        // Every branch has to leave the video playing with its threads alive, because the next
        // round starts from that state. ASSERT ends the test at the first round that does not.
        ASSERT_EQ(State(), wxMEDIASTATE_PLAYING) << "round " << i;
        ASSERT_TRUE(m_frame->ThreadsRunning()) << "round " << i;
        // Let the threads get their requests and updates in between, at varying moments.
        PumpEventsFor(5 + (i * 13) % 40);
    }
    // Still alive: the status line goes on and frames are painted.
    const long shown = m_frame->GetStatusThread()->UpdatesShown();
    const long drawn = m_frame->GetPicturePanel()->FramesDrawn();
    EXPECT_TRUE(
        PumpEventsUntil([&] { return m_frame->GetStatusThread()->UpdatesShown() > shown; }, 2500));
    // Frames are compared only after the wait for the status line, which has given the picture
    // time to be painted.
    EXPECT_GT(m_frame->GetPicturePanel()->FramesDrawn(), drawn);
    EXPECT_TRUE(m_messages.Messages().empty());
}

}  // namespace
