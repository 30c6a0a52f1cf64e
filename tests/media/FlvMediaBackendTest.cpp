// The GStreamer backend on the real demo files: loading, size, duration, playing, pausing,
// seeking, the end of the stream, volume and the frames it paints.
#include "media/FlvMediaBackend.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "MediaTestFiles.h"

namespace {

using std::chrono::milliseconds;

constexpr int kDemoWidth = 640;
constexpr int kDemoHeight = 360;
constexpr std::int64_t kDemoDurationMs = 30000;
// Must stay the colour that the Canvas constructor paints, 0x12, 0x34 and 0x56 for red, green and
// blue, because MarkerPixelsOutside recognises an untouched pixel by this value alone.
constexpr std::uint32_t kMarker = 0x00123456;
// Our decode against the generator's pattern differs by codec loss and colour conversion only;
// a wrong frame, an upside-down one or swapped colours differ by far more (see the controls).
constexpr double kSamePicture = 4.0;
constexpr double kOtherPicture = 8.0;

std::int64_t Ms(wxLongLong value) {
    return value.GetValue();
}

// An off-screen RGB24 canvas like the panel's, filled with a marker colour.
class Canvas {
  public:
    Canvas(int width, int height)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
          m_cr(cairo_create(m_surface)) {
        cairo_set_source_rgb(m_cr, 0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0);
        cairo_paint(m_cr);
    }
    ~Canvas() {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    cairo_t* Context() { return m_cr; }
    RawPicture Picture(int width, int height) { return SurfacePicture(m_surface, width, height); }
    // Returns how many pixels at or beyond `width` or `height` no longer hold the marker, so 0
    // means nothing was painted there. With (0, 0) no pixel is skipped and the whole canvas is
    // checked, 2304 pixels for a 64x36 one.
    int MarkerPixelsOutside(int width, int height) {
        cairo_surface_flush(m_surface);
        const int stride = cairo_image_surface_get_stride(m_surface);
        const unsigned char* data = cairo_image_surface_get_data(m_surface);
        int count = 0;
        int total = 0;
        for (int y = 0; y < cairo_image_surface_get_height(m_surface); ++y) {
            for (int x = 0; x < cairo_image_surface_get_width(m_surface); ++x) {
                if (x < width && y < height) {
                    continue;
                }
                ++total;
                std::uint32_t pixel;
                // Rows start `stride` bytes apart, which may be more than 4 * width. RGB24 leaves
                // the top byte of a pixel undefined, hence the mask in the comparison below.
                std::memcpy(&pixel, data + y * stride + 4 * x, 4);
                count += (pixel & 0x00FFFFFF) == kMarker;
            }
        }
        return total - count;  // pixels outside that were painted over
    }

  private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// Polls until `done` or the limit passes; returns whether it got done.
template <typename Done>
bool WaitUntil(Done done, milliseconds limit) {
    // The steady clock is not moved by changes to the system time. `done` runs at least once even
    // with a limit of zero, and the wait can overrun by about one 20 ms sleep because the clock is
    // read only between polls.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
}

// Milliseconds since then on the wall clock.
std::int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - since)
        .count();
}

// The pattern frame within one second (30 frames) either side of `expected` that the drawn
// picture is closest to.
struct PatternMatch {
    int frame = -1;
    double difference = 255.0;
    RawPicture pattern;
};

PatternMatch ClosestPatternFrame(const RawPicture& drawn, int expected, int width, int height) {
    // Near the start of the file the window is cut off at frame 0. Expecting 150 gives frames 120
    // to 180, 61 of them; expecting 0 gives frames 0 to 30, 31 of them.
    const int first = std::max(0, expected - 30);
    std::vector<RawPicture> frames = PatternFrames(first, expected + 31 - first, width, height);
    PatternMatch best;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double difference = MeanDifference(drawn, frames[i]);
        if (difference < best.difference) {
            best.frame = first + static_cast<int>(i);
            best.difference = difference;
            best.pattern = std::move(frames[i]);
        }
    }
    return best;
}

