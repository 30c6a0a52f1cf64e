#pragma once
// Maps the player's volume in percent (0..100) onto a linear audio gain (0..1) with the cubic
// curve of desktop volume sliders, so that equal slider steps sound like equal loudness steps.
// Out-of-range percentages are clamped; NaN counts as silence.

#include <algorithm>

inline double VolumePercentToGain(double percent) {
    if (!(percent > 0.0)) {
        return 0.0;
    }
    const double fraction = std::min(percent, 100.0) / 100.0;
    return fraction * fraction * fraction;
}
