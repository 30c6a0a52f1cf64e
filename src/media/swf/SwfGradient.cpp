/*
 * Builds cairo sources for gradient fills and works out single gradient colours where no gradient
 * can be drawn. CreateGradientPattern picks a scale at which the clip's corners fit the
 * rasteriser's range, then adds the stops with the colour transform applied. When the scale
 * collapses, a matrix cannot be inverted or a corner lies too far out, the clip's middle is mapped
 * back into the gradient square, and PositionAt and GradientColorAt turn it into one solid colour.
 */
#include "media/swf/SwfGradient.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfSquare = 16384;    // the gradient square is ±16384 units
constexpr double kPatternLimit = 30000;  // pattern-space coordinates the rasteriser can hold

double SpreadPosition(double t, std::uint8_t spread) {
    if (!std::isfinite(t)) return 1;
    if (spread == 2) return t - std::floor(t);
    if (spread == 1) {
        double r = std::fmod(std::fabs(t), 2.0);
        return r > 1 ? 2 - r : r;
    }
    return std::clamp(t, 0.0, 1.0);
}

// Position along the gradient of the point (u, v) of the gradient square scaled to ±1.
double PositionAt(const SwfFillStyle& fill, double u, double v) {
    if (fill.type == SwfFillStyle::Type::Linear) return (u + 1) / 2;
    if (fill.type == SwfFillStyle::Type::Radial || fill.focal == 0) return std::hypot(u, v);
    // The circle of radius t centred on focal * (1 - t) that passes through the point.
    const double f = fill.focal, du = u - f, a = 1 - f * f;
    // With the focus on or beyond the circle's edge the division below has no usable divisor, so
    // the last colour is taken.
    if (a <= 0) return 1;
    // For focal 0.5 and the point (0.75, 0): du = 0.25, a = 0.75, and (0.125 + 0.25) / 0.75 = 0.5.
    return (du * f + std::sqrt(du * f * du * f + a * (du * du + v * v))) / a;
}

void SetSolid(cairo_pattern_t*& out, const SwfRgba& c) {
    out = cairo_pattern_create_rgba(c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

}  // namespace

// Expects stops in ascending order of ratio; the first stop at or past t ends the search. Between
// ratios 0 and 255, t = 0.5 becomes 127.5 and w 0.5, so red 0 and 200 mix to 100.
SwfRgba GradientColorAt(const SwfFillStyle& fill, double t) {
    if (fill.stops.empty()) return {};
    t = SpreadPosition(t, fill.spread) * 255;
    const auto& stops = fill.stops;
    if (t <= stops.front().ratio) return stops.front().color;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t > stops[i].ratio) continue;
        const SwfGradientStop &a = stops[i - 1], &b = stops[i];
        const double span = b.ratio - a.ratio, w = span > 0 ? (t - a.ratio) / span : 1;
        auto mix = [w](std::uint8_t x, std::uint8_t y) {
            return static_cast<std::uint8_t>(std::lround(x + (y - x) * w));
        };
        return {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                mix(a.color.a, b.color.a)};
    }
    return stops.back().color;
}

cairo_pattern_t* CreateGradientPattern(cairo_t* cr, const SwfFillStyle& fill,
                                       const SwfColorTransform& color) {
    if (fill.stops.empty()) return nullptr;
    cairo_pattern_t* out = nullptr;
    const cairo_matrix_t square = {fill.matrix.xx, fill.matrix.yx, fill.matrix.xy,
                                   fill.matrix.yy, fill.matrix.x0, fill.matrix.y0};
    cairo_matrix_t ctm, device;  // device: gradient square -> device pixels
    cairo_get_matrix(cr, &ctm);
    // Cairo applies the first matrix first: square to user space, then user space to device.
    cairo_matrix_multiply(&device, &square, &ctm);

    // The middle of what may be drawn, for the one-colour fallbacks.
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    double corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (auto& c : corners) cairo_matrix_transform_point(&ctm, &c[0], &c[1]);
    auto fallback = [&]() {
        double u = (corners[0][0] + corners[3][0]) / 2, v = (corners[0][1] + corners[3][1]) / 2;
        cairo_matrix_t inverse = device;
        double t = 0.5;
        if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS) {
            cairo_matrix_transform_point(&inverse, &u, &v);
            t = PositionAt(fill, u / kHalfSquare, v / kHalfSquare);
        }
        SetSolid(out, color.Apply(GradientColorAt(fill, t)));
        return out;
    };

    // Smallest stretch of the square on the device: one pattern unit becomes at most a pixel.
    const double a = device.xx, b = device.xy, c = device.yx, d = device.yy;
    // These are the sum of squares and the product of the matrix's two stretches. For stretches 3
    // and 4: sum 25, det 12, largest sqrt((25 + 7) / 2) = 4, and 12 / 4 = 3 is the smaller one.
    const double sum = a * a + b * b + c * c + d * d, det = std::fabs(a * d - b * c);
    const double largest =
        std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
    const double unitsPerSquare = largest > 0 ? det / largest : 0;  // device px per square unit
    if (!std::isfinite(unitsPerSquare) || unitsPerSquare * kHalfSquare < 1e-3) return fallback();

    // pattern = square * k; the pattern matrix maps user space to pattern space.
    const double k = unitsPerSquare;
    cairo_matrix_t toPattern = square;
    // At k = 0.05 the square's half side of 16384 becomes a radius of 819.2 pattern units.
    cairo_matrix_scale(&toPattern, 1 / k, 1 / k);
    if (cairo_matrix_invert(&toPattern) != CAIRO_STATUS_SUCCESS) return fallback();
    cairo_matrix_t deviceToPattern, inverseCtm = ctm;
    if (cairo_matrix_invert(&inverseCtm) != CAIRO_STATUS_SUCCESS) return fallback();
    cairo_matrix_multiply(&deviceToPattern, &inverseCtm, &toPattern);
    for (auto& corner : corners) {
        double x = corner[0], y = corner[1];
        cairo_matrix_transform_point(&deviceToPattern, &x, &y);
        // The mapping is affine, so four corners within the limit keep the whole clip within it.
        // The negated test also rejects NaN.
        if (!(std::fabs(x) < kPatternLimit && std::fabs(y) < kPatternLimit)) return fallback();
    }

    const double radius = kHalfSquare * k;
    out = fill.type == SwfFillStyle::Type::Linear
              ? cairo_pattern_create_linear(-radius, 0, radius, 0)
              : cairo_pattern_create_radial(fill.focal * radius, 0, 0, 0, 0, radius);
    for (const auto& stop : fill.stops) {
        SwfRgba s = color.Apply(stop.color);
        cairo_pattern_add_color_stop_rgba(out, stop.ratio / 255.0, s.r / 255.0, s.g / 255.0,
                                          s.b / 255.0, s.a / 255.0);
    }
    cairo_pattern_set_matrix(out, &toPattern);
    cairo_pattern_set_extend(out, fill.spread == 1   ? CAIRO_EXTEND_REFLECT
                                  : fill.spread == 2 ? CAIRO_EXTEND_REPEAT
                                                     : CAIRO_EXTEND_PAD);
    return out;
}