void ExpectShowsPatternNear(const RawPicture& drawn, int expected, const char* what) {
    SCOPED_TRACE(what);
    const PatternMatch match = ClosestPatternFrame(drawn, expected, kDemoWidth, kDemoHeight);
    // With no frames to compare, match.frame keeps its initial -1. The fatal assertion leaves only
    // this function, before the controls would work on an empty pattern; the calling test goes on.
    ASSERT_GE(match.frame, 0) << "ffmpeg could not render the pattern";
    EXPECT_LT(match.difference, kSamePicture) << "closest frame " << match.frame;
    EXPECT_NEAR(match.frame, expected, 30);
    // Controls: the comparison tells a wrong orientation or channel order apart.
    EXPECT_GT(MeanDifference(drawn, Flipped(match.pattern)), kOtherPicture);
    EXPECT_GT(MeanDifference(drawn, RedBlueSwapped(match.pattern)), kOtherPicture);
    std::printf("[ diff     ] %s frame %d: %.2f flipped %.2f swapped %.2f\n", what, match.frame,
                match.difference, MeanDifference(drawn, Flipped(match.pattern)),
                MeanDifference(drawn, RedBlueSwapped(match.pattern)));
}

class DemoFilePlayback : public testing::TestWithParam<const char*> {
  protected:
    // The draw size has to follow Load, since loading a file drops the size set before. A failed
    // assertion here keeps the test body from running, so the tests can count on a loaded file.
    void SetUp() override {
        m_path = DemoMedia(GetParam());
        ASSERT_FALSE(m_path.empty());
        ASSERT_TRUE(m_backend.Load(m_path));
        m_backend.SetDrawSize(kDemoWidth, kDemoHeight);
    }

    RawPicture Draw() {
        // A new canvas for each call, so a picture left by an earlier paint cannot pass for the
        // new one. The check below is an EXPECT because gtest's ASSERT macros need a function
        // returning void.
        Canvas canvas(kDemoWidth, kDemoHeight);
        EXPECT_EQ(m_backend.DrawFrame(canvas.Context()), 1);
        return canvas.Picture(kDemoWidth, kDemoHeight);
    }

    std::string m_path;
    wxFLVMediaBackend m_backend;
};

}  // namespace

TEST_P(DemoFilePlayback, LoadsPausedAtTheStart) {
    EXPECT_EQ(m_backend.GetState(), wxMEDIASTATE_STOPPED);
    EXPECT_EQ(m_backend.GetVideoSize(), wxSize(kDemoWidth, kDemoHeight));
    EXPECT_NEAR(Ms(m_backend.GetDuration()), kDemoDurationMs, 100);
    EXPECT_LT(Ms(m_backend.GetPosition()), 100);
    ExpectShowsPatternNear(Draw(), 0, "after load");
}

// The player starts playing a file it has just opened, before anything was painted: its first
// paint shows the first frame at once, not nothing until the first played frame comes.
TEST_P(DemoFilePlayback, TheFirstPaintAfterPlayShowsTheFirstFrame) {
    ASSERT_TRUE(m_backend.Play());
    ExpectShowsPatternNear(Draw(), 0, "first paint while playing");
}

TEST_P(DemoFilePlayback, PlaysPausesAndSeeks) {
    // Taken before Play, so the elapsed time is an upper bound for the time played.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_backend.Play());
    EXPECT_EQ(m_backend.GetState(), wxMEDIASTATE_PLAYING);
    // Playing: the position moves on, but never faster than the clock on the wall.
    ASSERT_TRUE(WaitUntil([&] { return Ms(m_backend.GetPosition()) > 300; }, milliseconds(10000)))
        << "the position stays at " << Ms(m_backend.GetPosition());
    // Read again because the position may have moved on since the wait ended. A reading of 320 ms
    // gives frame 320 * 30 / 1000 = 9, and the one-second window of the picture check absorbs what
    // plays between this reading and the paint.
    const std::int64_t played = Ms(m_backend.GetPosition());
    EXPECT_LE(played, ElapsedMs(started) + 200);
    // While playing, the frame painted is the one playing now.
    ExpectShowsPatternNear(Draw(), static_cast<int>(played * 30 / 1000), "while playing");

    EXPECT_TRUE(m_backend.Pause());
    EXPECT_EQ(m_backend.GetState(), wxMEDIASTATE_PAUSED);
    const std::int64_t paused = Ms(m_backend.GetPosition());
    // If the pause did not hold, the position would move on by about 400 ms here, ten times the
    // tolerance.
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_NEAR(Ms(m_backend.GetPosition()), paused, 40);

    EXPECT_TRUE(m_backend.SetPosition(5000));
    EXPECT_NEAR(Ms(m_backend.GetPosition()), 5000, 999);
    ExpectShowsPatternNear(Draw(), 150, "after seeking to 5 s");

    const auto resumedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_backend.Play());
    ASSERT_TRUE(WaitUntil([&] { return Ms(m_backend.GetPosition()) > 5100; }, milliseconds(10000)))
        << "the position stays at " << Ms(m_backend.GetPosition());
    // The seek check above lets playback start from 5999 ms at most; the time since resuming and
    // 200 ms of slack are added to that. After 150 ms the limit is 6349.
    EXPECT_LE(Ms(m_backend.GetPosition()), 5999 + ElapsedMs(resumedAt) + 200);
}

