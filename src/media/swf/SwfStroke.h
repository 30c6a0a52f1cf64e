#pragma once
// Strokes of shape line styles, drawn with a round pen in device space so a line keeps one
// thickness whatever the object's matrix: its width scales with the object (by the root mean
// square of the matrix's two stretches) unless the style's no-horizontal / no-vertical scale
// flags keep the object's scale along that axis out; it is never thinner than one device pixel
// (width 0 is such a hairline); pixel hinting lays it on whole pixels.

#include <cairo.h>

#include "media/swf/SwfShape.h"

struct SwfStrokeContext {
    double stageScale = 1;  // device pixels per stage twip, for the non-scaling flags
};

// Thickness of `line` in device pixels under `ctm` (shape twips -> device pixels), at least 1.
double StrokeDeviceWidth(const SwfLineStyle& line, const cairo_matrix_t& ctm,
                         const SwfStrokeContext& context);

// How far the stroke's ink may reach from its path, in device pixels: half its width, more for
// square caps and miter joins.
double StrokeDeviceReach(const SwfLineStyle& line, const cairo_matrix_t& ctm,
                         const SwfStrokeContext& context);

// Strokes and clears the current path with the current source, in the style's caps and joins.
void StrokeCurrentPath(cairo_t* cr, const SwfLineStyle& line, const SwfStrokeContext& context);
