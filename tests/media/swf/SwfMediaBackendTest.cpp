// The Flash backend over telvo's engine: header facts, frame/millisecond conversions, states,
// volume, drawing into the panel's buffer, worker-thread reads while the GUI thread works, and
// the toolkit's keys as a movie sees them.

#include "media/SwfMediaBackend.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <atomic>
#include <thread>

#include "SwfFixtures.h"
#include "SwfRenderProbe.h"
#include "media/MediaCtrl.h"
#include "media/SwfKeyMap.h"

namespace {

// 512x384 at the given rate with `frames` frames.
Bytes Stage512(double fps, int frames, Compression c = Compression::None) {
    SwfTestMovie m(512, 384, fps);
    for (int i = 0; i < frames; ++i) m.ShowFrame();
    return m.Build(c, -1, 15);
}

// The clock is declared before the backend because members are built in order and the backend is
// handed the clock; it is also destroyed after the backend. Starting at 5000 rather than 0 exposes
// a position taken from the clock's absolute reading instead of the time played.
class SwfBackendTest : public ::testing::Test {
  protected:
    ManualTickSource clock{5000};
    wxSWFMediaBackend backend{clock};

    // Load takes a path, so the bytes go through a temporary file. The result is Load's own, which
    // is true even for some files that are not movies.
    bool LoadBytes(const Bytes& bytes, const std::string& name) {
        return backend.Load(wxString::FromUTF8(WriteTempFile(name, bytes)));
    }
};

TEST_F(SwfBackendTest, HeaderFactsWhateverTheCompression) {
    for (Compression c : {Compression::None, Compression::Zlib, Compression::Lzma}) {
        ASSERT_TRUE(LoadBytes(Stage512(24.5, 48, c), "stage512.swf"));
        EXPECT_EQ(backend.GetVideoSize(), wxSize(512, 384));
        // 48 / 24.5 s is 1959.18 ms, cut to whole milliseconds. A rate cut to 24 would give 2000
        // instead.
        EXPECT_EQ(backend.GetDuration(), 1959) << "48 frames at exactly 24.5 fps";
        EXPECT_EQ(backend.GetState(), wxMEDIASTATE_STOPPED);
    }
}

// Conversions use the exact 8.8 rate both ways; whole-number rates give what the integer rate
// gave, and a 29.97 fps movie no longer drifts 3 % from the time its frames play.
TEST_F(SwfBackendTest, PositionsConvertBetweenFramesAndMilliseconds) {
    // SetPosition picks the frame that contains the time, and GetPosition returns that frame's
    // start, both rounded down. At 24.5 fps, 1000 ms is frame 24.5, so frame 24, which starts at
    // 979.59 ms and reads as 979. Times outside the movie are clamped: -300 goes to frame 0, and
    // 100000 to the last frame, 47, at 1918 ms.
    struct Case {
        double fps;
        int frames;
        long long durationMs;
        long long setMs;
        long long expectMs;  // GetPosition afterwards: the frame's start
    } cases[] = {{24.5, 48, 1959, 1000, 979},
                 {24.5, 48, 1959, 1500, 1469},
                 {24.5, 48, 1959, 0, 0},
                 {24.5, 48, 1959, 999, 979},
                 {24.5, 48, 1959, -300, 0},
                 {24.5, 48, 1959, 100000, 1918},
                 {30, 300, 10000, 1000, 1000},
                 {30, 300, 10000, 999, 966},
                 {12, 24, 2000, 1500, 1500},
                 {12, 24, 2000, 1499, 1416},
                 {29.96875, 3000, 100104, 60000, 59995}};
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadBytes(Stage512(c.fps, c.frames), "rate.swf"));
        EXPECT_EQ(backend.GetDuration(), c.durationMs) << c.fps << " fps";
        EXPECT_TRUE(backend.SetPosition(c.setMs));
        EXPECT_EQ(backend.GetPosition(), c.expectMs)
            << c.fps << " fps, SetPosition(" << c.setMs << ")";
    }
}

