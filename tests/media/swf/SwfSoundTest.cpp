// The stream sound of an ffmpeg-made movie (FLV1 video, MP3 sound in SoundStreamBlocks) goes
// through the player's pipeline into a counting sink: playing from the start gives the whole
// sound, playing from a later frame gives the sound from that frame's block, and the volume
// follows the player's cubic curve.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "SwfSoundProbe.h"
#include "media/swf/SwfPlayer.h"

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
        made = std::system(swf.c_str()) == 0;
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
        // The sink sees a buffer up to one buffer ahead of playing it: a frame or two of slack.
        const double frame = 3 + wanted * 15;
        EXPECT_NEAR(player.CurrentFrame(), frame, 2.5) << "after " << wanted << " s of sound";
        EXPECT_TRUE(player.IsPlaying());
    }
    ASSERT_TRUE(heard.WaitForEnd());
    // Past the sound the wall clock (stopped here) holds the picture where the sound left it.
    player.Update();
    EXPECT_GE(player.CurrentFrame(), 27u);
}

}  // namespace
