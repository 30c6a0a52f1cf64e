/*
 * Checks that a volume percentage becomes a gain by cubing its hundredth, so 80 gives 0.8 x 0.8 x
 * 0.8 = 0.512, with out-of-range values held to 0 or 1 and NaN giving silence.
 */
#include "media/VolumeCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VolumePercentToGain, FollowsTheCubicCurveAndClamps) {
    struct Case {
        double percent;
        double gain;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {100.0, 1.0},
        {50.0, 0.125},
        {10.0, 0.001},
        {80.0, 0.512},
        {-20.0, 0.0},
        {150.0, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {std::numeric_limits<double>::infinity(), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_NEAR(VolumePercentToGain(c.percent), c.gain, 1e-12);
    }
}