TEST_F(SwfBackendTest, StatesFollowPlayPauseStopAndTheEnd) {
    ASSERT_TRUE(LoadBytes(Stage512(10, 20), "ten.swf"));
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_STOPPED);
    EXPECT_TRUE(backend.Play());
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_PLAYING);
    // Frames last 100 ms here, so 50 ms leaves the movie on frame 0.
    clock.Advance(50);
    EXPECT_TRUE(backend.Pause());
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_STOPPED) << "paused on frame 0 reads as stopped";
    backend.Play();
    // Whether or not the 50 ms before the pause still count, 730 or 780 ms falls in frame 7, which
    // starts at 700. Nothing ticks the backend between the advance and the read, so the position
    // has to follow from the clock at the moment of asking.
    clock.Advance(730);
    EXPECT_EQ(backend.GetPosition(), 700);
    backend.Pause();
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_PAUSED);
    clock.Advance(10000);
    EXPECT_EQ(backend.GetPosition(), 700) << "paused";
    backend.Play();
    // Far more than the 2000 ms the movie lasts: it must hold on frame 19, which starts at 1900
    // ms, and read as paused although Pause was not called.
    clock.Advance(10000);
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_PAUSED) << "ended on its last frame, no loop";
    EXPECT_EQ(backend.GetPosition(), 1900);
    EXPECT_TRUE(backend.Stop());
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_STOPPED);
    EXPECT_EQ(backend.GetPosition(), 0);
}

// A movie whose clips, scripts or buttons stay alive lives on past its main timeline (a
// one-frame main timeline has a duration under a second); a plain timeline ends at its last
// frame as before.
TEST_F(SwfBackendTest, MoviesThatLiveOnPastTheirDuration) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool playsOn;
    } cases[] = {{"plain frames", Stage512(10, 20), false},
                 {"shapes, one frame", ShapesMovie(), false},
                 {"clip on a one-frame main timeline", OneFrameClipMovie(), true},
                 {"clip on more main frames", SpriteMovie(), true},
                 {"frame scripts", ScriptedClipsMovie(2), true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadBytes(c.bytes, "liveson.swf")) << c.what;
        EXPECT_EQ(backend.PlaysPastDuration(), c.playsOn) << c.what;
        backend.Play();
        // Five seconds beyond the duration, a plain timeline has ended and no longer reads as
        // playing, while a movie that plays on still does.
        clock.Advance(static_cast<std::uint32_t>(backend.GetDuration().GetValue()) + 5000);
        EXPECT_EQ(backend.GetState() == wxMEDIASTATE_PLAYING, c.playsOn) << c.what;
        backend.Stop();
    }
    // The last movie loaded above does play on, so this also checks that loading something else
    // clears the answer.
    EXPECT_TRUE(LoadBytes({'G', 'I', 'F', '8', '9', 'a'}, "notmovie.swf"));
    EXPECT_FALSE(backend.PlaysPastDuration()) << "not a movie";
}

// Paused on its first frame, a movie that lives on keeps what its clips did: it reads as paused,
// so playing again resumes it instead of loading it afresh. Stop still reads as stopped.
TEST_F(SwfBackendTest, ALivingMoviePausedOnItsFirstFrameReadsAsPaused) {
    ASSERT_TRUE(LoadBytes(OneFrameClipMovie(), "oneframe.swf"));
    backend.Play();
    // With a single main frame the position stays 0 however long the movie plays, so frame 0 alone
    // cannot tell stopped from paused. A plain timeline paused there reads as stopped, as the
    // states test above expects.
    clock.Advance(1000);
    backend.Pause();
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_PAUSED);
    EXPECT_EQ(backend.GetPosition(), 0);
    backend.Play();
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_PLAYING);
    backend.Stop();
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_STOPPED);
    // Leaves the movie paused, a state the next load must not carry over.
    backend.Play();
    backend.Pause();
    ASSERT_TRUE(LoadBytes(OneFrameClipMovie(), "oneframe.swf"));
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_STOPPED) << "a load starts stopped";
}

TEST_F(SwfBackendTest, NoMovieAndNotAMovie) {
    EXPECT_EQ(backend.GetVideoSize(), wxSize(400, 300)) << "before any movie";
    EXPECT_EQ(backend.GetState(), wxMEDIASTATE_STOPPED);
    // Files without a movie signature still load successfully, but as an empty movie of size 0x0
    // with no duration. That differs from the 400x300 reported before any load, and from files
    // that start like a movie and then turn out broken, for which Load fails.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {{"\"C\" without \"WS\"", {'C', 'A', 'B', 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                 {"unknown signature", {'G', 'I', 'F', '8', '9', 'a'}},
                 {"empty file", {}}};
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadBytes(c.bytes, "notmovie.swf")) << c.what;
        EXPECT_EQ(backend.GetVideoSize(), wxSize(0, 0)) << c.what;
        EXPECT_EQ(backend.GetPosition(), 0) << c.what << ": frame rate 0 is no divisor";
        EXPECT_EQ(backend.GetDuration(), 0) << c.what;
        EXPECT_TRUE(backend.SetPosition(1000));
        EXPECT_TRUE(backend.Play());
        // The null context means DrawFrame has to return before it makes any cairo call.
        EXPECT_EQ(backend.DrawFrame(nullptr), 0) << c.what << ": nothing to draw";
    }
}

