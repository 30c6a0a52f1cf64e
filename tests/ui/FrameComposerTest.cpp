// Composing the picture: the backend's frame, then the comments, into a surface reused per size.
#include "engine/FrameComposer.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstring>

#include "DemoMedia.h"
#include "WxTestApp.h"
#include "engine/CommentEngine.h"
#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"
#include "platform/MessagePresenter.h"

namespace {

// Composes 320 by 180 pictures and reads the resulting Cairo surfaces pixel by pixel. The fixture
// supplies a real media control, a comment engine without comments and a new composer for each
// test. A test passes the media backend or null to Compose, along with a clock that counts how
// often it is asked. Tests that need a video frame call LoadDemo first, and BlackShare and
// SamePicture then judge what was drawn.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

// Fraction of the surface's pixels that are exactly black.
double BlackShare(cairo_surface_t* surface) {
    // Cairo may still hold pending drawing, so the flush has to come before the pixel memory is
    // read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    long black = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        // The top byte of an RGB24 pixel is unused and may hold anything, so it is masked off:
        // 0xFF000000 and 0x00000000 both count as black.
        for (int x = 0; x < width; ++x) black += (row[x] & 0x00FFFFFF) == 0;
    }
    return double(black) / (double(width) * height);
}

// The sizes are compared first, which keeps the loops inside both surfaces. Rows are found through
// each surface's own stride, and a single pixel that differs in colour is enough for false.
bool SamePicture(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int height = cairo_image_surface_get_height(a);
    const int width = cairo_image_surface_get_width(a);
    if (height != cairo_image_surface_get_height(b) || width != cairo_image_surface_get_width(b)) {
        return false;
    }
    for (int y = 0; y < height; ++y) {
        const auto* ra = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
        const auto* rb = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < width; ++x) {
            if ((ra[x] & 0x00FFFFFF) != (rb[x] & 0x00FFFFFF)) return false;
        }
    }
    return true;
}

// A real FLV/MP4 media control in a hidden window of its own.
class FrameComposerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_window = new wxFrame(nullptr, wxID_ANY, "composer test");
        m_media = new MediaCtrl(m_window, wxEmptyString, wxSize(100, 100), "wxFLVMediaBackend",
                                "mediaCtrl");
        // A fatal failure here makes gtest skip the test body, so the tests can use the backend
        // without checking it again. TearDown still runs.
        ASSERT_NE(m_media->GetBackend(), nullptr);
    }
    void TearDown() override {
        m_media->Stop();
        // The media control is a child of this window and goes with it. wxWidgets deletes a
        // destroyed frame later, from the event loop, which is why events are pumped afterwards.
        m_window->Destroy();
        PumpEventsFor(20);
    }

    // Opens the demo video, which leaves its first frame ready to paint.
    bool LoadDemo() {
        const std::string path = DemoMediaFile("demo.mp4");
        // With an empty path DemoMediaFile has already recorded the failure. Only a failed Load is
        // reported by the caller's ASSERT_TRUE alone.
        if (path.empty() || !m_media->Load(wxString::FromUTF8(path))) return false;
        m_media->GetBackend()->SetDrawSize(kWidth, kHeight);
        return true;
    }

    // The returned function keeps a reference to calls, so the counter must outlive it, while t is
    // copied. With t = 5000 every call adds one to calls and returns 5000.
    std::function<std::int64_t()> CountingClock(int& calls, std::int64_t t = 0) {
        return [&calls, t] {
            ++calls;
            return t;
        };
    }

    wxFrame* m_window = nullptr;
    MediaCtrl* m_media = nullptr;
    CommentEngine m_engine;
    // The tests borrow the surfaces this returns and do not destroy them. The fixture is built
    // anew for each test, so SurfacesMade is not carried over from an earlier one.
    FrameComposer m_composer;
};

TEST_F(FrameComposerTest, WithoutAFrameThePictureIsBlack) {
    int calls = 0;
    // No backend at all, and a backend with nothing loaded.
    for (MediaBackendCommonBase* backend :
         {static_cast<MediaBackendCommonBase*>(nullptr), m_media->GetBackend()}) {
        cairo_surface_t* picture =
            m_composer.Compose(kWidth, kHeight, backend, m_engine, CountingClock(calls));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(cairo_image_surface_get_format(picture), CAIRO_FORMAT_RGB24);
        EXPECT_EQ(cairo_image_surface_get_width(picture), kWidth);
        EXPECT_EQ(cairo_image_surface_get_height(picture), kHeight);
        // The exact comparison works because all 57600 pixels must be black, and 57600 / 57600 is
        // exactly 1.0.
        EXPECT_DOUBLE_EQ(BlackShare(picture), 1.0);
    }
    EXPECT_EQ(calls, 2);  // comments are still drawn, once per picture
}

