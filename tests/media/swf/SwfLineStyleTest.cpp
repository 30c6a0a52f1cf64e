// Line styles as drawn: thickness under the object's scale and the no-scale flags, the one-pixel
// floor, pixel hinting, and caps and joins that keep their shape (and are not cut off) at any
// scale.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

// Each end of an open line gets its own cap: none ends flush, round reaches half the width
// straight on but not into the corner, square fills the corner too.
TEST(SwfLineStyle, StartAndEndCapsDifferPerEnd) {
    auto frame = RenderMovie(EndCapsMovie(), 0, 200, 100);
    for (const EndCapCase& c : EndCapCases()) {
        for (bool atEnd : {false, true}) {
            const int cap = atEnd ? c.endCap : c.startCap;
            SCOPED_TRACE(std::string(atEnd ? "end" : "start") + " cap " + std::to_string(cap) +
                         " of the line from (" + std::to_string(c.x0) + ", " +
                         std::to_string(c.y0) + ")");
            // Unit vectors: out of the line at this end, and across it.
            const double len = std::hypot(c.x1 - c.x0, c.y1 - c.y0);
            double ox = (c.x1 - c.x0) / len, oy = (c.y1 - c.y0) / len;
            if (!atEnd) {
                ox = -ox;
                oy = -oy;
            }
            const double ex = atEnd ? c.x1 : c.x0, ey = atEnd ? c.y1 : c.y0;
            auto inkAt = [&](double out, double across) {
                // The pixel whose centre lies there.
                const double x = ex + ox * out - oy * across, y = ey + oy * out + ox * across;
                return Ink(*frame, static_cast<int>(std::floor(x)),
                           static_cast<int>(std::floor(y)));
            };
            const bool reaches = cap != 1, corner = cap == 2;
            EXPECT_EQ(inkAt(3, 0) > 0.9, reaches) << "3 px straight on: " << inkAt(3, 0);
            EXPECT_EQ(inkAt(4, 4) > 0.9, corner) << "the corner 4 px on, 4 px aside";
            EXPECT_LT(inkAt(3, 0) > 0.9 ? 0.0 : inkAt(3, 0), 0.1) << "no half-drawn cap";
            EXPECT_GT(inkAt(-3, 4), 0.9) << "the line itself";
        }
    }
}

}  // namespace
