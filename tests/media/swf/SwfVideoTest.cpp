// Embedded video: ffmpeg's SWF muxer with Sorenson H.263 frames (DefineVideoStream, one
// VideoFrame a frame, the placed stream moved to each frame's number by ratio). Every frame we
// draw must match ffmpeg's own decode of the same file, in playing order and after going to
// frames in any order (which decodes from the key packet before them).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <variant>

#include "SwfRenderProbe.h"
#include "media/swf/SwfPlayer.h"
#include "media/swf/SwfVideo.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320, kHeight = 240, kFrames = 30;

class VideoMovie : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("telvo-swf-video-" + std::to_string(getpid()));
        fs::create_directories(dir);
        const std::string movie = (dir / "video.swf").string();
        // A key frame every 10 so going back and forth crosses key packets; the reference
        // pictures are ffmpeg's decode of the movie itself, not of the source.
        std::string swf =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=15 -t 2 "
            "-c:v flv1 -g 10 -q:v 4 -f swf '" +
            movie + "'";
        std::string pngs = "ffmpeg -nostdin -loglevel error -y -i '" + movie + "' '" +
                           (dir / "ref%02d.png").string() + "'";
        made = std::system(swf.c_str()) == 0 && std::system(pngs.c_str()) == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    static std::unique_ptr<RenderedFrame> Reference(std::uint32_t frame) {
        char name[32];
        std::snprintf(name, sizeof name, "ref%02u.png", frame + 1);
        return LoadPng((dir / name).string());
    }

    static std::unique_ptr<RenderedFrame> Draw(SwfPlayer& player) {
        auto drawn = std::make_unique<RenderedFrame>(kWidth, kHeight);
        cairo_t* cr = cairo_create(drawn->Surface());
        player.Draw(cr, kWidth, kHeight);
        cairo_destroy(cr);
        return drawn;
    }

    // The drawn picture is ffmpeg's picture for `frame` and clearly not the one of another frame.
    static void ExpectFrame(const RenderedFrame& drawn, std::uint32_t frame) {
        auto same = Reference(frame);
        auto other = Reference((frame + kFrames / 2) % kFrames);
        ASSERT_TRUE(same && other);
        double toSame = MeanDifference(drawn, *same), toOther = MeanDifference(drawn, *other);
        EXPECT_LT(toSame, 2.0) << "frame " << frame << " differs from ffmpeg's decode";
        EXPECT_LT(toSame * 4, toOther) << "frame " << frame << " looks like another frame";
    }

    static fs::path dir;
    static bool made;
};

fs::path VideoMovie::dir;
bool VideoMovie::made = false;

TEST_F(VideoMovie, StreamAndPacketsAreRead) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadFile((dir / "video.swf").string()), SwfParseStatus::Ok);
    const SwfVideoStream* stream = nullptr;
    for (const auto& [id, versions] : player.Movie()->dictionary)
        if (auto* s = std::get_if<SwfVideoStream>(versions.back().character.get())) stream = s;
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->codec, static_cast<std::uint8_t>(SwfVideoCodec::H263));
    EXPECT_EQ(stream->width, kWidth);
    EXPECT_EQ(stream->height, kHeight);
    ASSERT_EQ(stream->packets.size(), std::size_t(kFrames));
    // -g 10: packets 0, 10 and 20 are the key ones.
    for (const auto& [number, packet] : stream->packets)
        EXPECT_EQ(packet.key, number % 10 == 0) << "packet " << number;
}

TEST_F(VideoMovie, PlayingDrawsEachFrameAsFfmpegDecodesIt) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadFile((dir / "video.swf").string()), SwfParseStatus::Ok);
    for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
        ASSERT_EQ(player.CurrentFrame(), frame);
        ExpectFrame(*Draw(player), frame);
        player.RunTicks(1);
    }
}

TEST_F(VideoMovie, GoingToAFrameDecodesFromTheKeyPacketBefore) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadFile((dir / "video.swf").string()), SwfParseStatus::Ok);
    // Backwards across key packets, inside one group, the last frame, a key frame itself.
    for (std::uint32_t frame : {27u, 13u, 4u, 18u, 29u, 0u, 20u, 19u}) {
        player.GotoFrame(frame);
        ExpectFrame(*Draw(player), frame);
    }
}

}  // namespace
