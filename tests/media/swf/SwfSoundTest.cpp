// The stream sound of an ffmpeg-made movie (FLV1 video, MP3 sound in SoundStreamBlocks) goes
// through the player's pipeline into a counting sink: playing from the start gives the whole
// sound, playing from a later frame gives the sound from that frame's block, and the volume
// follows the player's cubic curve.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "SwfSoundFixtures.h"
#include "SwfSoundProbe.h"
#include "media/swf/SwfPlayer.h"
#include "media/swf/SwfSoundDecode.h"

namespace {

namespace fs = std::filesystem;

class SoundMovie : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("telvo-swf-sound-" + std::to_string(getpid()));
        fs::create_directories(dir);
        // A sine at half of full scale (the source gives an eighth), 2 s, 15 frames a second.
        std::string swf =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=160x120:rate=15 "
            "-f lavfi -i sine=frequency=440:sample_rate=22050 -af volume=4 -t 2 -c:v flv1 "
            "-c:a libmp3lame -ar 22050 -f swf '" +
            (dir / "sound.swf").string() + "'";
        // 3 s at 30 frames a second, for 2 s of play measured against frames of 33 ms.
        std::string longer =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=160x120:rate=30 "
            "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 3 -c:v flv1 "
            "-c:a libmp3lame -ar 44100 -f swf '" +
            (dir / "sound30.swf").string() + "'";
        // A minute of sound alone, long enough that decoding it takes a while.
        std::string minute =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=44100 "
            "-t 60 -c:a libmp3lame -f swf '" +
            (dir / "minute.swf").string() + "'";
        made = std::system(swf.c_str()) == 0 && std::system(longer.c_str()) == 0 &&
               std::system(minute.c_str()) == 0;
    }

    // How far (seconds) the time `seconds` lies from the span frame `frame` shows at `fps`.
    static double FrameDistance(std::uint32_t frame, double fps, double seconds) {
        const double begin = frame / fps, end = (frame + 1) / fps;
        return seconds < begin ? begin - seconds : seconds > end ? seconds - end : 0;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    static fs::path dir;
    static bool made;
};

fs::path SoundMovie::dir;
bool SoundMovie::made = false;

TEST_F(SoundMovie, PlayingFromAFrameGivesTheSoundFromThere) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    struct Case {
        std::uint32_t frame;
        double seconds;  // what is left of the 2 s sound from that frame on
    };
    for (const Case& c : {Case{0, 2.0}, Case{15, 1.0}, Case{27, 0.2}}) {
        Heard heard;
        ManualTickSource clock;
        SwfPlayer player(clock);
        player.SetAudioSinkFactory(CountingSink(heard));
        ASSERT_EQ(player.LoadFile((dir / "sound.swf").string()), SwfParseStatus::Ok);
        ASSERT_TRUE(player.Movie()->streamSound.present);
        player.GotoFrame(c.frame);
        player.Play();
        ASSERT_TRUE(player.SoundPlaying());
        ASSERT_TRUE(heard.WaitForEnd()) << "from frame " << c.frame;
        // MP3 frames hold 1152 samples (52 ms) and the encoder pads the ends.
        EXPECT_NEAR(heard.seconds, c.seconds, 0.1) << "from frame " << c.frame;
        EXPECT_GT(heard.peak, 0.3) << "from frame " << c.frame;
        player.StopPlay();
        EXPECT_FALSE(player.SoundPlaying());
    }
}

TEST_F(SoundMovie, VolumeFollowsTheCubicCurve) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    double peaks[2] = {0, 0};
    const double volumes[2] = {100, 50};
    for (int i = 0; i < 2; ++i) {
        Heard heard;
        ManualTickSource clock;
        SwfPlayer player(clock);
        player.SetAudioSinkFactory(CountingSink(heard));
        ASSERT_EQ(player.LoadFile((dir / "sound.swf").string()), SwfParseStatus::Ok);
        player.SetVolume(volumes[i]);
        player.Play();
        ASSERT_TRUE(heard.WaitForEnd());
        peaks[i] = heard.peak;
    }
    EXPECT_NEAR(peaks[0], 0.5, 0.05) << "the source's level at full volume";
    EXPECT_NEAR(peaks[1] / peaks[0], 0.125, 0.01) << "half volume is an eighth of the gain";
}

TEST_F(SoundMovie, FramesFollowTheSoundClock) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    Heard heard;
    ManualTickSource clock;  // never advanced: only the sound can move the picture
    SwfPlayer player(clock);
    player.SetAudioSinkFactory(CountingSink(heard, true));
    ASSERT_EQ(player.LoadFile((dir / "sound.swf").string()), SwfParseStatus::Ok);
    player.GotoFrame(3);
    player.Play();
    for (double wanted : {0.5, 1.2}) {
        ASSERT_TRUE(heard.WaitFor(wanted));
        player.Update();
        // The sink counts a buffer (23 ms) as it arrives, before playing it.
        const double heardSeconds = heard.Seconds();
        EXPECT_NEAR(heardSeconds, wanted, 0.05);
        EXPECT_LE(FrameDistance(player.CurrentFrame(), 15, 3 / 15.0 + heardSeconds), 0.05)
            << "frame " << player.CurrentFrame() << " after " << heardSeconds << " s of sound";
        EXPECT_TRUE(player.IsPlaying());
    }
    ASSERT_TRUE(heard.WaitForEnd());
    // Past the sound the wall clock (stopped here) holds the picture where the sound left it.
    player.Update();
    EXPECT_GE(player.CurrentFrame(), 27u);
}

