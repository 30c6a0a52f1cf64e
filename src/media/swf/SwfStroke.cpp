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

cairo_line_cap_t CairoCap(std::uint8_t cap) {
    return cap == SwfLineStyle::CapNone     ? CAIRO_LINE_CAP_BUTT
           : cap == SwfLineStyle::CapSquare ? CAIRO_LINE_CAP_SQUARE
                                            : CAIRO_LINE_CAP_ROUND;
}

// Adds the cap at (x, y) to the path for a line leaving there in direction (dx, dy) (unit):
// the half disc or half square beyond the line's butt end.
void AppendCap(cairo_t* cr, std::uint8_t cap, double x, double y, double dx, double dy,
               double half) {
    if (cap == SwfLineStyle::CapNone) return;
    const double nx = -dy * half, ny = dx * half;  // across the line
    cairo_new_sub_path(cr);
    if (cap == SwfLineStyle::CapSquare) {
        cairo_move_to(cr, x + nx, y + ny);
        cairo_line_to(cr, x + nx + dx * half, y + ny + dy * half);
        cairo_line_to(cr, x - nx + dx * half, y - ny + dy * half);
        cairo_line_to(cr, x - nx, y - ny);
    } else {
        const double along = std::atan2(dy, dx);
        cairo_arc(cr, x, y, half, along - M_PI / 2, along + M_PI / 2);
    }
    cairo_close_path(cr);
}

// Direction from (x0, y0) to (x1, y1) as a unit vector; false when the points coincide.
bool Direction(double x0, double y0, double x1, double y1, double& dx, double& dy) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    if (!(length > 1e-9)) return false;
    dx = (x1 - x0) / length;
    dy = (y1 - y0) / length;
    return true;
}

// Strokes the current (device space) path with butt ends, then puts the start cap on the start
// of every open piece and the end cap on its end. Everything goes through one coverage mask,
// so a translucent line is not darker where a cap meets it.
void StrokeWithTwoCaps(cairo_t* cr, const SwfLineStyle& line, double width) {
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    if (path->status == CAIRO_STATUS_SUCCESS) {
        const double half = width / 2;
        // Per piece: its first point and the next distinct one, its last point and the one
        // before it (curve control points give the tangents at the ends).
        struct Piece {
            bool open = false;
            double x0 = 0, y0 = 0, sx = 0, sy = 0;  // start, and a point it heads to
            bool started = false;
            double px = 0, py = 0, ex = 0, ey = 0;  // a point it comes from, and its end
        } piece;
        auto finish = [&]() {
            double dx, dy;
            if (piece.open && piece.started) {
                if (Direction(piece.sx, piece.sy, piece.x0, piece.y0, dx, dy))
                    AppendCap(cr, line.cap, piece.x0, piece.y0, dx, dy, half);
                if (Direction(piece.px, piece.py, piece.ex, piece.ey, dx, dy))
                    AppendCap(cr, line.endCap, piece.ex, piece.ey, dx, dy, half);
            }
            piece = Piece{};
        };
        // Segments given as their points after the start, the end last.
        auto segment = [&](const cairo_path_data_t* points, int count) {
            for (int k = 0; k < count && !piece.started; ++k)
                if (points[k].point.x != piece.x0 || points[k].point.y != piece.y0) {
                    piece.sx = points[k].point.x;
                    piece.sy = points[k].point.y;
                    piece.started = true;
                }
            const double x = points[count - 1].point.x, y = points[count - 1].point.y;
            double fromX = piece.ex, fromY = piece.ey;
            for (int k = count - 2; k >= 0; --k)
                if (points[k].point.x != x || points[k].point.y != y) {
                    fromX = points[k].point.x;
                    fromY = points[k].point.y;
                    break;
                }
            if (fromX != x || fromY != y) {
                piece.px = fromX;
                piece.py = fromY;
            }
            piece.ex = x;
            piece.ey = y;
        };
        cairo_new_path(cr);
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t* d = &path->data[i];
            switch (d->header.type) {
                case CAIRO_PATH_MOVE_TO:
                    finish();
                    piece.open = true;
                    piece.x0 = piece.ex = d[1].point.x;
                    piece.y0 = piece.ey = d[1].point.y;
                    break;
                case CAIRO_PATH_LINE_TO:
                    segment(d + 1, 1);
                    break;
                case CAIRO_PATH_CURVE_TO:
                    // A curve leaves towards its first control point and arrives from its second.
                    segment(d + 1, 3);
                    break;
                case CAIRO_PATH_CLOSE_PATH:
                    piece.open = false;
                    break;
            }
        }
        finish();
        cairo_fill(cr);
    }
    cairo_path_destroy(path);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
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
    double factor =
        line.cap == SwfLineStyle::CapSquare || line.endCap == SwfLineStyle::CapSquare ? M_SQRT2 : 1;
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
    cairo_set_line_cap(cr, CairoCap(line.cap));
    cairo_set_line_join(cr, line.join == SwfLineStyle::JoinBevel   ? CAIRO_LINE_JOIN_BEVEL
                            : line.join == SwfLineStyle::JoinMiter ? CAIRO_LINE_JOIN_MITER
                                                                   : CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, line.miterLimit);
    if (line.endCap != line.cap)
        StrokeWithTwoCaps(cr, line, width);
    else
        cairo_stroke(cr);
    cairo_restore(cr);
}
