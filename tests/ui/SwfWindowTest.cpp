// Flash movies in the real window: movies that live on past their main timeline keep playing,
// plain ones still end at their last frame.
#include <cairo.h>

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
};

constexpr std::uint32_t kGreen = 0x00FF00;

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

}  // namespace
