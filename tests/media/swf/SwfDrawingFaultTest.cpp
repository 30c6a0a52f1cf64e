// Drawing faults seen in movies from other authoring tools, each on its fixture movie.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "SwfDrawingFixtures.h"
#include "SwfRenderProbe.h"

namespace {

// The movie also holds a background tag that is one byte short, one inside a sprite and a red one
// in frame 1; none of them may replace the green, 200 being 0xC8.
TEST(SwfDrawingFault, FirstBackgroundColourWinsOverLaterOnes) {
    const Bytes movie = BackgroundColorsMovie();
    for (std::uint32_t frame : {0u, 1u}) {
        auto drawn = RenderMovie(movie, frame, 40, 30);
        EXPECT_EQ(Describe(drawn->At(20, 15)), "#00c800") << "frame " << frame;
    }
}

TEST(SwfDrawingFault, BitmapWithAlphaFillsAShapeInAClipWhoseMatrixAnimates) {
    const Bytes movie = BitmapInAnimatedClipMovie();
    // The green half has alpha 128: the grey keeps 128 x (1 - 128/255), about 64, in each channel,
    // and green adds about 128 to that, giving roughly 191.
    const SwfRgba red{255, 0, 0, 255}, greenOverGrey{64, 191, 64, 255}, grey{128, 128, 128, 255};
    // The shape reaches 16 px from its centre, so the points at 8 and 13 lie on the bitmap, red
    // left and green right, and the two at 22 lie outside and must show the bare background.
    struct Probe {
        double x, y;  // shape pixels
        SwfRgba expect;
    } probes[] = {{-8, -8, red},         {-8, 8, red},  {8, -8, greenOverGrey},
                  {8, 8, greenOverGrey}, {-13, 0, red}, {13, 0, greenOverGrey},
                  {0, 22, grey},         {-22, 0, grey}};
    const auto& matrices = AnimatedClipMatrices();
    for (std::uint32_t f = 0; f < matrices.size(); ++f) {
        auto drawn = RenderMovie(movie, f, 100, 100);
        const SwfMatrix& m = matrices[f];
        for (const Probe& p : probes) {
            // Shape pixels become twips, go through the frame's matrix and come back as the stage
            // pixel holding the point. In frame 1, scaled by 1.5, x -8 gives (1.5 x -160 + 1000) /
            // 20 = 38.
            int x = static_cast<int>(std::floor((m.xx * p.x * 20 + m.xy * p.y * 20 + m.x0) / 20));
            int y = static_cast<int>(std::floor((m.yx * p.x * 20 + m.yy * p.y * 20 + m.y0) / 20));
            SwfRgba got = drawn->At(x, y);
            EXPECT_LE(ColorDistance(got, p.expect), 6)
                << "frame " << f << ", shape point (" << p.x << ", " << p.y << ") at (" << x << ", "
                << y << "): got " << Describe(got) << ", want " << Describe(p.expect);
        }
    }
}

TEST(SwfDrawingFault, Shape4WindingRuleFillsWhereOneFillOverlapsItself) {
    // Two squares of the same fill overlapping in 20..30 x 20..30 px.
    for (bool winding : {false, true}) {
        SwfTestMovie m(50, 50, 12);
        m.Background(SwfRgba{255, 255, 255, 255});
        ShapeBuilder s(4);
        s.Solid(SwfRgba{0, 0, 255, 255}).Style(-1, 1, -1);
        // Both outlines run the same way round, so a point in the overlap has winding number 2:
        // non-zero fills it, while even-odd counts two crossings and leaves the white background.
        s.Rectangle(200, 200, 600, 600).Rectangle(400, 400, 800, 800);
        // Bounds are given as x min, x max, y min, y max, unlike Rectangle, which takes two
        // corners. The last argument, 4, is the flag that selects the winding rule.
        m.DefineShape(1, 4, {200, 800, 200, 800}, s, winding ? 4 : 0);
        SwfTestMovie::Place p;
        p.character = 1;
        m.PlaceObject(p).ShowFrame();
        auto drawn = RenderMovie(m.Build(), 0, 50, 50);
        EXPECT_EQ(Describe(drawn->At(15, 15)), "#0000ff");
        EXPECT_EQ(Describe(drawn->At(25, 25)), winding ? "#0000ff" : "#ffffff")
            << (winding ? "non-zero winding" : "even-odd");
    }
}

TEST(SwfDrawingFault, QualityChoosesAntialiasingAndBitmapSmoothing) {
    struct Case {
        SwfQuality quality;
        const char* scriptQuality;         // what the movie's script sets _quality to ("" nothing)
        int minEdgeLevels, maxEdgeLevels;  // grey levels on the turned square's edges: medium
                                           // samples a 4x4 grid, 16 levels at most
        bool smoothBitmap;
    } cases[] = {{SwfQuality::Low, "", 0, 0, false},
                 {SwfQuality::Medium, "", 2, 16, false},
                 {SwfQuality::High, "", 20, 255, true},
                 // The movie lowers the quality; it cannot raise it above what was asked.
                 {SwfQuality::High, "LOW", 0, 0, false},
                 {SwfQuality::High, "medium", 2, 16, false},
                 {SwfQuality::Low, "HIGH", 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.quality)) + " " + c.scriptQuality);
        auto drawn = RenderMovie(QualityMovie(c.scriptQuality), 0, 100, 50, c.quality);
        // Counts the distinct greys in the left half only, which keeps the checker, starting at x
        // 50, out of the set. The square is turned so that its edges cross pixels at many
        // different coverages; without antialiasing the set stays empty.
        std::set<int> edgeLevels;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                const SwfRgba p = drawn->At(x, y);
                if (p.r > 0 && p.r < 255) edgeLevels.insert(p.r);
            }
        EXPECT_GE(static_cast<int>(edgeLevels.size()), c.minEdgeLevels);
        EXPECT_LE(static_cast<int>(edgeLevels.size()), c.maxEdgeLevels);
        // Between the checker's first two pixels (x 50..70 black, 70..90 white at y 15).
        const SwfRgba between = drawn->At(69, 15);
        // Pixel 69 is the last one inside the black cell. Unsmoothed it stays 0; blended linearly
        // between the cell centres at x 60 and 80 it comes to about 0.475 x 255 = 121.
        EXPECT_EQ(between.r > 10 && between.r < 245, c.smoothBitmap) << Describe(between);
    }
}

