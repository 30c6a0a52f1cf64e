#pragma once
// Cairo sources for gradient fills (linear, radial, focal; pad, reflect, repeat).
//
// The rasteriser computes gradients in 16.16 fixed point, so pattern-space coordinates of the
// pixels drawn must stay within about ±32000. A gradient square of ±16384 units overflows that
// one radius past its edge (an elliptical gradient along its short axis, a pad area reaching
// the shape's corners) and then nothing is drawn at all. Patterns are therefore built in a space
// where one unit is about a device pixel along the gradient's thinnest direction.

#include <cairo.h>

#include "media/swf/SwfShape.h"
#include "media/swf/SwfTypes.h"

// A new pattern for `fill` (a gradient type) under the context's current transformation, with
// `color` applied to its stops; the caller destroys it. Where even device-pixel units cannot
// reach the pixels that may be drawn (the gradient's centre tens of thousands of pixels away, a
// gradient squeezed to nothing), a solid pattern of the gradient's colour at the middle of what
// is visible. Null when the fill has no stops.
cairo_pattern_t* CreateGradientPattern(cairo_t* cr, const SwfFillStyle& fill,
                                       const SwfColorTransform& color);

// The gradient's colour at position t (0..1 between its first and last stop, spread applied).
SwfRgba GradientColorAt(const SwfFillStyle& fill, double t);