TEST_F(SoundMovie, AfterTwoSecondsPictureAndSoundAreBothAtTwoSeconds) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    Heard heard;
    ManualTickSource clock;  // never advanced: only the sound can move the picture
    SwfPlayer player(clock);
    player.SetAudioSinkFactory(CountingSink(heard, true));
    ASSERT_EQ(player.LoadFile((dir / "sound30.swf").string()), SwfParseStatus::Ok);
    player.Play();
    // Looked at as a paint loop would, every 10 ms of sound, until 2 s have been heard.
    for (double wanted = 0.01; wanted < 2.0; wanted += 0.01) {
        ASSERT_TRUE(heard.WaitFor(wanted));
        player.Update();
    }
    ASSERT_TRUE(heard.WaitFor(2.0));
    player.Update();
    const double heardSeconds = heard.Seconds();
    EXPECT_NEAR(heardSeconds, 2.0, 0.05) << "samples counted at the sink";
    EXPECT_LE(FrameDistance(player.CurrentFrame(), 30, 2.0), 0.05)
        << "frame " << player.CurrentFrame() << " after " << heardSeconds << " s of sound";
    EXPECT_TRUE(player.IsPlaying());
    player.StopPlay();
}

// A long soundtrack decodes behind whoever started it: starting returns with the sound still
// coming, dropping the decoding stops it where it was, and left alone it gives the whole minute.
TEST_F(SoundMovie, ALongSoundtrackDecodesBehindItsStartAndStopsWhenDropped) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadFile((dir / "minute.swf").string()), SwfParseStatus::Ok);
    const SwfStreamSound& sound = player.Movie()->streamSound;
    ASSERT_TRUE(sound.present);
    SwfSoundDecoding::Chunks chunks;
    for (const auto& [frame, data] : sound.blocks) chunks.push_back(data);
    constexpr std::size_t kMinute = 60 * kSwfMixRate;

    auto dropped = SwfSoundDecoding::Start(sound.Coding(), chunks, kMinute);
    ASSERT_TRUE(dropped);
    std::shared_ptr<const SwfPcm> part = dropped->Pcm();
    EXPECT_FALSE(part->Finished()) << "started, not decoded whole before returning";
    dropped.reset();
    EXPECT_TRUE(part->Finished());
    EXPECT_LT(part->Frames(), kMinute) << "dropping stops the decoding";

    auto whole = SwfSoundDecoding::Start(sound.Coding(), chunks, kMinute);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(whole->Pcm()->WaitFinished(std::chrono::seconds(60)));
    // MP3 frames hold 1152 samples and the encoder pads the ends.
    EXPECT_NEAR(double(whole->Pcm()->Frames()) / kSwfMixRate, 60.0, 0.1);
}

// Raw 16-bit sound split into blocks of odd length (hostile, or a tool that cut a block mid-
// sample): each block gives its whole samples and the blocks after it still play.
TEST(SoundDecoding, RawBlocksOfOddLengthKeepTheirWholeSamples) {
    SwfSoundCoding coding;
    coding.format = static_cast<std::uint8_t>(SwfSoundFormat::PcmLittle);
    coding.rate = kSwfMixRate;
    coding.sixteenBit = true;
    SwfSoundDecoding::Chunks chunks;
    for (std::size_t size : {1001u, 2000u, 3u, 999u})
        chunks.push_back(std::make_shared<std::vector<std::uint8_t>>(size, 0x10));
    auto decoding = SwfSoundDecoding::Start(coding, chunks, 1500);
    ASSERT_TRUE(decoding);
    ASSERT_TRUE(decoding->Pcm()->WaitFinished(std::chrono::seconds(20)));
    EXPECT_EQ(decoding->Pcm()->Frames(), 500u + 1000u + 1u + 499u);
}

