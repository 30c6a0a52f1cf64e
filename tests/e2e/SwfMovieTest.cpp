// Flash movies in the real telvo binary on a private Xvfb, handled as a person would: the movie
// waits behind a button on its only main frame, the mouse (through XTEST) clicks the button, and
// the clip it starts moves on screen with the comments running over the picture; an ffmpeg-made
// movie with video and sound plays its sound into a counting sink in step with the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "E2eDisplay.h"
#include "E2eProcess.h"
#include "PlayerSandbox.h"
#include "PlayerWindowTest.h"
#include "SwfFixtures.h"
#include "XScreen.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kStartLimit = 30s;
constexpr int kFactor = 2;  // WinSizePer=200: the mouse is mapped back through the scaling

// Window pixel of a stage pixel of the picture.
constexpr int OnScreen(int stagePixel) {
    return stagePixel * kFactor + kFactor / 2;
}

class SwfMovieTest : public PlayerWindowTest {
  protected:
    // Waits (bounded) until the player's one main window shows with this title.
    bool WaitForWindow(const std::string& title) { return WaitForTitle(title, kStartLimit); }

    // The screen's pixel at stage pixel (x, y) of the movie, 0xRRGGBB.
    std::uint32_t StageAt(unsigned long window, int x, int y) {
        std::uint32_t rgb = 0xFFFFFFFF;
        return m_screen->PixelAt(window, OnScreen(x), OnScreen(y), rgb) ? rgb : 0xFFFFFFFF;
    }

    // Writes the movie and a comment file beside it (a short comment every 3 s for two minutes:
    // one or two at a time, in the top rows, clear of stage y 60 and below), starts the player
    // at kFactor on it and waits for its window.
    std::optional<ShownWindow> StartMovie(E2eProcess& player, const std::string& name,
                                          const Bytes& bytes) {
        const std::string movie = m_sandbox->FilesFolder() + "/" + name + ".swf";
        std::ofstream(movie, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::ofstream comments(m_sandbox->FilesFolder() + "/" + name + ".xml");
        comments << "<packet>";
        for (int vpos = 0; vpos < 12000; vpos += 300)
            comments << "<chat vpos=\"" << vpos << "\">WW</chat>";
        comments << "</packet>";
        comments.close();
        std::ofstream(m_sandbox->SettingsFile())
            << "[Player]\nWinSizePer=" << kFactor * 100 << "\n";
        if (!player.Start(m_sandbox->Player({movie}))) {
            ADD_FAILURE() << player.Problem();
            return std::nullopt;
        }
        if (!WaitForWindow("telvo " + name)) {
            ADD_FAILURE() << "no window: " << player.ErrorOutput();
            return std::nullopt;
        }
        return MainWindow();
    }
};

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

TEST_F(SwfMovieTest, AClickOnThePlayButtonStartsTheAnimationUnderTheComments) {
    E2eProcess player;
    const auto shown = StartMovie(player, "button", ButtonStartsClipMovie());
    ASSERT_TRUE(shown);
    const ShownWindow window = *shown;

    // The movie waits: the button is up, the clip rests on its first place, comments run over it.
    ASSERT_TRUE(WaitUntil(
        [&] { return StageAt(window.id, 40, 66) == kRed && StageAt(window.id, 100, 66) == kBlue; },
        10s))
        << "the movie's first frame is not on screen";
    const PixelRect picture{0, 0, 160 * kFactor, 120 * kFactor};
    EXPECT_TRUE(WaitUntil(
        [&] { return CountPixels(m_screen->Grab(window.id), picture, IsPureWhite) > 50; }, 10s))
        << "no comment over the movie";
    ASSERT_TRUE(player.IsRunning()) << "a one-frame movie must not end at once";
    EXPECT_EQ(StageAt(window.id, 100, 66), kBlue) << "the clip moved before the click";

    m_screen->Click(window.id, OnScreen(40), OnScreen(66));
    // The clip now swings between 110 and 130 and never comes back to its first place.
    EXPECT_TRUE(WaitUntil([&] { return StageAt(window.id, 140, 66) == kBlue; }, 10s))
        << "the click did not start the clip";
    EXPECT_TRUE(WaitUntil([&] { return StageAt(window.id, 100, 66) != kBlue; }, 10s));
    EXPECT_TRUE(player.IsRunning()) << player.ErrorOutput();
}

// Seconds of 44.1 kHz stereo 16-bit sound in the file the sink writes.
double HeardSeconds(const std::string& path) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    return error ? 0 : double(bytes) / (44100 * 4);
}

