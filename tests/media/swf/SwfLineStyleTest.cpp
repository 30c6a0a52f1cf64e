// Line styles as drawn: thickness under the object's scale and the no-scale flags, the one-pixel
// floor, pixel hinting, and caps and joins that keep their shape (and are not cut off) at any
// scale.

#include <gtest/gtest.h>

#include <cmath>

#include "SwfDrawingFixtures.h"
#include "SwfRenderProbe.h"

namespace {

// Black ink on white, 0 (none) to 1 (full), from the red channel.
double Ink(const RenderedFrame& frame, int x, int y) {
    return (255 - frame.At(x, y).r) / 255.0;
}

TEST(SwfLineStyle, ThicknessFollowsScaleFlagsHairlineFloorAndHinting) {
    auto frame = RenderMovie(LineStylesMovie(), 0, 400, 200);
    for (const LineFixtureCase& c : LineCases()) {
        SCOPED_TRACE(c.what);
        const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
        const int vx = static_cast<int>(c.x + 30);
        double across = 0, along = 0;  // ink summed across the horizontal / vertical segment
        bool crisp = true;
        for (int d = -15; d <= 15; ++d) {
            double h = Ink(*frame, x, y + d), v = Ink(*frame, vx + d, y);
            across += h;
            along += v;
            crisp = crisp && (h < 0.03 || h > 0.97) && (v < 0.03 || v > 0.97);
        }
        EXPECT_NEAR(across, c.expectPx, 0.5) << "horizontal segment";
        EXPECT_NEAR(along, c.expectPx, 0.5) << "vertical segment";
        if (c.flags & ShapeBuilder::kPixelHinting) {
            EXPECT_TRUE(crisp) << "hinted lines fill whole pixels";
        }
    }
}

TEST(SwfLineStyle, CapsAndJoinsKeepTheirShapeAtEveryScale) {
    auto frame = RenderMovie(JoinsMovie(), 0, 200, 100);
    const double half = kJoinAngleDegrees / 2 * M_PI / 180;
    for (const JoinFixtureCase& c : JoinCases()) {
        SCOPED_TRACE(c.what);
        const double width = kJoinWidthPx * c.scale;
        // The miter's tip lies above the vertex; 60 % of the way there is inside a miter and
        // well outside a bevel.
        const double tip = width / 2 / std::sin(half);
        const double inMiter =
            Ink(*frame, static_cast<int>(c.x), static_cast<int>(c.y - 0.6 * tip));
        // A square cap runs on past the right arm's end by half the width.
        const double endX = c.x + kJoinArmPx * c.scale * std::sin(half);
        const double endY = c.y + kJoinArmPx * c.scale * std::cos(half);
        const double pastEnd = 0.3 * width;
        const double inCap = Ink(*frame, static_cast<int>(endX + pastEnd * std::sin(half)),
                                 static_cast<int>(endY + pastEnd * std::cos(half)));
        if (c.miterAndSquare) {
            EXPECT_GT(inMiter, 0.9) << "miter join";
            EXPECT_GT(inCap, 0.9) << "square cap";
        } else {
            EXPECT_LT(inMiter, 0.1) << "bevel join";
            EXPECT_LT(inCap, 0.1) << "no cap";
        }
    }
}

}  // namespace
