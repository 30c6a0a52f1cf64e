// Flash movies in the real window: movies that live on past their main timeline keep playing,
// plain ones still end at their last frame; the mouse over the picture reaches a playing movie's
// buttons through the picture's scaling; keys reach the movie, pressed and let go.
#include <cairo.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <set>
#include <string>

#include "CommandsTest.h"
#include "SwfFixtures.h"
#include "media/StatusThread.h"

namespace {

class SwfWindowTest : public CommandsTest {
  protected:
    // Opens and plays a movie written into the test's folder.
    void PlayMovie(const Bytes& movie, const std::string& name) {
        const std::string path = m_program.File(name);
        WriteTextFile(path, std::string(movie.begin(), movie.end()));
        m_frame->SetVideoPath(wxString::FromUTF8(path));
        Play();
    }

    // The last composed picture's pixel at stage pixel (x, y) of a stageWidth-wide movie,
    // 0xRRGGBB; 0 when nothing was composed.
    std::uint32_t PictureAt(int x, int y, int stageWidth) const {
        cairo_surface_t* picture = m_frame->GetPicturePanel()->Composer().Picture();
        if (!picture) return 0;
        cairo_surface_flush(picture);
        const double scale = double(cairo_image_surface_get_width(picture)) / stageWidth;
        const int px = static_cast<int>((x + 0.5) * scale);
        const int py = static_cast<int>((y + 0.5) * scale);
        if (px >= cairo_image_surface_get_width(picture) ||
            py >= cairo_image_surface_get_height(picture))
            return 0;
        const unsigned char* row =
            cairo_image_surface_get_data(picture) +
            static_cast<std::ptrdiff_t>(py) * cairo_image_surface_get_stride(picture);
        return reinterpret_cast<const std::uint32_t*>(row)[px] & 0xFFFFFF;
    }

    // A mouse event on the picture panel at window pixel (x, y), as the toolkit reports it.
    void Mouse(wxEventType type, int x, int y, bool leftHeld = false) {
        Panel* panel = m_frame->GetPicturePanel();
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = leftHeld;
        event.SetEventObject(panel);
        panel->HandleWindowEvent(event);
    }

    // A key pressed in the window, as the toolkit reports it to the frame first.
    void Key(int keyCode) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = keyCode;
        event.m_uniChar = keyCode;
        event.SetEventObject(m_frame);
        m_frame->HandleWindowEvent(event);
    }

    // Until the picture composed after now shows colour at stage pixel (x, y).
    bool WaitForColour(int x, int y, std::uint32_t colour, int stageWidth) {
        return PumpEventsUntil([&] { return PictureAt(x, y, stageWidth) == colour; }, 5000);
    }
};

constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kDarkRed = 0x800000;
constexpr std::uint32_t kBlue = 0x0000FF;

// The clip on a one-frame main timeline moves its square 20 px a tick (left edge 20, 40, 60);
// the whole movie lasts less than a second, which used to stop it at the first status reading.
TEST_F(SwfWindowTest, AClipOnAOneFrameMainTimelineKeepsPlaying) {
    OpenWindow();
    PlayMovie(OneFrameClipMovie(), "oneframe.swf");
    ASSERT_EQ(State(), wxMEDIASTATE_PLAYING);
    std::set<int> seen;
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            for (int left : {20, 40, 60})
                if (PictureAt(left + 10, 60, 160) == kGreen) seen.insert(left);
            return seen.size() == 3 || State() != wxMEDIASTATE_PLAYING;
        },
        10000));
    EXPECT_EQ(seen.size(), 3u) << "the square did not move through all its places";
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    ASSERT_NE(m_frame->GetStatusThread(), nullptr);
    EXPECT_FALSE(m_frame->GetStatusThread()->QueuedStop());
    EXPECT_TRUE(m_frame->ThreadsRunning());

    // Paused and played again it goes on from where it was, not from a fresh load.
    Play();
    EXPECT_EQ(State(), wxMEDIASTATE_PAUSED);
    Play();
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_TRUE(m_frame->ThreadsRunning());
}

