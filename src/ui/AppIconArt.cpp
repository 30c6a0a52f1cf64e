/*
 * Draws the icon with one routine for two outputs: RenderAppIcon gives an ARGB32 bitmap,
 * WriteAppIconSvg an SVG file. Both hand a fresh context to DrawAppIcon, which scales it first, so
 * the coordinates and line widths here are fractions of the icon's side. Shapes drawn later cover
 * earlier ones: the square, then the streaks, then the triangle.
 */
#include "ui/AppIconArt.h"

#include <cairo-svg.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Only leaves the path in cr; the caller fills or strokes it. The arcs go clockwise on screen, as
// y grows downwards, and Cairo joins the end of each to the start of the next with a straight
// side.
void RoundedSquare(cairo_t* cr, double inset, double radius) {
    const double a = inset;
    const double b = 1 - inset;
    // Keeps the first arc from being joined by a line to a point left over from an earlier path.
    cairo_new_sub_path(cr);
    cairo_arc(cr, b - radius, a + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, b - radius, b - radius, radius, 0, kPi / 2);
    cairo_arc(cr, a + radius, b - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, a + radius, a + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// One comment on its way across: a rounded bar fading out to its right.
void Streak(cairo_t* cr, double x, double y, double length, double thickness, double r, double g,
            double b) {
    cairo_pattern_t* fade = cairo_pattern_create_linear(x, 0, x + length, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, r, g, b, 1.0);
    cairo_pattern_add_color_stop_rgba(fade, 1, r, g, b, 0.15);
    cairo_set_source(cr, fade);
    cairo_set_line_width(cr, thickness);
    // Round caps reach half the thickness past each end: from x 0.52 with length 0.30 and
    // thickness 0.075 the bar ends at 0.8575, not 0.82.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + length, y);
    cairo_stroke(cr);
    cairo_pattern_destroy(fade);
}

// The icon in a unit square scaled to size pixels; small sizes simplify the drawing.
void DrawAppIcon(cairo_t* cr, int size) {
    cairo_scale(cr, size, size);

    RoundedSquare(cr, 0.04, 0.2);
    cairo_pattern_t* screen = cairo_pattern_create_linear(0, 0.04, 0, 0.96);
    cairo_pattern_add_color_stop_rgb(screen, 0, 0.17, 0.22, 0.30);
    cairo_pattern_add_color_stop_rgb(screen, 1, 0.07, 0.09, 0.13);
    cairo_set_source(cr, screen);
    // The path is kept, as the pale outline below strokes the same square.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(screen);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_set_line_width(cr, 0.03);
    cairo_stroke(cr);

    // Small icons keep only the boldest streaks so they do not turn to mush.
    const bool small = size < 32;
    // At 16 pixels a thickness of 0.10 is 1.6 pixels, where 0.075 would be only 1.2.
    Streak(cr, 0.52, 0.25, 0.30, small ? 0.10 : 0.075, 1.00, 0.84, 0.30);
    if (!small) Streak(cr, 0.60, 0.50, 0.24, 0.06, 1.0, 1.0, 1.0);
    Streak(cr, 0.46, 0.75, 0.36, small ? 0.10 : 0.075, 1.00, 0.48, 0.62);

    cairo_move_to(cr, 0.20, 0.30);
    cairo_line_to(cr, 0.52, 0.50);
    cairo_line_to(cr, 0.20, 0.70);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.06);
    cairo_set_source_rgb(cr, 0.35, 0.66, 0.95);
    // Stroking the triangle with round joins in its own colour rounds its corners and widens it by
    // 0.03 on each side.
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

}  // namespace

cairo_surface_t* RenderAppIcon(int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    DrawAppIcon(cr, size);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

bool WriteAppIconSvg(const char* path) {
    constexpr int kSvgSize = 256;
    cairo_surface_t* surface = cairo_svg_surface_create(path, kSvgSize, kSvgSize);
    cairo_t* cr = cairo_create(surface);
    DrawAppIcon(cr, kSvgSize);
    cairo_destroy(cr);
    // Finishing writes out what is left of the file, so the status is read after it, to include a
    // failed write, and before the surface is destroyed.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}
