// A Flash movie in the real telvo binary on a private Xvfb, handled as a person would: the movie
// waits behind a button on its only main frame, the mouse (through XTEST) clicks the button, and
// the clip it starts moves on screen with the comments running over the picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "E2eDisplay.h"
#include "E2eProcess.h"
#include "PlayerSandbox.h"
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

class SwfMovieTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(E2eDisplay().empty()) << "cannot start Xvfb for the player";
        m_sandbox = std::make_unique<PlayerSandbox>(E2eDisplay());
        ASSERT_EQ(m_sandbox->Problem(), "");
        m_screen = std::make_unique<XScreen>(E2eDisplay());
        ASSERT_TRUE(m_screen->IsOpen());
    }

    std::optional<ShownWindow> MainWindow() {
        std::optional<ShownWindow> found;
        for (const ShownWindow& window : m_screen->ShownWindows()) {
            if (window.dialog || window.title.rfind("telvo", 0) != 0) continue;
            if (found) return std::nullopt;  // more than one
            found = window;
        }
        return found;
    }

    // The screen's pixel at stage pixel (x, y) of the movie, 0xRRGGBB.
    std::uint32_t StageAt(unsigned long window, int x, int y) {
        const RgbPicture shot = m_screen->Grab(window);
        if (OnScreen(x) >= shot.width || OnScreen(y) >= shot.height) return 0xFFFFFFFF;
        return shot.At(OnScreen(x), OnScreen(y));
    }

    std::unique_ptr<PlayerSandbox> m_sandbox;
    std::unique_ptr<XScreen> m_screen;
};

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

TEST_F(SwfMovieTest, AClickOnThePlayButtonStartsTheAnimationUnderTheComments) {
    const std::string movie = m_sandbox->FilesFolder() + "/button.swf";
    const Bytes bytes = ButtonStartsClipMovie();
    std::ofstream(movie, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A short comment every 3 s for two minutes: one or two at a time, in the top rows, clear of
    // the places looked at below (stage y 66).
    std::ofstream comments(m_sandbox->FilesFolder() + "/button.xml");
    comments << "<packet>";
    for (int vpos = 0; vpos < 12000; vpos += 300)
        comments << "<chat vpos=\"" << vpos << "\">WW</chat>";
    comments << "</packet>";
    comments.close();
    std::ofstream(m_sandbox->SettingsFile()) << "[Player]\nWinSizePer=" << kFactor * 100 << "\n";

    E2eProcess player;
    ASSERT_TRUE(player.Start(m_sandbox->Player({movie}))) << player.Problem();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto window = MainWindow();
            return window && window->title == "telvo button";
        },
        kStartLimit))
        << player.ErrorOutput();
    const ShownWindow window = *MainWindow();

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

}  // namespace
