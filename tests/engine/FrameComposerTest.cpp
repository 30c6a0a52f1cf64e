// Composing the picture: the source's frame, then the comments, into a surface reused per size.
#include "engine/FrameComposer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FixedSizeMeasurer.h"
#include "engine/CommentEngine.h"
#include "engine/PictureSource.h"
#include "media/FramePainter.h"

namespace {

// The ratio is 16:9 and the halves and quarters used below, 160 x 90 and 80 x 45, come out in
// whole pixels.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

// The backends' own frame painter behind the picture source's two calls, counting its paints.
// It gives no frame numbers, as the SWF backend, whose picture moves without new frames.
class PainterSource : public PictureSource {
  public:
    // Counts the call even when the painter has no frame to show.
    int DrawFrame(cairo_t* cr) override {
        ++paints;
        return painter.Paint(cr);
    }
    void SetDrawSize(int width, int height) override { painter.SetDrawSize(width, height); }
    FramePainter painter;
    int paints = 0;
};

// A width x height BGRx picture whose colour changes along both axes, so scaling and offsets
// show.
std::vector<std::uint8_t> Gradient(int width, int height) {
    // The cast makes the product a size_t before it is multiplied further, so it cannot overflow
    // an int.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
            // The gradients start at 40 and stay below 240 (at width 160 the last column is 40 +
            // 198 = 238), so they fit a byte. No pixel is black, so any black left in a composed
            // picture was not covered by the frame.
            p[0] = static_cast<std::uint8_t>(40 + x * 200 / width);
            p[1] = static_cast<std::uint8_t>(40 + y * 200 / height);
            p[2] = 200;
            p[3] = 0;
        }
    }
    return pixels;
}

// Fraction of the surface's pixels that are exactly black.
double BlackShare(cairo_surface_t* surface) {
    // Cairo may hold back drawing, so the surface must be flushed before its pixels are read
    // directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // Rows are stepped by the stride, in bytes, since cairo may pad them beyond width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    long black = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        // In RGB24 the top byte is unused and may hold anything, so the mask leaves it out. The
        // comparison adds 1 for a black pixel and 0 otherwise.
        for (int x = 0; x < width; ++x) black += (row[x] & 0x00FFFFFF) == 0;
    }
    return double(black) / (double(width) * height);
}

// Surfaces of different sizes count as different. Both must have 32-bit pixels; as in BlackShare,
// only the colour bytes are compared.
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

class FrameComposerTest : public ::testing::Test {
  protected:
    // The draw size is what the painter scales a stored frame to, so it is set before any test
    // paints.
    void SetUp() override { m_source.SetDrawSize(kWidth, kHeight); }

    // A half-size frame, so the painter scales it up to the picture.
    void StoreFrame() {
        const std::vector<std::uint8_t> frame = Gradient(kWidth / 2, kHeight / 2);
        // The last argument is the row length in bytes: 160 pixels of 4 bytes are 640, which is
        // kWidth * 2.
        ASSERT_TRUE(m_source.painter.Store(frame.data(), kWidth / 2, kHeight / 2, kWidth * 2));
    }

    // The returned clock refers to the caller's counter, which must outlive it, but holds its own
    // copy of t. The count shows how often Compose asks for the time.
    std::function<std::int64_t()> CountingClock(int& calls, std::int64_t t = 0) {
        return [&calls, t] {
            ++calls;
            return t;
        };
    }

    PainterSource m_source;
    CommentEngine m_engine;
    FrameComposer m_composer;
};

// The engine is not prepared here and has no comments, so composing must also work with an engine
// in its initial state.
TEST_F(FrameComposerTest, WithoutAFrameThePictureIsBlack) {
    int calls = 0;
    // No source at all, and a source with nothing stored.
    for (PictureSource* source :
         {static_cast<PictureSource*>(nullptr), static_cast<PictureSource*>(&m_source)}) {
        cairo_surface_t* picture =
            m_composer.Compose(kWidth, kHeight, source, m_engine, CountingClock(calls));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(cairo_image_surface_get_format(picture), CAIRO_FORMAT_RGB24);
        EXPECT_EQ(cairo_image_surface_get_width(picture), kWidth);
        EXPECT_EQ(cairo_image_surface_get_height(picture), kHeight);
        EXPECT_DOUBLE_EQ(BlackShare(picture), 1.0);
    }
    EXPECT_EQ(calls, 2);  // comments are still drawn, once per picture
}