TEST_F(SwfBackendTest, UnreadableFilesFailLoad) {
    EXPECT_FALSE(backend.Load(wxString::FromUTF8("/nonexistent/telvo/movie.swf")));
    // A failed load of a missing file leaves the size given before any movie, not the 0x0 of a
    // file that was read and is no movie.
    EXPECT_EQ(backend.GetVideoSize(), wxSize(400, 300));
    Bytes damaged = ShapesMovie(Compression::Zlib);
    // The first eight bytes (signature, version and length) are never compressed, so they stay
    // intact: the file is still taken for a zlib movie and the failure comes from unpacking its
    // body.
    for (std::size_t i = 8; i < damaged.size(); ++i) damaged[i] = 0xA5;
    EXPECT_FALSE(LoadBytes(damaged, "damaged.swf"));
    // The top five bits of 0xFF give a field width of 31, so the rectangle needs 5 + 4 * 31 = 129
    // bits where only 8 are present.
    Bytes header = {'F', 'W', 'S', 6, 20, 0, 0, 0, 0xFF};  // rectangle cut short
    EXPECT_FALSE(LoadBytes(header, "short.swf"));
}

// Volume here runs from 0 to 100, and 37.5 shows that fractions are kept. OutputVolume gives the
// value in effect, while GetVolume stays 0 whatever was set. The playback rate likewise reads 0,
// and setting it is refused.
TEST_F(SwfBackendTest, VolumeIsAShareOfFullAndNeverReadBack) {
    struct Case {
        double set, expect;
    } cases[] = {{100, 100}, {0, 0}, {50, 50}, {37.5, 37.5}};
    for (const auto& c : cases) {
        EXPECT_TRUE(backend.SetVolume(c.set)) << "accepted before any load too";
        EXPECT_DOUBLE_EQ(backend.OutputVolume(), c.expect);
        EXPECT_EQ(backend.GetVolume(), 0.0);
    }
    EXPECT_EQ(backend.GetPlaybackRate(), 0.0);
    EXPECT_FALSE(backend.SetPlaybackRate(1.0));
}

TEST_F(SwfBackendTest, DrawsTheCurrentFrameScaledToTheDrawSize) {
    ASSERT_TRUE(LoadBytes(ShapesMovie(), "shapes.swf"));
    RenderedFrame buffer(320, 240);
    cairo_t* cr = cairo_create(buffer.Surface());
    // Black is neither the red nor the white expected later, so a pixel that was not painted can
    // be told from one that was.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    EXPECT_EQ(backend.DrawFrame(cr), 0) << "no draw size yet: nothing painted";
    EXPECT_EQ(ColorDistance(buffer.At(60, 50), SwfRgba{0, 0, 0, 255}), 0);
    backend.SetDrawSize(320, 240);
    backend.DrawFrame(cr);
    cairo_destroy(cr);
    // At 2x, buffer pixel (60, 50) is stage pixel (30, 25), and (280, 150) is (140, 75). The
    // tolerance of 2 per channel leaves room for rounding in the drawing.
    EXPECT_LE(ColorDistance(buffer.At(60, 50), SwfRgba{255, 0, 0, 255}), 2) << "red rect at 2x";
    EXPECT_LE(ColorDistance(buffer.At(280, 150), SwfRgba{255, 255, 255, 255}), 2) << "ring hole";
}

// A clock other threads may read while the test advances it.
class SharedTickSource final : public TickSource {
  public:
    std::uint32_t Now() const override { return m_now.load(); }
    void Advance(std::uint32_t ms) { m_now += ms; }

  private:
    std::atomic<std::uint32_t> m_now{0};
};