// Positions are cut down to the second, not rounded: 5999 lands on 5000 and 12345 on 12000. A
// negative one is limited to 0, so -1500 does not become -1000. The seeks follow one another on
// the same backend without any playing in between.
TEST_P(DemoFilePlayback, SeeksToTheWholeSecond) {
    struct Case {
        std::int64_t asked;
        std::int64_t landed;
    };
    for (const Case c :
         {Case{999, 0}, Case{1000, 1000}, Case{5999, 5000}, Case{12345, 12000}, Case{-1500, 0}}) {
        SCOPED_TRACE(c.asked);
        EXPECT_TRUE(m_backend.SetPosition(c.asked));
        EXPECT_NEAR(Ms(m_backend.GetPosition()), c.landed, 100);
    }
}

TEST_P(DemoFilePlayback, TheEndLeavesPlayingStateAtTheDuration) {
    m_backend.SetPosition(29000);
    ASSERT_TRUE(m_backend.Play());
    const std::int64_t duration = Ms(m_backend.GetDuration());
    ASSERT_TRUE(
        WaitUntil([&] { return Ms(m_backend.GetPosition()) >= duration; }, milliseconds(8000)))
        << "position stuck at " << Ms(m_backend.GetPosition()) << " of " << duration;
    // Reaching the end changes neither the state nor the position: the backend still reports
    // playing and rests exactly on the duration. The sleep that follows catches a position that
    // runs past the end or falls back a moment later.
    EXPECT_EQ(m_backend.GetState(), wxMEDIASTATE_PLAYING);
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(Ms(m_backend.GetPosition()), duration);
    EXPECT_EQ(m_backend.GetState(), wxMEDIASTATE_PLAYING);

    // Seeking back from the end plays on from there.
    m_backend.Pause();
    m_backend.SetPosition(10000);
    const auto resumedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_backend.Play());
    ASSERT_TRUE(WaitUntil([&] { return Ms(m_backend.GetPosition()) > 10100; }, milliseconds(10000)))
        << "the position stays at " << Ms(m_backend.GetPosition());
    EXPECT_LE(Ms(m_backend.GetPosition()), 10999 + ElapsedMs(resumedAt) + 200);
}

INSTANTIATE_TEST_SUITE_P(DemoFiles, DemoFilePlayback,
                         testing::Values("demo.mp4", "demo.flv", "demo-flv1.flv"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // gtest accepts only letters, digits and underscores in a test name,
                             // so "demo-flv1.flv" becomes "demo_flv1_flv". The cast matters
                             // because isalnum is undefined for a negative char.
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

TEST(FlvMediaBackend, PaintsScaledWhenTheDrawWidthDiffers) {
    const std::string path = DemoMedia("demo.mp4");
    ASSERT_FALSE(path.empty());
    wxFLVMediaBackend backend;
    ASSERT_TRUE(backend.Load(path));
    // 960x540 is 1.5 times 640x360 in both directions, so the picture keeps its shape. The canvas
    // is 40 columns and 20 rows larger, a margin in which the last check would see painting that
    // goes too far.
    backend.SetDrawSize(960, 540);
    Canvas canvas(1000, 560);
    ASSERT_EQ(backend.DrawFrame(canvas.Context()), 1);
    const RawPicture drawn = canvas.Picture(960, 540);
    const std::vector<RawPicture> frames = PatternFrames(0, 1, kDemoWidth, kDemoHeight, 960, 540);
    ASSERT_EQ(frames.size(), 1u);
    const RawPicture& pattern = frames[0];
    const double same = MeanDifference(drawn, pattern);
    std::printf("[ diff     ] scaled %.2f flipped %.2f\n", same,
                MeanDifference(drawn, Flipped(pattern)));
    EXPECT_LT(same, kSamePicture);
    EXPECT_GT(MeanDifference(drawn, Flipped(pattern)), kOtherPicture);
    EXPECT_EQ(canvas.MarkerPixelsOutside(960, 540), 0);
}

TEST(FlvMediaBackend, BeforeAnyLoad) {
    wxFLVMediaBackend backend;
    EXPECT_EQ(backend.GetVideoSize(), wxSize(400, 300));
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_STOPPED);
    EXPECT_EQ(Ms(backend.GetPosition()), 0);
    EXPECT_EQ(Ms(backend.GetDuration()), 0);
    EXPECT_FALSE(backend.Play());
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_STOPPED);
    // SetVolume returns false after a load as well, so the result alone says little. The volume
    // staying at 100 shows that the call has no effect without a file.
    EXPECT_FALSE(backend.SetVolume(30));
    EXPECT_EQ(backend.GetVolume(), 100.0);
    backend.SetDrawSize(640, 360);
    Canvas canvas(64, 36);
    EXPECT_EQ(backend.DrawFrame(canvas.Context()), 0);
    EXPECT_EQ(canvas.MarkerPixelsOutside(0, 0), 0);
}