// Three plain frames at 10 fps: nothing lives on, so playback ends and the window stops.
TEST_F(SwfWindowTest, APlainMovieStillStopsAtItsEnd) {
    OpenWindow();
    SwfTestMovie movie(160, 120, 10);
    movie.Background(SwfRgba{0, 0, 255, 255}).ShowFrame().ShowFrame().ShowFrame();
    PlayMovie(movie.Build(), "plain.swf");
    ASSERT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_TRUE(PumpEventsUntil(
        [&] { return State() == wxMEDIASTATE_STOPPED && !m_frame->ThreadsRunning(); }, 10000));
    EXPECT_EQ(Seek()->GetValue(), 0);
}

// The movie waits behind a button; the picture is twice the stage, so the mouse is mapped
// back through the scaling. A hand shows over the button, a press shows its down state and the
// release starts the clip.
TEST_F(SwfWindowTest, AClickOnAMovieButtonStartsItsClip) {
    WriteSettings("[Player]\nWinSizePer=200\n");
    OpenWindow();
    PlayMovie(ButtonStartsClipMovie(), "button.swf");
    ASSERT_EQ(State(), wxMEDIASTATE_PLAYING);
    ASSERT_EQ(m_frame->GetPicturePanel()->DrawWidth(), 320);
    ASSERT_TRUE(WaitForColour(40, 60, kRed, 160)) << "the button is not drawn";
    ASSERT_TRUE(WaitForColour(100, 60, kBlue, 160)) << "the clip does not rest on its square";
    Panel* panel = m_frame->GetPicturePanel();

    Mouse(wxEVT_MOTION, 10, 10);
    EXPECT_FALSE(panel->ShowsHandCursor()) << "beside the button";
    Mouse(wxEVT_MOTION, 80, 120);
    EXPECT_TRUE(panel->ShowsHandCursor()) << "over the button (stage 40, 60)";
    Mouse(wxEVT_LEFT_DOWN, 80, 120, true);
    EXPECT_TRUE(WaitForColour(40, 60, kDarkRed, 160)) << "pressed";
    EXPECT_EQ(PictureAt(100, 60, 160), kBlue) << "a press alone does not start the clip";
    Mouse(wxEVT_LEFT_UP, 80, 120);
    EXPECT_TRUE(WaitForColour(40, 60, kRed, 160)) << "released";
    EXPECT_TRUE(WaitForColour(140, 60, kBlue, 160)) << "the clip did not start";
    EXPECT_NE(PictureAt(100, 60, 160), kBlue);

    Mouse(wxEVT_LEAVE_WINDOW, 400, 120);
    EXPECT_FALSE(panel->ShowsHandCursor());
    Mouse(wxEVT_MOTION, 80, 120);
    EXPECT_TRUE(panel->ShowsHandCursor());
    // Paused, the picture stands still and the mouse is not the movie's.
    Play();
    ASSERT_EQ(State(), wxMEDIASTATE_PAUSED);
    Mouse(wxEVT_MOTION, 82, 122);
    EXPECT_FALSE(panel->ShowsHandCursor());
}

// Pressed on the button, dragged off the picture and released there: no click.
TEST_F(SwfWindowTest, APressDraggedOffTheButtonIsNoClick) {
    OpenWindow();
    PlayMovie(ButtonStartsClipMovie(), "button.swf");
    ASSERT_TRUE(WaitForColour(100, 60, kBlue, 160));
    Mouse(wxEVT_MOTION, 40, 60);
    Mouse(wxEVT_LEFT_DOWN, 40, 60, true);
    Mouse(wxEVT_MOTION, 150, 110, true);
    Mouse(wxEVT_LEAVE_WINDOW, 500, 110, true);
    Mouse(wxEVT_LEFT_UP, 500, 110);
    EXPECT_TRUE(WaitForColour(40, 60, kRed, 160));
    // Long enough for the clip to have moved had it been started: two of its frames.
    const long drawn = m_frame->GetPicturePanel()->FramesDrawn();
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return m_frame->GetPicturePanel()->FramesDrawn() > drawn + 20; }, 5000));
    EXPECT_EQ(PictureAt(100, 60, 160), kBlue);
}

