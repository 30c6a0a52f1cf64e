// Drawing faults seen in movies from other authoring tools, each on its fixture movie.

#include <gtest/gtest.h>

#include <cmath>

#include "SwfDrawingFixtures.h"
#include "SwfRenderProbe.h"

namespace {

TEST(SwfDrawingFault, FirstBackgroundColourWinsOverLaterOnes) {
    const Bytes movie = BackgroundColorsMovie();
    for (std::uint32_t frame : {0u, 1u}) {
        auto drawn = RenderMovie(movie, frame, 40, 30);
        EXPECT_EQ(Describe(drawn->At(20, 15)), "#00c800") << "frame " << frame;
    }
}

TEST(SwfDrawingFault, BitmapWithAlphaFillsAShapeInAClipWhoseMatrixAnimates) {
    const Bytes movie = BitmapInAnimatedClipMovie();
    const SwfRgba red{255, 0, 0, 255}, greenOverGrey{64, 191, 64, 255}, grey{128, 128, 128, 255};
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
            int x = static_cast<int>(std::floor((m.xx * p.x * 20 + m.xy * p.y * 20 + m.x0) / 20));
            int y = static_cast<int>(std::floor((m.yx * p.x * 20 + m.yy * p.y * 20 + m.y0) / 20));
            SwfRgba got = drawn->At(x, y);
            EXPECT_LE(ColorDistance(got, p.expect), 6)
                << "frame " << f << ", shape point (" << p.x << ", " << p.y << ") at (" << x << ", "
                << y << "): got " << Describe(got) << ", want " << Describe(p.expect);
        }
    }
}

}  // namespace