// One backend goes through the same checks twice, first empty and then with a file, so the answers
// must not depend on whether something is loaded.
TEST(FlvMediaBackend, UnsupportedOperations) {
    wxFLVMediaBackend backend;
    for (int loaded = 0; loaded < 2; ++loaded) {
        SCOPED_TRACE(loaded ? "loaded" : "not loaded");
        if (loaded) {
            const std::string path = DemoMedia("demo.mp4");
            ASSERT_FALSE(path.empty());
            ASSERT_TRUE(backend.Load(path));
        }
        EXPECT_EQ(backend.GetPlaybackRate(), 0.0);
        EXPECT_FALSE(backend.SetPlaybackRate(1.0));
        EXPECT_FALSE(backend.Load(wxURI("file:///tmp/x.flv")));
        EXPECT_FALSE(
            backend.Load(wxURI("http://example.invalid/x.flv"), wxURI("http://proxy.invalid/")));
        EXPECT_TRUE(backend.ShowPlayerControls(wxMEDIACTRLPLAYERCONTROLS_DEFAULT));
        EXPECT_FALSE(backend.IsInterfaceShown());
        EXPECT_EQ(backend.GetDownloadProgress(), 0);
        EXPECT_EQ(backend.GetDownloadTotal(), 0);
    }
}

// The gain is the cube of volume / 100: 50 gives 0.5 * 0.5 * 0.5 = 0.125 and 20 gives 0.008.
// Values outside 0 to 100 are limited first, so 150 reports 100 with gain 1 and -5 reports 0.
TEST(FlvMediaBackend, VolumeFollowsTheCubicCurveAndIsNeverReportedAsSet) {
    const std::string path = DemoMedia("demo.mp4");
    ASSERT_FALSE(path.empty());
    wxFLVMediaBackend backend;
    ASSERT_TRUE(backend.Load(path));
    EXPECT_EQ(backend.GetVolume(), 100.0);
    EXPECT_DOUBLE_EQ(backend.GetOutputGain(), 1.0);
    struct Case {
        double set;
        double reported;
        double gain;
    };
    for (const Case c : {Case{50, 50, 0.125}, Case{0, 0, 0}, Case{100, 100, 1}, Case{20, 20, 0.008},
                         Case{150, 100, 1}, Case{-5, 0, 0}}) {
        SCOPED_TRACE(c.set);
        // False does not mean failure here: the two checks below show that the volume took effect.
        // A caller has to ask GetVolume to learn the result.
        EXPECT_FALSE(backend.SetVolume(c.set));
        EXPECT_EQ(backend.GetVolume(), c.reported);
        EXPECT_NEAR(backend.GetOutputGain(), c.gain, 1e-9);
    }
    // A new file starts at full volume, as the first pipeline did.
    backend.SetVolume(30);
    ASSERT_TRUE(backend.Load(path));
    EXPECT_EQ(backend.GetVolume(), 100.0);
    EXPECT_DOUBLE_EQ(backend.GetOutputGain(), 1.0);
}

