// Gradient fills against the colour each pixel should have, worked out from the fill's matrix,
// focal point and spread mode: elliptical, rotated, skewed and focal radials, pad out to the
// shape's corners, reflect and repeat.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SwfDrawingFixtures.h"
#include "SwfRenderProbe.h"

namespace {

// Where (x, y) in stage pixels lies along the gradient, before the spread mode applies.
double GradientPosition(const GradientFixtureCase& c, double x, double y) {
    const SwfMatrix& m = c.matrix;
    const double det = m.xx * m.yy - m.xy * m.yx;
    const double dx = x * 20 - m.x0, dy = y * 20 - m.y0;
    const double u = (m.yy * dx - m.xy * dy) / det / 16384;
    const double v = (-m.yx * dx + m.xx * dy) / det / 16384;
    if (c.type == 0x10) return (u + 1) / 2;
    if (c.type == 0x12) return std::hypot(u, v);
    // On the circle of radius t centred at focal * (1 - t): the ray from the focal point.
    const double f = c.focal, du = u - f, a = 1 - f * f;
    return (du * f + std::sqrt(du * f * du * f + a * (du * du + v * v))) / a;
}

double Spread(double t, int spread) {
    if (spread == 0) return std::clamp(t, 0.0, 1.0);
    if (spread == 2) return t - std::floor(t);
    double r = std::fmod(std::fabs(t), 2.0);
    return r > 1 ? 2 - r : r;
}

// Red at 0 to blue at 1.
SwfRgba RedToBlue(double t) {
    auto c = static_cast<std::uint8_t>(std::lround(255 * t));
    return {static_cast<std::uint8_t>(255 - c), 0, c, 255};
}

TEST(SwfGradient, EveryPixelFollowsTheFillsMatrixFocalPointAndSpread) {
    auto frame = RenderMovie(GradientsMovie(), 0, 250, 110);
    for (const GradientFixtureCase& c : GradientCases()) {
        long wrong = 0;
        std::string first;
        // Inside the rectangle, clear of its antialiased border.
        for (int y = c.y + 1; y < c.y + 39; ++y)
            for (int x = c.x + 1; x < c.x + 39; ++x) {
                // A pixel may take any colour the gradient passes over across its own area.
                int red = 255, blue = 255, redMax = 0, blueMax = 0;
                for (double sy : {0.0, 0.5, 1.0})
                    for (double sx : {0.0, 0.5, 1.0}) {
                        SwfRgba e =
                            RedToBlue(Spread(GradientPosition(c, x + sx, y + sy), c.spread));
                        red = std::min<int>(red, e.r);
                        redMax = std::max<int>(redMax, e.r);
                        blue = std::min<int>(blue, e.b);
                        blueMax = std::max<int>(blueMax, e.b);
                    }
                constexpr int kSlack = 10;
                SwfRgba got = frame->At(x, y);
                bool ok = got.r + kSlack >= red && got.r <= redMax + kSlack &&
                          got.b + kSlack >= blue && got.b <= blueMax + kSlack && got.g <= kSlack;
                if (!ok && wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                            Describe(got);
            }
        EXPECT_EQ(wrong, 0) << c.what << ": first wrong pixel " << first;
    }
}

}  // namespace