// Open descriptors of this process: each GStreamer pipeline's bus holds a socket pair until the
// pipeline is gone.
int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Hours of play load, seek and stop over and over: decodings dropped or finished, and the
// sound's own pipeline, leave nothing open behind them.
TEST_F(SoundMovie, DecodingsAndPlaysLeaveNoDescriptorsBehind) {
    ASSERT_TRUE(made) << "ffmpeg could not make the test movie (is ffmpeg installed?)";
    const auto cycle = [](const fs::path& movie, bool wait) {
        Heard heard;
        ManualTickSource clock;
        SwfPlayer player(clock);
        player.SetAudioSinkFactory(CountingSink(heard, true));
        ASSERT_EQ(player.LoadFile(movie.string()), SwfParseStatus::Ok);
        player.Play();
        if (wait) {
            ASSERT_TRUE(heard.WaitFor(0.1));
        }
        player.GotoFrame(10);
        player.Play();
        player.StopPlay();
    };
    const auto both = [&] {
        cycle(dir / "minute.swf", false);  // dropped while decoding
        cycle(dir / "sound.swf", true);    // decoded whole before it is dropped
    };
    both();  // GStreamer's first use of each decoder opens what it keeps
    const int before = OpenDescriptors();
    for (int i = 0; i < 5; ++i) both();
    // A leak stays. GStreamer's threads may let go of the last pipeline a moment after it
    // stopped, and what its first use opened may close meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (OpenDescriptors() > before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(OpenDescriptors(), before);
}

// An MP3 stream laid out as authoring tools do: each frame's block starts with the MP3 frame that
// holds the frame's first sample and says by its seek samples how far into that MP3 frame the
// frame's sound begins. The sound is silent until 0.5 s, then a tone: started from any frame,
// the tone must come exactly that frame's time earlier than from the first.
TEST(SoundStreamSeek, StartingAtAFrameHonoursItsSeekSamples) {
    const fs::path dir = fs::temp_directory_path() / ("telvo-swf-seek-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string mp3 = (dir / "onset.mp3").string();
    std::string encode =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
        "'aevalsrc=if(gte(t\\,0.5)\\,0.5*sin(2*PI*1000*t)\\,0):s=44100:d=1' -c:a libmp3lame "
        "-b:a 64k -write_xing 0 -id3v2_version 0 -f mp3 '" +
        mp3 + "'";
    ASSERT_EQ(std::system(encode.c_str()), 0) << "ffmpeg could not write the MP3";
    std::ifstream in(mp3, std::ios::binary);
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(dir);

    // MPEG 1 layer III frames at 44.1 kHz: 1152 samples, 144 * bitrate / rate bytes (+ padding).
    const int kBitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    std::vector<std::pair<std::size_t, std::size_t>> frames;  // offset, size
    for (std::size_t at = 0; at + 4 <= data.size();) {
        ASSERT_EQ(data[at], 0xFF) << "not an MP3 frame at " << at;
        ASSERT_EQ(data[at + 1] & 0xFE, 0xFA) << "not MPEG 1 layer III";
        std::size_t size =
            144 * kBitrates[data[at + 2] >> 4] * 1000 / 44100 + ((data[at + 2] >> 1) & 1);
        if (at + size > data.size()) break;
        frames.push_back({at, size});
        at += size;
    }
    ASSERT_GT(frames.size(), 30u);

    constexpr int kPerFrame = 3675;  // samples a movie frame at 12 a second
    SwfTestMovie m(40, 40, 12);
    BitWriter head;
    head.U8(0x0E);  // played as 44.1 kHz 16-bit mono
    head.U8(0x2E);  // MP3, 44.1 kHz, 16-bit, mono
    head.U16(kPerFrame);
    head.S16(0);  // latency seek
    m.Tag(kSoundStreamHeadTag, head.Take());
    std::vector<int> seeks;
    for (int f = 0;; ++f) {
        std::size_t first = std::size_t(f) * kPerFrame / 1152,
                    next = std::min(frames.size(), std::size_t(f + 1) * kPerFrame / 1152);
        if (first >= frames.size()) break;
        BitWriter block;
        block.U16(static_cast<std::uint16_t>((next - first) * 1152));
        const int seek = f * kPerFrame - static_cast<int>(first) * 1152;
        block.S16(static_cast<std::int16_t>(seek));
        seeks.push_back(seek);
        for (std::size_t k = first; k < next; ++k)
            block.Append(Bytes(data.begin() + frames[k].first,
                               data.begin() + frames[k].first + frames[k].second));
        m.Tag(kSoundStreamBlockTag, block.Take());
        m.ShowFrame();
    }
    const Bytes movie = m.Build();

    auto loudAt = [&](std::uint32_t frame) {
        Heard heard;
        ManualTickSource clock;
        SwfPlayer player(clock);
        player.SetAudioSinkFactory(CountingSink(heard));
        EXPECT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
        player.GotoFrame(frame);
        player.Play();
        EXPECT_TRUE(heard.WaitForEnd()) << "from frame " << frame;
        return heard.loudAt;
    };
    const double fromStart = loudAt(0);
    ASSERT_GT(fromStart, 0.45) << "the tone starts half a second in";
    // Seek samples of 438 and 1095 (10 and 25 ms) inside their blocks.
    for (std::uint32_t frame : {2u, 5u}) {
        ASSERT_NE(seeks[frame], 0);
        EXPECT_NEAR(loudAt(frame), fromStart - frame * kPerFrame / 44100.0, 0.001)
            << "from frame " << frame << " (seek samples " << seeks[frame] << ")";
    }
}

}  // namespace