// The movie's button asks for Enter: the key goes to the movie and starts the clip. Space, which
// the movie does not ask for, stays the player's pause key.
TEST_F(SwfWindowTest, AKeyTheMovieAsksForGoesToTheMovie) {
    OpenWindow();
    PlayMovie(ButtonStartsClipMovie(), "button.swf");
    ASSERT_TRUE(WaitForColour(100, 66, kBlue, 160));
    Key(WXK_SPACE);
    EXPECT_EQ(State(), wxMEDIASTATE_PAUSED);
    Key(WXK_SPACE);
    ASSERT_EQ(State(), wxMEDIASTATE_PLAYING);
    EXPECT_EQ(PictureAt(140, 66, 160), 0x404040u) << "the clip has not moved yet";
    Key(WXK_RETURN);
    EXPECT_TRUE(WaitForColour(140, 66, kBlue, 160)) << "Enter did not start the clip";
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);
}

// The right arrow held on the real keyboard (XTEST) moves the clip, which asks
// Key.isDown(Key.RIGHT), and only while it is down; the movie names that key, so the player
// does not seek with it (that would start the one-frame movie over, the square back at 20).
// A key held when the window stops being the active one goes up. Space, which the movie does
// not name, still pauses.
TEST_F(SwfWindowTest, AHeldKeyMovesAClipOnlyWhileItIsDown) {
    OpenWindow();
    PlayMovie(KeyMovesClipMovie(), "keys.swf");
    ASSERT_EQ(State(), wxMEDIASTATE_PLAYING);
    auto squareLeft = [&] {
        for (int x = 0; x < 160; ++x)
            if (PictureAt(x, 60, 160) == kGreen) return x;
        return -1;
    };
    ASSERT_TRUE(PumpEventsUntil([&] { return squareLeft() == 20; }, 5000));
    // The keyboard goes to the window: the pointer over it, one of its controls focused.
    const wxRect rect = m_frame->GetScreenRect();
    wxUIActionSimulator input;
    input.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 3);
    m_frame->Raise();
    Volume()->SetFocus();
    PumpEventsFor(300);
    EXPECT_EQ(squareLeft(), 20) << "nothing held yet";

    input.KeyDown(WXK_RIGHT);
    EXPECT_TRUE(PumpEventsUntil([&] { return squareLeft() >= 40; }, 5000))
        << "held, the square did not move";
    input.KeyUp(WXK_RIGHT);
    PumpEventsFor(200);
    const int released = squareLeft();
    EXPECT_GE(released, 40) << "the player took the key and started the movie over";
    PumpEventsFor(500);  // six ticks
    EXPECT_EQ(squareLeft(), released) << "let go, the square went on";
    EXPECT_EQ(State(), wxMEDIASTATE_PLAYING);

    // Held again (a press the frame sees, without the keyboard's repeat), then the window is no
    // longer the active one.
    Key(WXK_RIGHT);
    ASSERT_TRUE(PumpEventsUntil([&] { return squareLeft() > released; }, 5000));
    wxActivateEvent away(wxEVT_ACTIVATE, false, m_frame->GetId());
    away.SetEventObject(m_frame);
    m_frame->HandleWindowEvent(away);
    PumpEventsFor(100);
    const int awayAt = squareLeft();
    PumpEventsFor(500);
    EXPECT_EQ(squareLeft(), awayAt) << "the key stayed down after the window lost the keyboard";

    input.Char(' ');
    EXPECT_TRUE(PumpEventsUntil([&] { return State() == wxMEDIASTATE_PAUSED; }, 2000))
        << "Space is still the player's";
}

}  // namespace
