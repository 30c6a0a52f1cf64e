// A movie from another writer: ffmpeg's SWF muxer with MJPEG frames (14-bit stage rectangle,
// frame count 0 in the header, one bitmap id redefined on every frame). Each frame we draw must
// show ffmpeg's own test pattern for that frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "SwfRenderProbe.h"
#include "media/swf/SwfContainer.h"
#include "media/swf/SwfPlayer.h"

namespace {

namespace fs = std::filesystem;

class FfmpegMovie : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directory, which TearDownTestSuite deletes whole.
        dir = fs::temp_directory_path() / ("telvo-swf-ffmpeg-" + std::to_string(getpid()));
        fs::create_directories(dir);
        const std::string source = "-f lavfi -i testsrc2=size=320x240:rate=10:duration=2";
        std::string swf = "ffmpeg -loglevel error -y " + source + " -c:v mjpeg -f swf '" +
                          (dir / "pattern.swf").string() + "'";
        // ffmpeg numbers these images from 1, so the player's frame 0 belongs to ref01.png and
        // frame 19 to ref20.png. Both commands read the same generated source, which is why the
        // images can serve as a reference for the movie.
        std::string pngs =
            "ffmpeg -loglevel error -y " + source + " '" + (dir / "ref%02d.png").string() + "'";
        // A failed command is only recorded here; each test asserts `made` first. If the movie
        // fails, the images are not attempted.
        made = std::system(swf.c_str()) == 0 && std::system(pngs.c_str()) == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    static fs::path dir;
    static bool made;
};

fs::path FfmpegMovie::dir;
bool FfmpegMovie::made = false;

TEST_F(FfmpegMovie, HeaderFactsAndCountedFrames) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    Bytes file;
    ASSERT_TRUE(ReadSwfFile((dir / "pattern.swf").string(), file));
    SwfStageInfo info;
    ASSERT_TRUE(ReadSwfStageInfo(file.data(), file.size(), info));
    EXPECT_EQ(info.width, 320u);
    EXPECT_EQ(info.height, 240u);
    EXPECT_EQ(info.frameRate, 10);
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadFile((dir / "pattern.swf").string()), SwfParseStatus::Ok);
    EXPECT_EQ(player.Movie()->declaredFrameCount, 0) << "the writer's header says 0 frames";
    EXPECT_EQ(player.TotalFrames(), 20u) << "the frames counted in the file";
}

TEST_F(FfmpegMovie, EachFrameShowsItsOwnPattern) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadFile((dir / "pattern.swf").string()), SwfParseStatus::Ok);
    // The 2 s source at 10 frames a second gives 20 frames; 0 and 19 are the first and last of
    // them.
    for (std::uint32_t frame : {0u, 5u, 12u, 19u}) {
        player.GotoFrame(frame);
        RenderedFrame drawn(320, 240);
        cairo_t* cr = cairo_create(drawn.Surface());
        player.Draw(cr, 320, 240);
        cairo_destroy(cr);
        char name[32];
        std::snprintf(name, sizeof name, "ref%02u.png", frame + 1);
        auto same = LoadPng((dir / name).string());
        // The comparison image lies ten frames away, wrapping at 20: frame 12 gives 22 % 20 + 1 =
        // 3, so ref03.png.
        std::snprintf(name, sizeof name, "ref%02u.png", (frame + 10) % 20 + 1);
        auto other = LoadPng((dir / name).string());
        ASSERT_TRUE(same && other);
        double toSame = MeanDifference(drawn, *same), toOther = MeanDifference(drawn, *other);
        EXPECT_LT(toSame, 6.0) << "frame " << frame << " differs from the pattern beyond JPEG loss";
        // The limit above could also pass for a neighbouring pattern if the two were alike; this
        // relative check demands at least a twofold distance to the other frame.
        EXPECT_LT(toSame * 2, toOther) << "frame " << frame << " looks like another frame";
    }
}

}  // namespace