// One zero side is enough to refuse. The clock must not be asked either, and Picture() stays null
// because nothing was composed before.
TEST_F(FrameComposerTest, AnEmptySizeComposesNothing) {
    int calls = 0;
    EXPECT_EQ(m_composer.Compose(0, 0, nullptr, m_engine, CountingClock(calls)), nullptr);
    EXPECT_EQ(m_composer.Compose(kWidth, 0, &m_source, m_engine, CountingClock(calls)), nullptr);
    EXPECT_EQ(m_composer.Picture(), nullptr);
    EXPECT_EQ(calls, 0);
}

// The zero black share shows that the half-size frame was scaled over the whole picture. The
// second check paints the same frame straight from the source and wants the same pixels, so the
// composer adds nothing of its own.
TEST_F(FrameComposerTest, ThePictureIsTheSourcesFrame) {
    StoreFrame();
    int calls = 0;
    cairo_surface_t* picture =
        m_composer.Compose(kWidth, kHeight, &m_source, m_engine, CountingClock(calls));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(BlackShare(picture), 0.0);

    cairo_surface_t* direct = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(direct);
    ASSERT_EQ(m_source.DrawFrame(cr), 1);
    // The context is released before the pixels are compared, as it is no longer needed; the
    // surface stays alive through the test's own reference.
    cairo_destroy(cr);
    EXPECT_TRUE(SamePicture(picture, direct));
    // The test made this surface and destroys it; the one from Compose belongs to the composer and
    // is left alone.
    cairo_surface_destroy(direct);
}

// Two pictures of one size must come in the same surface, seen by comparing the pointers. This is
// checked before the larger size is asked for, as that replaces the composer's surface.
TEST_F(FrameComposerTest, TheSurfaceIsMadeOnlyWhenTheSizeChanges) {
    int calls = 0;
    cairo_surface_t* first =
        m_composer.Compose(kWidth, kHeight, nullptr, m_engine, CountingClock(calls));
    cairo_surface_t* again =
        m_composer.Compose(kWidth, kHeight, nullptr, m_engine, CountingClock(calls));
    EXPECT_EQ(first, again);
    EXPECT_EQ(m_composer.SurfacesMade(), 1);
    cairo_surface_t* larger =
        m_composer.Compose(kWidth * 2, kHeight * 2, nullptr, m_engine, CountingClock(calls));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(larger), kWidth * 2);
    EXPECT_EQ(m_composer.SurfacesMade(), 2);
    EXPECT_EQ(m_composer.Picture(), larger);
}

// Widths of 320 and 100 give a speed of 420 / 3000 = 0.14 px/ms. At 5000 ms the three comments
// have moved 140, 126 and 112 pixels, so all of them stand fully inside the picture.
TEST_F(FrameComposerTest, CommentsDueAtTheGivenTimeAreDrawnOverThePicture) {
    m_engine.Prepare(kWidth, kHeight, 1.0);
    m_engine.AllocateRows();
    FixedSizeMeasurer measurer({100, 20});
    for (int i = 0; i < 3; ++i) {
        Comment comment;
        comment.startMs = 4000 + i * 100;
        comment.endMs = comment.startMs + kCommentDurationMs;
        comment.position = CommentPosition::Scroll;
        const std::string text = "comment " + std::to_string(i);
        comment.text = text;  // a view: the engine copies it in AddComment
        comment.colour = &m_engine.Colour(CommentColourId::White);
        m_engine.AddComment(comment, CommentSize::Medium, measurer);
    }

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
        m_engine.SetLimit(c.limit);
        // The times go back and forth between the cases, 5000, -10000 and 5000 again, so the
        // engine is rewound before each one.
        m_engine.Rewind();
        int calls = 0;
        // No frame: whatever is not black is comment text or its shadow.
        cairo_surface_t* picture =
            m_composer.Compose(kWidth, kHeight, nullptr, m_engine, CountingClock(calls, c.t));
        ASSERT_NE(picture, nullptr);
        const double drawn = 1.0 - BlackShare(picture);
        if (c.commentsSeen) {
            // The share of text pixels depends on the font, so only a floor is set: 0.005 of 57600
            // pixels is 288.
            EXPECT_GT(drawn, 0.005) << c.what;
        } else {
            EXPECT_EQ(drawn, 0.0) << c.what;
        }
        EXPECT_EQ(calls, 1) << c.what;
    }
}

// A source that tells when its frame changed, as the video backends do.
class NumberedSource : public PainterSource {
  public:
    // The painter's serial serves as the frame number: unchanged between two pictures, it tells
    // the composer that the frame is the same. PainterSource does not override this, so its
    // pictures cannot be reused.
    std::uint64_t UpdatePicture() override { return painter.Serial(); }
};

