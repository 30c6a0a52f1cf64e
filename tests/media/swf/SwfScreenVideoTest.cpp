// Embedded screen video (codecs 3 and 6): ffmpeg encodes a moving test picture into an FLV, the
// test moves its video packets into a movie (DefineVideoStream, one VideoFrame and a PlaceObject
// ratio a frame) and every frame we draw must match ffmpeg's own decode of the FLV: in playing
// order, after going backwards (from the key packet before, not from the first), and through a
// placed matrix that moves and scales the picture. Screen video 2 is checked on its key packets
// only (see Codec).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <variant>

#include "SwfRenderProbe.h"
#include "SwfTestWriter.h"
#include "media/swf/SwfPlayer.h"
#include "media/swf/SwfVideo.h"
#include "media/swf/SwfVideoFrames.h"
#include "platform/TickCount.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 96, kHeight = 64, kFrames = 12, kKeyEvery = 5;
constexpr std::uint16_t kStreamId = 1;

struct FlvPacket {
    bool key = false;
    Bytes data;  // after the FLV video tag's frame type / codec byte
};

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The FLV's video tags in file order: a 9-byte header, then tags each followed by the size of
// the one before (type, 24-bit size, timestamp, stream id, data).
std::vector<FlvPacket> ReadFlvVideo(const Bytes& flv) {
    std::vector<FlvPacket> out;
    if (flv.size() < 13 || flv[0] != 'F' || flv[1] != 'L' || flv[2] != 'V') return out;
    std::size_t at = (std::size_t(flv[5]) << 24 | flv[6] << 16 | flv[7] << 8 | flv[8]) + 4;
    while (at + 11 <= flv.size()) {
        unsigned type = flv[at] & 0x1F;
        std::size_t size = std::size_t(flv[at + 1]) << 16 | flv[at + 2] << 8 | flv[at + 3];
        std::size_t data = at + 11;
        if (data + size > flv.size()) break;
        if (type == 9 && size > 1) {
            FlvPacket p;
            p.key = (flv[data] >> 4) == 1;
            p.data.assign(flv.begin() + data + 1, flv.begin() + data + size);
            out.push_back(std::move(p));
        }
        at = data + size + 4;
    }
    return out;
}

// A stage of the picture's size (or `scale` times it, moved by `offsetPx`) showing the stream
// placed at depth 1, moved to packet N on frame N as ffmpeg's own SWF writer does it.
Bytes ScreenVideoMovie(std::uint8_t codec, const std::vector<FlvPacket>& packets, double scale,
                       int offsetPx) {
    const int stageW = static_cast<int>(kWidth * scale) + offsetPx;
    const int stageH = static_cast<int>(kHeight * scale) + offsetPx;
    SwfTestMovie m(stageW, stageH, 10);
    BitWriter define;
    define.U16(kStreamId);
    define.U16(static_cast<std::uint16_t>(packets.size()));
    define.U16(kWidth);
    define.U16(kHeight);
    define.U8(0);  // no deblocking, no smoothing
    define.U8(codec);
    m.Tag(60, define.Take());
    for (std::size_t n = 0; n < packets.size(); ++n) {
        BitWriter frame;
        frame.U16(kStreamId);
        frame.U16(static_cast<std::uint16_t>(n));
        frame.Append(packets[n].data);
        m.Tag(61, frame.Take());
        SwfTestMovie::Place p;
        if (n == 0) {
            p = SwfTestMovie::Place::At(
                1, kStreamId, ScaleTranslate(scale, scale, offsetPx * 20.0, offsetPx * 20.0));
        } else {
            p.move = true;
        }
        p.ratio = static_cast<int>(n);
        m.PlaceObject(p);
        m.ShowFrame();
    }
    return m.Build();
}

