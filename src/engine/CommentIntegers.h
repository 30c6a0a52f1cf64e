#pragma once
// The integer conversions of comment layout, defined for every input.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

// Truncates toward zero like a C cast, but keeps out-of-range and NaN values defined.
inline int TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

inline int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}
