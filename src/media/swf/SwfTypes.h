#pragma once
// Plain value types of the movie format: colours, rectangles and matrices in twips, colour
// transforms. Twips are 1/20 of a pixel.

#include <cstdint>

struct SwfRgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const SwfRgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct SwfRect {
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0 (the same layout as cairo_matrix_t).
struct SwfMatrix {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
};

// Applies `inner` first, then `outer`.
SwfMatrix Concat(const SwfMatrix& outer, const SwfMatrix& inner);

// c' = clamp(c * mult + add) per channel (r, g, b, a); add in 0..255 units.
struct SwfColorTransform {
    double mult[4] = {1, 1, 1, 1};
    double add[4] = {0, 0, 0, 0};

    SwfRgba Apply(const SwfRgba& c) const;
    bool IsIdentity() const;
    // True when only the alpha multiplier differs from identity.
    bool IsAlphaOnly() const;
};

// Applies `inner` first, then `outer`.
SwfColorTransform Concat(const SwfColorTransform& outer, const SwfColorTransform& inner);