struct Codec {
    const char* name;  // ffmpeg's encoder
    std::uint8_t id;   // the movie's codec id
    // Whether packets between key ones decode. Screen video 2's do not through GStreamer's
    // libav plugin 1.22, which never tells the decoder which packets are key ones: it keeps no
    // key picture for the difference blocks that follow ("Inter frame without keyframe").
    bool interPackets;
};

class ScreenVideo : public ::testing::TestWithParam<Codec> {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("telvo-swf-screen-" + std::to_string(getpid()) + "-" + GetParam().name);
        fs::create_directories(dir);
        const fs::path flv = dir / "clip.flv", raw = dir / "ref.bgra";
        // A moving picture with a key packet every few frames, and ffmpeg's decode of it.
        std::string encode = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" +
                             std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             ":rate=10 -frames:v " + std::to_string(kFrames) + " -c:v " +
                             GetParam().name + " -g " + std::to_string(kKeyEvery) + " '" +
                             flv.string() + "'";
        std::string decode = "ffmpeg -nostdin -loglevel error -y -i '" + flv.string() +
                             "' -f rawvideo -pix_fmt bgra '" + raw.string() + "'";
        ASSERT_EQ(std::system(encode.c_str()), 0) << "ffmpeg could not write " << GetParam().name;
        ASSERT_EQ(std::system(decode.c_str()), 0);
        packets = ReadFlvVideo(ReadFile(flv));
        ASSERT_EQ(packets.size(), std::size_t(kFrames));
        reference = ReadFile(raw);
        ASSERT_EQ(reference.size(), std::size_t(kWidth) * kHeight * 4 * kFrames);
    }
    void TearDown() override { fs::remove_all(dir); }

    // ffmpeg's picture of frame `n` as an opaque image.
    std::unique_ptr<RenderedFrame> Reference(int n) const {
        auto frame = std::make_unique<RenderedFrame>(kWidth, kHeight);
        cairo_surface_t* s = frame->Surface();
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        const std::uint8_t* in = reference.data() + std::size_t(n) * kWidth * kHeight * 4;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                unsigned char* px = data + y * stride + x * 4;
                const std::uint8_t* from = in + (y * kWidth + x) * 4;
                px[0] = from[0], px[1] = from[1], px[2] = from[2], px[3] = 255;
            }
        cairo_surface_mark_dirty(s);
        return frame;
    }

    static std::unique_ptr<RenderedFrame> Draw(SwfPlayer& player, int width, int height) {
        auto drawn = std::make_unique<RenderedFrame>(width, height);
        cairo_t* cr = cairo_create(drawn->Surface());
        player.Draw(cr, width, height);
        cairo_destroy(cr);
        return drawn;
    }

    // The drawn picture is ffmpeg's picture of frame `n` and clearly not that of another frame.
    void ExpectFrame(const RenderedFrame& drawn, int n) const {
        auto same = Reference(n), other = Reference((n + kFrames / 2) % kFrames);
        double toSame = MeanDifference(drawn, *same), toOther = MeanDifference(drawn, *other);
        EXPECT_LT(toSame, 1.0) << "frame " << n << " differs from ffmpeg's decode";
        EXPECT_LT(toSame * 4 + 1, toOther) << "frame " << n << " looks like another frame";
    }

    fs::path dir;
    std::vector<FlvPacket> packets;
    Bytes reference;
};

TEST_P(ScreenVideo, PacketsAreKeyWhereTheEncoderSaidSo) {
    ManualTickSource clock;
    SwfPlayer player(clock);
    Bytes movie = ScreenVideoMovie(GetParam().id, packets, 1, 0);
    ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    const SwfVideoStream* stream = nullptr;
    for (const auto& [id, versions] : player.Movie()->dictionary)
        if (auto* s = std::get_if<SwfVideoStream>(versions.back().character.get())) stream = s;
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->codec, GetParam().id);
    ASSERT_EQ(stream->packets.size(), std::size_t(kFrames));
    int keys = 0;
    for (const auto& [number, packet] : stream->packets) {
        EXPECT_EQ(packet.key, packets[number].key) << "packet " << number;
        keys += packet.key;
    }
    EXPECT_GT(keys, 1) << "the clip must have key packets after the first to seek to";
}

