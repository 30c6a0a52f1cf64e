// telvo-swf2png run as a program: the old arguments, the size, the quality option and its
// errors.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>

#include "SwfDrawingFixtures.h"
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
