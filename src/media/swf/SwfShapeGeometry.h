#pragma once
// Drawable form of a shape outline, built once per character: for each style group, one closed
// path per fill style (edges linked into contours with the fill on a consistent side) and one
// path per line style, as Cairo path data in shape twips.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "media/swf/SwfShape.h"

class SwfPath {
  public:
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void Close();
    bool Empty() const { return m_data.empty(); }
    // Appends to the context's current path under its current transformation.
    void AppendTo(cairo_t* cr) const;

  private:
    std::vector<cairo_path_data_t> m_data;
};

struct SwfShapeLayer {
    bool stroke = false;
    std::uint16_t group = 0;
    std::uint16_t style = 0;  // 0-based index into the group's fills or lines
    SwfPath path;
};

struct SwfShapeGeometry {
    std::vector<SwfShapeLayer> layers;  // in drawing order
    // What the edges cover in shape twips (strokes reach further: see SwfStroke); min > max when
    // empty.
    double minX = 1, minY = 1, maxX = 0, maxY = 0;
    // Bitmap fills look the bitmap id up on every frame (ids may be redefined), so a raster of
    // the shape is only good for the frame it was made on.
    bool usesBitmaps = false;
};

SwfShapeGeometry BuildShapeGeometry(const SwfShapeOutline& outline);
