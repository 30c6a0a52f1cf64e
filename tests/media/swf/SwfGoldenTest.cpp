// Fixture frames against committed golden images. The comparison counts pixels whose largest
// channel difference exceeds kTolerance; it must catch a wrong colour, a missing mask and a
// one-pixel shift, which the second test shows on the same images.

#include <gtest/gtest.h>

#include <functional>

#include "SwfFixtures.h"
#include "SwfRenderProbe.h"
#include "TelvoPaths.h"

namespace {

constexpr int kTolerance = 40;      // antialiasing and codec rounding stay well below
constexpr long kAllowedPixels = 8;  // of 19200

struct Golden {
    const char* file;
    std::function<Bytes()> movie;
};

const Golden kGoldens[] = {
    {"shapes.png", [] { return ShapesMovie(); }},
    {"bitmaps.png", [] { return BitmapsMovie(); }},
    {"mask.png", [] { return MaskMovie(); }},
    {"glyph-text.png", [] { return GlyphTextMovie(); }},
};

std::string GoldenPath(const char* file) {
    return std::string(TELVO_TEST_DATA_DIR) + "/swf/" + file;
}

TEST(SwfGolden, FixtureFramesMatchTheirGoldens) {
    for (const Golden& g : kGoldens) {
        auto golden = LoadPng(GoldenPath(g.file));
        ASSERT_TRUE(golden) << "missing golden " << GoldenPath(g.file);
        auto frame = RenderMovie(g.movie(), 0, golden->Width(), golden->Height());
        ImageDifference d = CompareImages(*frame, *golden, kTolerance);
        ASSERT_TRUE(d.sameSize) << g.file;
        EXPECT_LE(d.differingPixels, kAllowedPixels)
            << g.file << ": first difference at (" << d.firstX << ", " << d.firstY << ")";
        if (d.differingPixels > kAllowedPixels)
            frame->WritePng(std::string(TELVO_BINARY_DIR) + "/swf-actual-" + g.file);
    }
}

// Copies `src` shifted right by dx pixels (the left column repeats).
std::unique_ptr<RenderedFrame> Shifted(const RenderedFrame& src, int dx) {
    auto out = std::make_unique<RenderedFrame>(src.Width(), src.Height());
    cairo_t* cr = cairo_create(out->Surface());
    cairo_set_source_surface(cr, src.Surface(), dx, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

TEST(SwfGolden, ComparisonCatchesShiftWrongColourAndMissingMask) {
    auto shapes = LoadPng(GoldenPath("shapes.png"));
    auto mask = LoadPng(GoldenPath("mask.png"));
    ASSERT_TRUE(shapes && mask);

    auto shifted = Shifted(*shapes, 1);
    EXPECT_GT(CompareImages(*shifted, *shapes, kTolerance).differingPixels, kAllowedPixels)
        << "a one-pixel shift must not pass";

    // The red rectangle drawn orange (255, 80, 0) instead: 80 off in one channel.
    auto frame = RenderMovie(ShapesMovie(), 0, 160, 120);
    cairo_t* cr = cairo_create(frame->Surface());
    cairo_set_source_rgb(cr, 1, 80 / 255.0, 0);
    cairo_rectangle(cr, 10, 10, 40, 30);
    cairo_fill(cr);
    cairo_destroy(cr);
    EXPECT_GT(CompareImages(*frame, *shapes, kTolerance).differingPixels, kAllowedPixels)
        << "a wrong colour must not pass";

    auto unmasked = RenderMovie(MaskMovie(false), 0, 160, 120);
    EXPECT_GT(CompareImages(*unmasked, *mask, kTolerance).differingPixels, kAllowedPixels)
        << "a missing mask must not pass";
}

}  // namespace