TEST_P(ScreenVideo, PlayingDrawsEachFrameAsFfmpegDecodesIt) {
    ManualTickSource clock;
    SwfPlayer player(clock);
    Bytes movie = ScreenVideoMovie(GetParam().id, packets, 1, 0);
    ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    for (int n = 0; n < kFrames; ++n) {
        ASSERT_EQ(player.CurrentFrame(), std::uint32_t(n));
        auto drawn = Draw(player, kWidth, kHeight);
        if (GetParam().interPackets || packets[n].key) ExpectFrame(*drawn, n);
        player.RunTicks(1);
    }
}

TEST_P(ScreenVideo, GoingBackwardsDecodesFromTheKeyPacketBefore) {
    ManualTickSource clock;
    SwfPlayer player(clock);
    Bytes movie = ScreenVideoMovie(GetParam().id, packets, 1, 0);
    ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    // Forwards to the end, then back across key packets, inside a group, onto a key packet.
    for (int n : {kFrames - 1, 7, 3, 10, 5, 0, 9, 6}) {
        player.GotoFrame(n);
        auto drawn = Draw(player, kWidth, kHeight);
        if (GetParam().interPackets || packets[n].key) ExpectFrame(*drawn, n);
    }

    // The packets decoded for a frame: from the key packet at or before it, never from the
    // start of the stream once a later key packet exists.
    const SwfVideoStream* stream = nullptr;
    for (const auto& [id, versions] : player.Movie()->dictionary)
        if (auto* s = std::get_if<SwfVideoStream>(versions.back().character.get())) stream = s;
    ASSERT_NE(stream, nullptr);
    SwfVideoFrames frames(64u << 20);
    ASSERT_NE(frames.Get(*stream, kFrames - 1), nullptr);
    int lastKey = 0;
    for (int n = 0; n < kFrames; ++n)
        if (packets[n].key) lastKey = n;
    EXPECT_EQ(frames.PacketsDecoded(), std::size_t(kFrames - lastKey));
    const int target = lastKey - 1;  // the end of the group before the last
    int key = 0;
    for (int n = 0; n <= target; ++n)
        if (packets[n].key) key = n;
    ASSERT_GT(key, 0);
    std::size_t before = frames.PacketsDecoded();
    ASSERT_NE(frames.Get(*stream, target), nullptr);
    EXPECT_EQ(frames.PacketsDecoded() - before, std::size_t(target - key + 1));
}

TEST_P(ScreenVideo, PlacedMatrixMovesAndScalesThePicture) {
    ManualTickSource clock;
    SwfPlayer player(clock);
    constexpr int kScale = 2, kOffset = 7;
    Bytes movie = ScreenVideoMovie(GetParam().id, packets, kScale, kOffset);
    ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    const int w = kWidth * kScale + kOffset, h = kHeight * kScale + kOffset;
    for (int n : {0, 4, 8, 10}) {
        if (!GetParam().interPackets && !packets[n].key) continue;
        player.GotoFrame(n);
        auto drawn = Draw(player, w, h);
        auto ref = Reference(n);
        // Not smoothed: each picture pixel covers a 2x2 block from the offset on. The block's
        // corners are compared, which a picture off by one stage pixel would miss.
        long off = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                SwfRgba want = ref->At(x, y);
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx)
                        off += ColorDistance(
                                   drawn->At(kOffset + x * kScale + dx, kOffset + y * kScale + dy),
                                   want) > 8;
            }
        EXPECT_LT(off, kWidth * kHeight / 100) << "frame " << n << ": pixels off the picture";
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, ScreenVideo,
                         ::testing::Values(Codec{"flashsv", 3, true}, Codec{"flashsv2", 6, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