// A clip with a scaling grid keeps its corners' size when scaled; its edges and middle stretch.
TEST(SwfDrawingFault, ScalingGridKeepsTheCornersOfAScaledClip) {
    auto frame = RenderMovie(ScalingGridMovie(), 0, 200, 120);
    const SwfRgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    // The gridded clip covers 10..130 x 10..90 and its red corner must stay at 10..20 both ways.
    // Scaled plainly by 3 and 2 it would reach 40 x 30, so the points (25, 15) and (15, 25) would
    // be red. The clip without a grid starts at x 140 and its corner does stretch, down to y 30.
    struct Case {
        int x, y;
        SwfRgba expect;
        const char* what;
    } cases[] = {
        {15, 15, red, "the corner"},
        {25, 15, blue, "right of the corner: it kept its width"},
        {15, 25, blue, "below the corner: it kept its height"},
        {127, 87, blue, "the far corner of the stretched clip"},
        {132, 50, white, "past the clip's scaled width"},
        {70, 50, blue, "the middle"},
        {145, 25, red, "without a grid the corner scales with the clip"},
    };
    for (const Case& c : cases)
        EXPECT_LE(ColorDistance(frame->At(c.x, c.y), c.expect), 3)
            << c.what << " at (" << c.x << ", " << c.y << "): " << Describe(frame->At(c.x, c.y));
}

}  // namespace
