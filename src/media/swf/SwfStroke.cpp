#include "media/swf/SwfStroke.h"

#include <algorithm>
#include <cmath>

namespace {

// Root mean square of the matrix's two singular values: the length a unit of any direction
// gets on average, unchanged by rotation.
double MeanStretch(double xx, double yx, double xy, double yy) {
    return std::sqrt((xx * xx + yx * yx + xy * xy + yy * yy) / 2);
}

// Moves each point of the path to the middle of a pixel (odd widths) or onto a pixel corner
// (even widths), so a hinted line covers whole pixels.
void SnapPath(cairo_t* cr, double width) {
    const bool odd = std::lround(width) % 2 != 0;
    cairo_path_t* path = cairo_copy_path(cr);
    if (path->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < path->num_data; i += path->data[i].header.length)
            for (int k = 1; k < path->data[i].header.length; ++k) {
                cairo_path_data_t& p = path->data[i + k];
                p.point.x = odd ? std::floor(p.point.x) + 0.5 : std::round(p.point.x);
                p.point.y = odd ? std::floor(p.point.y) + 0.5 : std::round(p.point.y);
            }
        cairo_new_path(cr);
        cairo_append_path(cr, path);
    }
    cairo_path_destroy(path);
}

}  // namespace

double StrokeDeviceWidth(const SwfLineStyle& line, const cairo_matrix_t& ctm,
                         const SwfStrokeContext& context) {
    // The object's own scale along each of its axes, with the stage's scale taken out.
    const double stage = context.stageScale > 0 ? context.stageScale : 1;
    double sx = std::hypot(ctm.xx, ctm.yx) / stage, sy = std::hypot(ctm.xy, ctm.yy) / stage;
    double scale = MeanStretch(ctm.xx, ctm.yx, ctm.xy, ctm.yy) / stage;
    if (line.noHScale && line.noVScale)
        scale = 1;
    else if (line.noHScale)
        scale = sy;
    else if (line.noVScale)
        scale = sx;
    const double width = line.width * scale * stage;
    return std::isfinite(width) ? std::max(width, 1.0) : 1.0;
}

double StrokeDeviceReach(const SwfLineStyle& line, const cairo_matrix_t& ctm,
                         const SwfStrokeContext& context) {
    double half = StrokeDeviceWidth(line, ctm, context) / 2;
    double factor = line.cap == SwfLineStyle::CapSquare ? M_SQRT2 : 1;
    if (line.join == SwfLineStyle::JoinMiter) factor = std::max(factor, line.miterLimit);
    return half * factor + 1;
}

void StrokeCurrentPath(cairo_t* cr, const SwfLineStyle& line, const SwfStrokeContext& context) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    double width = StrokeDeviceWidth(line, ctm, context);
    cairo_save(cr);
    // The path is already in device space; the pen is drawn there.
    cairo_identity_matrix(cr);
    if (line.pixelHinting) {
        width = std::max(1.0, std::round(width));
        SnapPath(cr, width);
    }
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, line.cap == SwfLineStyle::CapNone     ? CAIRO_LINE_CAP_BUTT
                           : line.cap == SwfLineStyle::CapSquare ? CAIRO_LINE_CAP_SQUARE
                                                                 : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, line.join == SwfLineStyle::JoinBevel   ? CAIRO_LINE_JOIN_BEVEL
                            : line.join == SwfLineStyle::JoinMiter ? CAIRO_LINE_JOIN_MITER
                                                                   : CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, line.miterLimit);
    cairo_stroke(cr);
    cairo_restore(cr);
}