// A still comment on top from 4000 to 7000 ms and a scrolling one from 8000 to 11000 ms.
void LoadStillThenScrolling(CommentEngine& engine) {
    // The two comments do not overlap in time, and between 7000 and 8000 ms none shows. That gives
    // the steps below a still picture, an empty one and a moving one in turn.
    engine.Prepare(kWidth, kHeight, 1.0);
    engine.AllocateRows();
    FixedSizeMeasurer measurer({100, 20});
    const CommentPosition positions[] = {CommentPosition::Top, CommentPosition::Scroll};
    for (int i = 0; i < 2; ++i) {
        Comment comment;
        comment.startMs = 4000 + i * 4000;
        comment.endMs = comment.startMs + kCommentDurationMs;
        comment.position = positions[i];
        comment.text = "comment";
        comment.colour = &engine.Colour(CommentColourId::White);
        engine.AddComment(comment, CommentSize::Medium, measurer);
    }
    engine.Rewind();
}

// A picture may be reused only if frame number, size and shown comments are all as before and none
// of the comments moves. Reuse alone could hide a stale picture, so each result is also compared
// with one composed from scratch.
TEST_F(FrameComposerTest, ThePictureIsComposedAgainOnlyWhenSomethingChanged) {
    // The same steps composed in full every time (a source without frame numbers) give the
    // picture the composer must show.
    NumberedSource source;
    PainterSource everyTime;
    // Placing comments changes their rows and x in the engine, so each composer gets its own
    // engine with the same comments.
    CommentEngine engine, freshEngine;
    LoadStillThenScrolling(engine);
    LoadStillThenScrolling(freshEngine);
    FrameComposer fresh;
    // The steps build on each other, since composed is judged against the step before. At 7500 ms
    // the still comment has ended, so the picture must be made again although nothing shows; at
    // 7600 ms the empty picture can stay.
    const struct {
        const char* what;
        std::int64_t t;
        int newFrameSize;  // 0: no new frame
        int width;
        bool composed;
    } steps[] = {
        {"first picture", 5000, kWidth / 2, kWidth, true},
        {"same frame, the still comment", 5016, 0, kWidth, false},
        {"again", 5032, 0, kWidth, false},
        {"a new frame", 5048, kWidth / 2, kWidth, true},
        {"the still comment gone", 7500, 0, kWidth, true},
        {"nothing on the picture", 7600, 0, kWidth, false},
        {"a scrolling comment comes", 8100, 0, kWidth, true},
        {"it moves", 8200, 0, kWidth, true},
        {"it moves with a new frame", 8300, kWidth / 4, kWidth, true},
        {"gone again", 11500, 0, kWidth, true},
        {"a new size", 11600, 0, kWidth / 2, true},
        {"that size again", 11700, 0, kWidth / 2, false},
    };
    for (const auto& step : steps) {
        // Both sources get the same size and the same frame, so the two pictures can differ only
        // through reuse.
        for (PainterSource* s : {static_cast<PainterSource*>(&source), &everyTime}) {
            s->SetDrawSize(step.width, step.width * kHeight / kWidth);
            if (step.newFrameSize) {
                const int w = step.newFrameSize, h = w * kHeight / kWidth;
                const std::vector<std::uint8_t> frame = Gradient(w, h);
                ASSERT_TRUE(s->painter.Store(frame.data(), w, h, w * 4));
            }
        }
        const int height = step.width * kHeight / kWidth;
        // The counters run on over all steps, so each step looks at how much they grew.
        const int paintsBefore = source.paints;
        const int unnumberedBefore = everyTime.paints;
        const long reusedBefore = m_composer.PicturesReused();
        cairo_surface_t* picture =
            m_composer.Compose(step.width, height, &source, engine, [&] { return step.t; });
        // A reused picture must not have painted the source at all, and each step counts as
        // exactly one of composed or reused.
        EXPECT_EQ(source.paints - paintsBefore, step.composed ? 1 : 0) << step.what;
        EXPECT_EQ(m_composer.PicturesReused() - reusedBefore, step.composed ? 0 : 1) << step.what;
        cairo_surface_t* expected =
            fresh.Compose(step.width, height, &everyTime, freshEngine, [&] { return step.t; });
        EXPECT_TRUE(SamePicture(picture, expected)) << step.what;
        // A source that cannot tell is painted every time, still frame or not.
        EXPECT_EQ(everyTime.paints - unnumberedBefore, 1) << step.what;
    }
}

}  // namespace