TEST(FlvMediaBackend, EachLoadStartsOverWithItsOwnSize) {
    const std::string small = DemoMedia("demo.mp4");
    const std::string large = DemoMedia("demo-1080p.mp4");
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(large.empty());
    wxFLVMediaBackend backend;
    ASSERT_TRUE(backend.Load(small));
    backend.SetDrawSize(kDemoWidth, kDemoHeight);
    {
        Canvas canvas(kDemoWidth, kDemoHeight);
        ASSERT_EQ(backend.DrawFrame(canvas.Context()), 1);
    }
    ASSERT_TRUE(backend.Load(large));
    EXPECT_EQ(backend.GetVideoSize(), wxSize(1920, 1080));
    {
        // The draw size went back to nothing with the load.
        Canvas canvas(64, 36);
        EXPECT_EQ(backend.DrawFrame(canvas.Context()), 0);
        EXPECT_EQ(canvas.MarkerPixelsOutside(0, 0), 0);
    }
    backend.SetDrawSize(1920, 1080);
    Canvas canvas(1920, 1080);
    ASSERT_EQ(backend.DrawFrame(canvas.Context()), 1);
    const std::vector<RawPicture> frames = PatternFrames(0, 1, 1920, 1080);
    ASSERT_EQ(frames.size(), 1u);
    const RawPicture drawn = canvas.Picture(1920, 1080);
    // The demo's HD file carries no colour matrix; decoders take HD as BT.709 while it was
    // encoded as BT.601, which shifts colours by about 9. A frame sheared by a wrong stride or
    // left from the previous file differs by far more.
    const double same = MeanDifference(drawn, frames[0]);
    // kSamePicture would not do, since the colour shift alone is already above 4; 12 leaves some
    // room for codec loss on top of it.
    EXPECT_LT(same, 12.0);
    std::printf("[ diff     ] 1080p frame 0: %.2f\n", same);
}

// One thread commands the backend while another keeps reading it, so the getters have to give
// usable values at any moment, even in the middle of a Load.
TEST(FlvMediaBackend, StatusThreadReadsWhileTheGuiThreadCommands) {
    const std::string path = DemoMedia("demo.mp4");
    const std::string other = DemoMedia("demo-flv1.flv");
    ASSERT_FALSE(path.empty());
    ASSERT_FALSE(other.empty());
    wxFLVMediaBackend backend;
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::atomic<long> outOfRange{0};
    std::thread status([&] {
        while (!stop) {
            const std::int64_t position = Ms(backend.GetPosition());
            const std::int64_t duration = Ms(backend.GetDuration());
            const int state = backend.GetState();
            // wxWidgets numbers the states 0 to 2: stopped, paused, playing. The thread only
            // counts what it sees, and the counts are judged after it has ended.
            if (position < 0 || duration < 0 || state < 0 || state > 2) {
                ++outOfRange;
            }
            ++reads;
        }
    });
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(backend.Load(round % 2 ? other : path));
        backend.SetDrawSize(kDemoWidth, kDemoHeight);
        backend.Play();
        std::this_thread::sleep_for(milliseconds(200));
        backend.Pause();
        backend.SetPosition(3000 * (round + 1));
        backend.Play();
        std::this_thread::sleep_for(milliseconds(100));
        backend.Stop();
        // A failed load ends each round, so the following round also shows that a good file still
        // loads after a failure.
        EXPECT_FALSE(backend.Load(path + ".missing.mp4"));
    }
    // The thread uses the backend and the counters by reference, so it has to end before the
    // totals are read and before those objects are destroyed.
    stop = true;
    status.join();
    EXPECT_GT(reads, 100);
    EXPECT_EQ(outOfRange, 0);
}

// In a URI, '#' and '?' end the path and %20 stands for a space, so a name put into one unescaped
// would lead to a different file.
TEST(FlvMediaBackend, LoadsFilesWhoseNamesNeedEscaping) {
    const std::string demo = DemoMedia("demo.mp4");
    ASSERT_FALSE(demo.empty());
    const std::string dir = FreshTempFolder("names");
    for (const char* name : {"動画 テスト.mp4", "hash#mark.flv", "per%20cent.mp4", "what?;=&.flv",
                             "plus+quote'.mp4"}) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        // symlink fails when the name already exists, hence the fresh folder. Two of the names end
        // in .flv but lead to the mp4 file, so loading cannot rely on the extension.
        ASSERT_EQ(symlink(demo.c_str(), path.c_str()), 0);
        wxFLVMediaBackend backend;
        // The names are UTF-8 bytes. The plain conversion from std::string goes by the current
        // locale and could damage the Japanese characters.
        EXPECT_TRUE(backend.Load(wxString::FromUTF8(path)));
        EXPECT_EQ(backend.GetVideoSize(), wxSize(kDemoWidth, kDemoHeight));
    }
}