TEST_F(SwfMovieTest, AMovieWithSoundPlaysItInStepWithThePicture) {
    // 160x120 at 15 frames a second: a white bar at x = 2 * frame on a dark ground, with a sine.
    const std::string movie = m_sandbox->FilesFolder() + "/sound.swf";
    const std::string make =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
        "\"nullsrc=size=160x120:rate=15,geq=lum='if(between(X,2*N,2*N+3),255,16)':cb=128:"
        "cr=128\" -f lavfi -i sine=frequency=440:sample_rate=22050 -t 6 -c:v flv1 -q:v 2 "
        "-c:a libmp3lame -ar 22050 -f swf '" +
        movie + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg could not make the movie";
    std::ofstream comments(m_sandbox->FilesFolder() + "/sound.xml");
    comments << "<packet>";
    for (int vpos = 0; vpos < 600; vpos += 150)
        comments << "<chat vpos=\"" << vpos << "\">WW</chat>";
    comments << "</packet>";
    comments.close();
    std::ofstream(m_sandbox->SettingsFile()) << "[Player]\nWinSizePer=" << kFactor * 100 << "\n";

    // The sound is written to a file at the pace a device would play it; appended, as the player
    // may stop and start the movie's sound pipeline while it sets its window up.
    const std::string heard = m_sandbox->FilesFolder() + "/heard.raw";
    ProgramCommand command = m_sandbox->Player({movie});
    command.environment["TELVO_AUDIO_SINK"] =
        "audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! "
        "filesink sync=true append=true location=" +
        heard;
    E2eProcess player;
    ASSERT_TRUE(player.Start(command)) << player.Problem();
    ASSERT_TRUE(WaitForWindow("telvo sound")) << player.ErrorOutput();
    const ShownWindow window = *MainWindow();
    ASSERT_TRUE(WaitUntil([&] { return HeardSeconds(heard) >= 1.5; }, 15s))
        << "no sound reached the sink" << player.ErrorOutput();

    // The frame on screen from the bar's place in a row the comments keep clear of, against
    // the sound heard around the screenshot.
    std::vector<double> gaps;
    int skipped = 0;
    for (int i = 0; i < 12 && HeardSeconds(heard) < 5.3; ++i) {
        const double before = HeardSeconds(heard);
        const RgbPicture shot = m_screen->Grab(window.id);
        const double after = HeardSeconds(heard);
        // The bar is the one bright run of its width in two rows low in the picture; a comment
        // passing there makes other runs, and the look is skipped.
        std::vector<double> centres;
        for (int row : {100, 112}) {
            std::vector<double> runs;
            int start = -1;
            for (int x = 0; x <= 160 * kFactor && x <= shot.width; ++x) {
                const bool bright = x < 160 * kFactor && x < shot.width &&
                                    ((shot.At(x, OnScreen(row)) >> 8) & 0xFF) >= 128;
                if (bright && start < 0) start = x;
                if (!bright && start >= 0) {
                    if (x - start >= 2 * kFactor) runs.push_back((start + x - 1) / 2.0);
                    start = -1;
                }
            }
            if (runs.size() == 1) centres.push_back(runs[0]);
        }
        if (centres.size() != 2 || std::abs(centres[0] - centres[1]) > 2 || after - before > 0.2) {
            ++skipped;  // no clear bar, or a slow grab
            continue;
        }
        const double frame = (centres[0] / kFactor - 1.5) / 2;
        gaps.push_back(frame / 15 - (before + after) / 2);
        WaitUntil([&] { return HeardSeconds(heard) >= after + 0.2; }, 5s);
    }
    ASSERT_GE(gaps.size(), 3u) << "the bar was not clear on screen in " << skipped
                               << " looks; sound heard at the end: " << HeardSeconds(heard) << " s";
    std::sort(gaps.begin(), gaps.end());
    const double median = gaps[gaps.size() / 2];
    std::printf(
        "picture minus sound: median %+.0f ms, from %+.0f to %+.0f ms over %zu looks (%d "
        "unclear)\n",
        median * 1000, gaps.front() * 1000, gaps.back() * 1000, gaps.size(), skipped);
    // The screen shows a frame for its 67 ms, so in step the gap is 0 to -67 ms; the engine
    // tests hold the frame to the sound tighter. Here a busy machine may come late to painting.
    EXPECT_LT(std::abs(median), 0.3)
        << "the picture does not follow the sound" << player.ErrorOutput();

    // The sound plays out whole, to the movie's end.
    EXPECT_TRUE(WaitUntil([&] { return !player.IsRunning() || HeardSeconds(heard) >= 5.7; }, 15s))
        << HeardSeconds(heard) << " s heard";
}

// A movie as authoring tools make them with a preloader: its first scene loops until the movie
// is loaded, then jumps to the next scene by name, which loops on by a label: the square keeps
// going round its three places long after the main timeline's last frame would have ended it.
TEST_F(SwfMovieTest, APreloaderHandsOverToTheSceneThatLoopsByItsLabel) {
    E2eProcess player;
    const auto shown = StartMovie(player, "preloader", PreloaderScenesMovie());
    ASSERT_TRUE(shown);
    const ShownWindow window = *shown;
    // Each place in turn, then the first again: only the jump back to the label shows it again
    // after the last, since the main timeline would otherwise rest there.
    for (int x : {30, 70, 110, 30, 110})
        ASSERT_TRUE(WaitUntil([&] { return StageAt(window.id, x, 70) == kRed; }, 10s))
            << "the square never came to x " << x << "; " << player.ErrorOutput();
    EXPECT_NE(StageAt(window.id, 80, 25), 0xFFFF00u) << "the preloader's bar stayed";
    const PixelRect picture{0, 0, 160 * kFactor, 120 * kFactor};
    EXPECT_TRUE(WaitUntil(
        [&] { return CountPixels(m_screen->Grab(window.id), picture, IsPureWhite) > 50; }, 10s))
        << "no comment over the movie";
    EXPECT_TRUE(player.IsRunning()) << player.ErrorOutput();
}

}  // namespace
