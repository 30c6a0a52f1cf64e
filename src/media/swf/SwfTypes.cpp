/*
 * Composes and applies the affine matrices and colour transforms used in drawing; both Concat
 * overloads fold two steps into one, the inner applied first.
 */
#include "media/swf/SwfTypes.h"

#include <algorithm>
#include <cmath>

SwfMatrix Concat(const SwfMatrix& o, const SwfMatrix& i) {
    SwfMatrix r;
    r.xx = o.xx * i.xx + o.xy * i.yx;
    r.yx = o.yx * i.xx + o.yy * i.yx;
    r.xy = o.xx * i.xy + o.xy * i.yy;
    r.yy = o.yx * i.xy + o.yy * i.yy;
    // The outer step also scales the inner offset: outer scale 2 with offset 5 over inner offset
    // 10 gives 25.
    r.x0 = o.xx * i.x0 + o.xy * i.y0 + o.x0;
    r.y0 = o.yx * i.x0 + o.yy * i.y0 + o.y0;
    return r;
}

// Rounds before clamping, halves away from zero: 127.5 becomes 128, 300 becomes 255.
static std::uint8_t ClampChannel(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

SwfRgba SwfColorTransform::Apply(const SwfRgba& c) const {
    return {ClampChannel(c.r * mult[0] + add[0]), ClampChannel(c.g * mult[1] + add[1]),
            ClampChannel(c.b * mult[2] + add[2]), ClampChannel(c.a * mult[3] + add[3])};
}

bool SwfColorTransform::IsIdentity() const {
    for (int i = 0; i < 4; ++i)
        if (mult[i] != 1 || add[i] != 0) return false;
    return true;
}

// The alpha multiplier is not looked at, so an identity transform passes too.
bool SwfColorTransform::IsAlphaOnly() const {
    for (int i = 0; i < 3; ++i)
        if (mult[i] != 1 || add[i] != 0) return false;
    return add[3] == 0;
}

SwfColorTransform Concat(const SwfColorTransform& o, const SwfColorTransform& i) {
    SwfColorTransform r;
    for (int k = 0; k < 4; ++k) {
        r.mult[k] = o.mult[k] * i.mult[k];
        // Nothing is clamped between the steps: inner add 100 under outer mult 0.5, add 10 gives
        // add 60.
        r.add[k] = o.mult[k] * i.add[k] + o.add[k];
    }
    return r;
}
