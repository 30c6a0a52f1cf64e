// The stream sound of an ffmpeg-made movie (FLV1 video, MP3 sound in SoundStreamBlocks) goes
// through the player's pipeline into a counting sink: playing from the start gives the whole
// sound, playing from a later frame gives the sound from that frame's block, and the volume
// follows the player's cubic curve.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "media/swf/SwfPlayer.h"

namespace {

namespace fs = std::filesystem;

// What reached the sink: duration of the samples, their peak, and whether the stream ended.
struct Heard {
    std::mutex mutex;
    std::condition_variable changed;
    double seconds = 0;
    double peak = 0;  // of full scale
    bool ended = false;

    bool WaitFor(double wanted) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20),
                                [&] { return seconds >= wanted || ended; });
    }
    bool WaitForEnd() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return ended; });
    }
};

GstPadProbeReturn Listen(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* heard = static_cast<Heard*>(data);
    std::lock_guard<std::mutex> lock(heard->mutex);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
            heard->ended = true;
            heard->changed.notify_all();
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstStructure* s = gst_caps_get_structure(caps, 0);
    int rate = 0, channels = 0;
    gst_structure_get_int(s, "rate", &rate);
    gst_structure_get_int(s, "channels", &channels);
    const std::string format = gst_structure_get_string(s, "format");
    gst_caps_unref(caps);
    GstMapInfo map;
    if (rate <= 0 || channels <= 0 || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_PAD_PROBE_OK;
    const std::size_t width = format == "S16LE" ? 2 : 4;
    const std::size_t samples = map.size / width;
    for (std::size_t i = 0; i < samples; ++i) {
        double v = 0;
        if (format == "S16LE")
            v = reinterpret_cast<const std::int16_t*>(map.data)[i] / 32768.0;
        else if (format == "F32LE")
            v = reinterpret_cast<const float*>(map.data)[i];
        heard->peak = std::max(heard->peak, std::fabs(v));
    }
    heard->seconds += double(samples) / channels / rate;
    heard->changed.notify_all();
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

// A sink that tells `heard`: as fast as the sound comes, or in real time as a device plays it.
SwfAudioSinkFactory CountingSink(Heard& heard, bool realTime = false) {
    return [&heard, realTime]() {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", realTime ? TRUE : FALSE, nullptr);
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(pad,
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                       GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          Listen, &heard, nullptr);
        gst_object_unref(pad);
        return sink;
    };
}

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