TEST(SwfBackendThreads, WorkerThreadReadsStayConsistent) {
    SharedTickSource clock;
    wxSWFMediaBackend backend(clock);
    // Asserted before the worker starts: a failed assertion returns from the test, and destroying
    // a thread that was not joined would end the whole program.
    ASSERT_TRUE(backend.Load(wxString::FromUTF8(WriteTempFile("long.swf", Stage512(30, 300)))));
    const long long duration = backend.GetDuration().GetValue();
    std::atomic<bool> done{false};
    std::atomic<long> bad{0}, reads{0};
    // The worker only counts bad readings, and the checks run on the test's thread after the join.
    // A position must lie between 0 and the duration, and a state must be one of wxWidgets' three,
    // 0 to 2.
    std::thread worker([&] {
        while (!done) {
            long long p = backend.GetPosition().GetValue();
            int s = backend.GetState();
            if (p < 0 || p > duration || s < 0 || s > 2) ++bad;
            ++reads;
        }
    });
    while (reads == 0) std::this_thread::yield();
    RenderedFrame buffer(64, 48);
    cairo_t* cr = cairo_create(buffer.Surface());
    backend.SetDrawSize(64, 48);
    // Runs at least 300 rounds and goes on until the worker has made 1000 reads, so a slowly
    // scheduled worker still overlaps with the changes made here.
    for (int i = 0; i < 300 || reads < 1000; ++i) {
        backend.Play();
        clock.Advance(37);
        backend.DrawFrame(cr);
        backend.Pause();
        // The targets spread over 0 to 11999 ms while the movie lasts 10000, so some lie past the
        // end: round 11 asks for 10747.
        backend.SetPosition((i * 977) % 12000);
    }
    cairo_destroy(cr);
    // Must be set before the join, since the worker loops until it sees it.
    done = true;
    worker.join();
    EXPECT_EQ(bad, 0);
    EXPECT_GT(reads, 0);
}

// Here the control creates the backend from its class name, so this covers what the tests above
// bypass: finding the class by name, and passing size, play and stop through the control.
TEST(SwfBackendInControl, LoadsThroughTheMediaControl) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "swf backend test");
    auto* ctrl =
        new MediaCtrl(frame, wxString(), wxSize(100, 100), "wxSWFMediaBackend", "mediaCtrl");
    ASSERT_NE(ctrl->GetBackend(), nullptr);
    EXPECT_TRUE(ctrl->Load(wxString::FromUTF8(WriteTempFile("ctrl.swf", Stage512(24, 48)))));
    EXPECT_EQ(ctrl->GetBestSize(), wxSize(512, 384));
    EXPECT_TRUE(ctrl->Play());
    EXPECT_EQ(ctrl->GetState(), wxMEDIASTATE_PLAYING);
    EXPECT_TRUE(ctrl->Stop());
    EXPECT_EQ(ctrl->GetState(), wxMEDIASTATE_STOPPED);
    // A wxWidgets parent deletes its child windows, so the control goes with the frame and must
    // not be deleted separately.
    delete frame;
}

// Key events name letters in upper case whatever Shift says; the movie's key conditions and
// Key.getAscii see the character typed, Key.getCode the key.
TEST(SwfKeyMap, ToolkitKeysAsTheMovieSeesThem) {
    // The two "a" rows differ only in the shift flag, which alone decides between 'a' and 'A',
    // while the code stays 65. Code and character are separate values: semicolon has code 186 but
    // its own character, and keypad 3 has code 99 yet yields '3' although the toolkit passed no
    // character. Keys that type nothing have ascii 0, and a key unknown to movies gives 0
    // throughout.
    struct Case {
        const char* what;
        int keyCode, character;
        bool shift;
        SwfKey key;  // buttonKey, code, ascii
    } cases[] = {
        {"a", 'A', 'A', false, {'a', 65, 'a'}},
        {"Shift+a", 'A', 'A', true, {'A', 65, 'A'}},
        {"7", '7', '7', false, {'7', 55, '7'}},
        {"space", ' ', ' ', false, {' ', 32, ' '}},
        {"semicolon", ';', ';', false, {';', 186, ';'}},
        {"left arrow", WXK_LEFT, 0, false, {1, 37, 0}},
        {"up arrow", WXK_UP, 0, false, {14, 38, 0}},
        {"Enter", WXK_RETURN, 13, false, {13, 13, 13}},
        {"keypad Enter", WXK_NUMPAD_ENTER, 13, false, {13, 13, 13}},
        {"Escape", WXK_ESCAPE, 27, false, {19, 27, 27}},
        {"Shift alone", WXK_SHIFT, 0, true, {0, 16, 0}},
        {"F5", WXK_F5, 0, false, {0, 116, 0}},
        {"keypad 3", WXK_NUMPAD3, 0, false, {'3', 99, '3'}},
        {"a key a movie cannot see", WXK_MENU, 0, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const SwfKey key = SwfKeyFromToolkit(c.keyCode, c.character, c.shift);
        EXPECT_EQ(key.buttonKey, c.key.buttonKey) << c.what;
        EXPECT_EQ(key.code, c.key.code) << c.what;
        EXPECT_EQ(key.ascii, c.key.ascii) << c.what;
    }
}

}  // namespace