TEST_F(FrameComposerTest, AnEmptySizeComposesNothing) {
    int calls = 0;
    EXPECT_EQ(m_composer.Compose(0, 0, nullptr, m_engine, CountingClock(calls)), nullptr);
    EXPECT_EQ(m_composer.Compose(kWidth, 0, nullptr, m_engine, CountingClock(calls)), nullptr);
    EXPECT_EQ(m_composer.Picture(), nullptr);
    // An empty size has to be turned away before the clock is asked for the time.
    EXPECT_EQ(calls, 0);
}

TEST_F(FrameComposerTest, ThePictureIsTheBackendsFrame) {
    ASSERT_TRUE(LoadDemo());
    int calls = 0;
    cairo_surface_t* picture =
        m_composer.Compose(kWidth, kHeight, m_media->GetBackend(), m_engine, CountingClock(calls));
    ASSERT_NE(picture, nullptr);
    // A picture that ignored the backend would be black all over and score 1.0. Here more than 70
    // percent of the pixels must have some colour.
    EXPECT_LT(BlackShare(picture), 0.3);

    // Draws the backend's frame a second time without the composer, in the same format and size so
    // that the two can be compared pixel by pixel. The video is loaded but not playing.
    cairo_surface_t* direct = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(direct);
    ASSERT_EQ(m_media->GetBackend()->DrawFrame(cr), 1);
    cairo_destroy(cr);
    EXPECT_TRUE(SamePicture(picture, direct));
    cairo_surface_destroy(direct);
}

TEST_F(FrameComposerTest, TheSurfaceIsMadeOnlyWhenTheSizeChanges) {
    int calls = 0;
    cairo_surface_t* first =
        m_composer.Compose(kWidth, kHeight, nullptr, m_engine, CountingClock(calls));
    cairo_surface_t* again =
        m_composer.Compose(kWidth, kHeight, nullptr, m_engine, CountingClock(calls));
    EXPECT_EQ(first, again);
    // The first call makes the surface and the second reuses it, so the count stays at 1. Only the
    // doubled size of 640 by 360 below raises it to 2.
    EXPECT_EQ(m_composer.SurfacesMade(), 1);
    cairo_surface_t* larger =
        m_composer.Compose(kWidth * 2, kHeight * 2, nullptr, m_engine, CountingClock(calls));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(larger), kWidth * 2);
    EXPECT_EQ(m_composer.SurfacesMade(), 2);
    EXPECT_EQ(m_composer.Picture(), larger);
}

TEST_F(FrameComposerTest, CommentsDueAtTheGivenTimeAreDrawnOverThePicture) {
    const std::string video = DemoMediaFile("demo.mp4");
    ASSERT_FALSE(video.empty());
    MessageRecorder messages;
    m_engine.LoadComments(kWidth, kHeight, video, 1.0, messages);
    ASSERT_GT(m_engine.Counters().commentCount, 0) << "demo.xml beside the demo video";

    struct Case {
        const char* what;
        std::int64_t t;
        int limit;
        bool commentsSeen;
    };
    const Case cases[] = {
        {"five seconds in", 5000, 100, true},
        {"before the first comment", -10000, 100, false},
        {"comment limit 0", 5000, 0, false},
    };
    for (const Case& c : cases) {
        // The cases share one engine and their times jump from 5000 back to -10000 and up to 5000
        // again, so each one sets its own limit and rewinds before composing.
        m_engine.SetLimit(c.limit);
        m_engine.Rewind();
        int calls = 0;
        // No frame: whatever is not black is comment text or its shadow.
        cairo_surface_t* picture =
            m_composer.Compose(kWidth, kHeight, nullptr, m_engine, CountingClock(calls, c.t));
        ASSERT_NE(picture, nullptr);
        const double drawn = 1.0 - BlackShare(picture);
        if (c.commentsSeen) {
            // Of 57600 pixels, 0.005 is 288, so a few stray pixels are not enough to pass as
            // comments.
            EXPECT_GT(drawn, 0.005) << c.what;
        } else {
            EXPECT_EQ(drawn, 0.0) << c.what;
        }
    }
}

}  // namespace
