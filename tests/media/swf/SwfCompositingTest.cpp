// Blend modes and filters as drawn: every blend mode over a known backdrop on the stage and
// inside a layer clip; blur, drop shadow and glow spreading where the format says.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "SwfDrawingFixtures.h"
#include "SwfRenderProbe.h"
#include "media/swf/SwfFilters.h"

namespace {

constexpr SwfRgba kWhite{255, 255, 255, 255};

TEST(SwfCompositing, BlendModesOnTheStageAndInsideALayer) {
    auto frame = RenderMovie(BlendModesMovie(), 0, 150, 40);
    const SwfRgba b = kBlendBackdrop, s = kBlendSource;
    struct Case {
        int mode;
        const char* what;
        SwfRgba onStage, inLayer;
    } cases[] = {
        {1, "normal", s, s},
        {2, "layer", s, s},
        {3, "multiply", {78, 59, 49, 255}, {78, 59, 49, 255}},
        {4, "screen", {222, 191, 251, 255}, {222, 191, 251, 255}},
        {5, "lighten", {200, 150, 250, 255}, {200, 150, 250, 255}},
        {6, "darken", {100, 100, 50, 255}, {100, 100, 50, 255}},
        {7, "difference", {100, 50, 200, 255}, {100, 50, 200, 255}},
        {8, "add", {255, 250, 255, 255}, {255, 250, 255, 255}},
        {9, "subtract", {100, 0, 0, 255}, {100, 0, 0, 255}},
        {10, "invert", {55, 155, 205, 255}, {55, 155, 205, 255}},
        {11, "alpha: only in a layer, an opaque square keeps it", b, b},
        {12, "erase: only in a layer, where it clears the clip", b, kWhite},
        {13, "overlay", {188, 118, 98, 255}, {188, 118, 98, 255}},
        {14, "hardlight", {157, 127, 247, 255}, {157, 127, 247, 255}},
    };
    for (const Case& c : cases) {
        const int x = 10 * (c.mode - 1) + 5;
        const SwfRgba stage = frame->At(x, 10), layer = frame->At(x, 30);
        EXPECT_LE(ColorDistance(stage, c.onStage), 3)
            << c.what << " on the stage: got " << Describe(stage) << ", want "
            << Describe(c.onStage);
        EXPECT_LE(ColorDistance(layer, c.inLayer), 3)
            << c.what << " in a layer: got " << Describe(layer) << ", want " << Describe(c.inLayer);
    }
}

TEST(SwfCompositing, BlurDropShadowAndGlowSpreadAroundTheObject) {
    auto frame = RenderMovie(FiltersMovie(), 0, 200, 60);
    auto red = [](const SwfRgba& c) { return c.r > 200 && c.g < 60 && c.b < 60; };
    // Blur: the square (10..30 x 20..40) keeps its colour in its middle, its edge goes half
    // way, and red reaches past the edge but not far.
    EXPECT_TRUE(red(frame->At(20, 30))) << Describe(frame->At(20, 30));
    const SwfRgba edge = frame->At(10, 30), past = frame->At(7, 30), far = frame->At(0, 30);
    EXPECT_GT(edge.g, 80) << Describe(edge);
    EXPECT_LT(edge.g, 180) << Describe(edge);
    EXPECT_LT(past.g, 250) << "blur spreads past the edge: " << Describe(past);
    EXPECT_EQ(Describe(far), "#ffffff") << "a 10 px box reaches 5 px";

    // Drop shadow 10 px away at 45 degrees: dark below-right of the square (80..100 x 20..40),
    // nothing above-left, the square itself on top.
    EXPECT_TRUE(red(frame->At(90, 30))) << Describe(frame->At(90, 30));
    const SwfRgba shadow = frame->At(105, 45), clear = frame->At(77, 17);
    EXPECT_LT(shadow.r, 60) << "shadow: " << Describe(shadow);
    EXPECT_EQ(Describe(clear), "#ffffff");

    // Glow: green around the square (150..170 x 20..40) on every side, the square unchanged.
    EXPECT_TRUE(red(frame->At(160, 30))) << Describe(frame->At(160, 30));
    for (auto [x, y] : {std::pair{147, 30}, {173, 30}, {160, 17}, {160, 43}}) {
        const SwfRgba g = frame->At(x, y);
        EXPECT_TRUE(g.g > g.r + 40 && g.g > g.b + 40)
            << "glow at (" << x << ", " << y << "): " << Describe(g);
    }
}

TEST(SwfCompositing, ColourMatrixConvolutionBevelsAndGradientGlow) {
    auto frame = RenderMovie(MoreFiltersMovie(), 0, 320, 60);
    auto is = [&](int x, int y, auto test) {
        const SwfRgba c = frame->At(x, y);
        return ::testing::AssertionResult(test(c))
               << "at (" << x << ", " << y << "): " << Describe(c);
    };
    auto pureRed = [](const SwfRgba& c) { return ColorDistance(c, {255, 0, 0, 255}) <= 2; };
    auto white = [](const SwfRgba& c) { return ColorDistance(c, {255, 255, 255, 255}) <= 2; };
    // Colour matrix: red and blue change places.
    EXPECT_TRUE(is(20, 30, [](const SwfRgba& c) { return c.b > 250 && c.r < 5 && c.g < 5; }));
    // Convolution [0 0 1]: the square (70..90) shows one pixel further left.
    EXPECT_TRUE(is(69, 30, pureRed)) << "the pixel left of the square takes its colour";
    EXPECT_TRUE(is(88, 30, pureRed));
    EXPECT_TRUE(is(89, 30, white)) << "the last column takes the clear pixel right of it";
    // Bevels (130..150 and 250..270): light on the top-left inner edge, dark on the bottom-right
    // one, the middle and the outside untouched.
    for (int left : {130, 250}) {
        EXPECT_TRUE(is(left + 1, 21, [](const SwfRgba& c) { return c.r > 200 && c.g > 120; }))
            << "highlight";
        EXPECT_TRUE(is(left + 18, 38, [](const SwfRgba& c) { return c.r < 120 && c.g < 40; }))
            << "shadow";
        EXPECT_TRUE(is(left + 10, 30, pureRed));
        EXPECT_TRUE(is(left - 3, 30, white));
    }
    // Gradient glow: green round the square (190..210) on every side, the square unchanged.
    EXPECT_TRUE(is(200, 30, pureRed));
    for (auto [x, y] : {std::pair{187, 30}, {213, 30}, {200, 17}, {200, 43}})
        EXPECT_TRUE(is(x, y, [](const SwfRgba& c) { return c.g > c.r + 40 && c.g > c.b + 40; }));
}

// Extreme but finite matrices: huge cells of opposite sign used to meet as inf - inf in float
// and leave a NaN pixel (drawn black or clear). Each case runs on a three-pixel row of one
// opaque colour, r 200 g 200 b 100, and names the pixel it must give.
TEST(SwfCompositing, ExtremeMatricesGiveFinitePixels) {
    constexpr float kHuge = 3.0e38f, kMax = 3.4028235e38f;
    auto identity = [] {
        std::vector<float> m(20, 0.0f);
        for (int row = 0; row < 4; ++row) m[row * 5 + row] = 1;
        return m;
    };
    auto colourMatrix = [&](int row, std::vector<float> cells) {
        SwfFilter f;
        f.type = SwfFilter::Type::ColorMatrix;
        f.matrix = identity();
        for (int i = 0; i < 5; ++i) f.matrix[row * 5 + i] = cells[i];
        return f;
    };
    auto all = [](float cell) {
        SwfFilter f;
        f.type = SwfFilter::Type::ColorMatrix;
        f.matrix.assign(20, cell);
        return f;
    };
    SwfFilter convolution;
    convolution.type = SwfFilter::Type::Convolution;
    convolution.matrixX = 3;
    convolution.matrixY = 1;
    convolution.matrix = {kHuge, -kHuge, 0};
    convolution.bias = 128;
    SwfFilter tinyDivisor = convolution;
    tinyDivisor.matrix = {0, 1, 0};
    tinyDivisor.divisor = 1e-38f;
    tinyDivisor.bias = -1;
    struct Case {
        const char* what;
        SwfFilter filter;
        std::uint32_t pixel;  // ARGB
    } cases[] = {
        {"identity", colourMatrix(0, {1, 0, 0, 0, 0}), 0xFFC8C864},
        {"red: huge cells cancel, offset stays", colourMatrix(0, {kHuge, -kHuge, 0, 0, 128}),
         0xFF80C864},
        {"red: huge sum saturates", colourMatrix(0, {kMax, kMax, kMax, kMax, kMax}), 0xFFFFC864},
        {"red: huge negative offset", colourMatrix(0, {1, 0, 0, 0, -kMax}), 0xFF00C864},
        {"alpha: huge cells cancel, offset stays", colourMatrix(3, {kHuge, -kHuge, 0, 0, 255}),
         0xFFC8C864},
        {"alpha: cancels to nothing", colourMatrix(3, {kHuge, -kHuge, 0, 0, 0}), 0x00000000},
        {"every cell the largest float", all(kMax), 0xFFFFFFFF},
        {"every cell the most negative float", all(-kMax), 0x00000000},
        {"a NaN cell (refused when read) still gives a pixel", colourMatrix(1, {NAN, 0, 0, 0, 0}),
         0xFFC80064},
        {"convolution: huge cells cancel, bias stays", convolution, 0xFF808080},
        {"convolution: tiny divisor saturates", tinyDivisor, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        cairo_surface_t* row = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 1);
        cairo_surface_flush(row);
        auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(row));
        for (int x = 0; x < 3; ++x) data[x] = 0xFFC8C864;
        cairo_surface_mark_dirty(row);
        ApplySwfFilters(row, {c.filter}, 1.0);
        cairo_surface_flush(row);
        EXPECT_EQ(data[1], c.pixel) << c.what << std::hex << ": got " << data[1];
        cairo_surface_destroy(row);
    }
}

}  // namespace
