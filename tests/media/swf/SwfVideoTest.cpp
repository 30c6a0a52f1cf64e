// Embedded video: ffmpeg's SWF muxer with Sorenson H.263 frames (DefineVideoStream, one
// VideoFrame a frame, the placed stream moved to each frame's number by ratio). Every frame we
// draw must match ffmpeg's own decode of the same file, in playing order and after going to
// frames in any order (which decodes from the key packet before them).

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <variant>
#include <vector>

#include "SwfRenderProbe.h"
#include "media/swf/SwfLimits.h"
#include "media/swf/SwfPlayer.h"
#include "media/swf/SwfVideo.h"
#include "media/swf/SwfVideoDecoder.h"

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

    // The movie's one video stream; null when there is none.
    static const SwfVideoStream* StreamOf(const SwfPlayer& player) {
        const SwfVideoStream* stream = nullptr;
        for (const auto& [id, versions] : player.Movie()->dictionary)
            if (auto* s = std::get_if<SwfVideoStream>(versions.back().character.get())) stream = s;
        return stream;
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
    const SwfVideoStream* stream = StreamOf(player);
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

// An H.263 picture header: start code, version 1, temporal reference 0, then `size` bits of
// size code and explicit size, then an intra picture type and a few bytes of body.
std::vector<std::uint8_t> H263Header(std::uint64_t size, int sizeBits) {
    std::vector<std::uint8_t> out;
    std::uint64_t bits = 0;
    int count = 0;
    auto put = [&](std::uint64_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            bits = (bits << 1) | ((value >> i) & 1);
            if (++count == 8) {
                out.push_back(static_cast<std::uint8_t>(bits));
                bits = count = 0;
            }
        }
    };
    put(1, 17);
    put(1, 5);
    put(0, 8);
    put(size, sizeBits);
    put(0, 2);
    put(0, 8 - count);
    for (int i = 0; i < 4; ++i) out.push_back(0x55);
    return out;
}

TEST(SwfH263, PictureSizeIsReadFromThePacketsOwnHeader) {
    struct Case {
        std::uint64_t size;  // size code and explicit size, as written
        int bits;
        bool read;
        int width, height;
    };
    for (const Case& c :
         {Case{(0u << 16) | (40u << 8) | 30u, 19, true, 40, 30},
          Case{(1ull << 32) | (33312ull << 16) | 6178u, 35, true, 33312, 6178},
          Case{2, 3, true, 352, 288}, Case{3, 3, true, 176, 144}, Case{4, 3, true, 128, 96},
          Case{5, 3, true, 320, 240}, Case{6, 3, true, 160, 120}, Case{7, 3, false, 0, 0}}) {
        const std::vector<std::uint8_t> packet = H263Header(c.size, c.bits);
        int width = 0, height = 0;
        EXPECT_EQ(SwfH263PictureSize(packet.data(), packet.size(), width, height), c.read)
            << "size code " << (c.size >> (c.bits - 3));
        if (!c.read) continue;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    // Cut inside the explicit size.
    const std::vector<std::uint8_t> packet = H263Header((1ull << 32) | (640u << 16) | 480u, 35);
    int width = 0, height = 0;
    EXPECT_FALSE(SwfH263PictureSize(packet.data(), 5, width, height));
}

TEST_F(VideoMovie, APacketAskingForAHugePictureIsNotDecoded) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    // A fuzzed movie's 18-byte packet: 33312x6178, which the decoder allocated (about 900 MB)
    // before the converter refused it, and the stream stopped there.
    const std::uint8_t huge[] = {0x00, 0x00, 0x84, 0x00, 0xc1, 0x10, 0x0c, 0x11, 0x1e,
                                 0x8e, 0xa2, 0x1f, 0x9f, 0xf8, 0x01, 0x80, 0x0d, 0x06};
    int width = 0, height = 0;
    ASSERT_TRUE(SwfH263PictureSize(huge, sizeof huge, width, height));
    ASSERT_GT(std::size_t(width) * std::size_t(height), kSwfMaxBitmapPixels);
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadFile((dir / "video.swf").string()), SwfParseStatus::Ok);
    const SwfVideoStream* stream = StreamOf(player);
    ASSERT_NE(stream, nullptr);
    const std::vector<std::uint8_t>& key = *stream->packets.at(0).data;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    SwfVideoDecoder decoder(static_cast<std::uint8_t>(SwfVideoCodec::H263));
    ASSERT_TRUE(decoder.Ready());
    EXPECT_EQ(decoder.Decode(huge, sizeof huge, true), nullptr);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024) << "KB more at the peak";
    // The stream goes on with the next key packet.
    EXPECT_TRUE(decoder.Ready());
    cairo_surface_t* picture = decoder.Decode(key.data(), key.size(), true);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(picture), kWidth);
    EXPECT_EQ(cairo_image_surface_get_height(picture), kHeight);
    cairo_surface_destroy(picture);
}

}  // namespace
