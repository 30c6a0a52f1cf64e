// telvo-swf2png run as a program: the old arguments, the size, the quality option and its
// errors, FRAME counting ticks and --loop.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>

#include "SwfDrawingFixtures.h"
#include "SwfFixtures.h"
#include "SwfRenderProbe.h"
#include "TelvoPaths.h"

namespace {

int RunTool(const std::string& arguments) {
    const std::string command =
        "'" + std::string(TELVO_BINARY_DIR) + "/telvo-swf2png' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Grey levels between black and white on the turned square in the fixture's left half.
int EdgeLevels(const RenderedFrame& frame) {
    std::set<int> levels;
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width() / 2; ++x) {
            const int r = frame.At(x, y).r;
            if (r > 0 && r < 255) levels.insert(r);
        }
    return static_cast<int>(levels.size());
}

TEST(Swf2PngTool, RendersAtTheAskedSizeAndQuality) {
    const std::string movie = WriteTempFile("quality.swf", QualityMovie());
    const std::string out = WriteTempFile("quality.png", {});
    struct Case {
        std::string options;
        int width, height;
        int minLevels, maxLevels;
    } cases[] = {
        {"", 100, 50, 20, 255},  // the old form: stage size, high quality
        {"200x100", 200, 100, 20, 255},
        {"--quality low", 100, 50, 0, 0},
        {"200x100 --quality medium", 200, 100, 2, 16},
        {"--quality high 100x50", 100, 50, 20, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(RunTool("'" + movie + "' 0 '" + out + "' " + c.options), 0);
        auto png = LoadPng(out);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->Width(), c.width);
        EXPECT_EQ(png->Height(), c.height);
        EXPECT_GE(EdgeLevels(*png), c.minLevels);
        EXPECT_LE(EdgeLevels(*png), c.maxLevels);
    }
}

// FRAME counts ticks: the clip on a one-frame main timeline moves on (its square's left edge at
// 20 + 20 * (ticks % 3)), and the four-frame SpriteMovie's main timeline stops on its last frame
// (the blue square of frames 1-3 at (20, 80) stays) unless --loop takes it back to frame 0,
// which has no blue square.
TEST(Swf2PngTool, FrameCountsTicksAndLoopStartsTheMainTimelineAgain) {
    const std::string clip = WriteTempFile("one-frame-clip.swf", OneFrameClipMovie());
    const std::string sprite = WriteTempFile("sprite.swf", SpriteMovie());
    const std::string out = WriteTempFile("ticks.png", {});
    constexpr SwfRgba kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
    const SwfRgba white{255, 255, 255, 255};
    struct Case {
        const std::string& movie;
        const char* frame;
        const char* options;
        int x, y;  // a stage pixel that must show `colour`
        SwfRgba colour;
    } cases[] = {
        {clip, "0", "", 30, 60, kGreen},        {clip, "1", "", 50, 60, kGreen},
        {clip, "2", "", 70, 60, kGreen},        {clip, "4", "", 50, 60, kGreen},
        {sprite, "4", "", 30, 90, kBlue},       {sprite, "4", "--loop", 30, 90, white},
        {sprite, "5", "--loop", 30, 90, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + " " + c.options);
        ASSERT_EQ(RunTool("'" + c.movie + "' " + c.frame + " '" + out + "' " + c.options), 0);
        auto png = LoadPng(out);
        ASSERT_TRUE(png);
        EXPECT_LE(ColorDistance(png->At(c.x, c.y), c.colour), 2) << Describe(png->At(c.x, c.y));
    }
}

TEST(Swf2PngTool, BadArgumentsExitWithTwo) {
    const std::string movie = WriteTempFile("quality.swf", QualityMovie());
    const std::string out = WriteTempFile("bad.png", {});
    for (const std::string& arguments :
         {"'" + movie + "' 0 '" + out + "' --quality",
          "'" + movie + "' 0 '" + out + "' --quality best",
          "'" + movie + "' 0 '" + out + "' --loud", "'" + movie + "' -1 '" + out + "'",
          "'" + movie + "' 0", "'" + movie + "' 0 '" + out + "' 10"}) {
        EXPECT_EQ(RunTool(arguments), 2) << arguments;
    }
}

}  // namespace
