#pragma once
// Shape model: fill and line styles in style groups (a shape may start new styles midway) and
// edges in twips, each naming the fill on its left and right and its line, 1-based within its
// group (0 = none). Parsing of DefineShape 1-4, DefineMorphShape 1/2 and glyph shapes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/swf/SwfReader.h"
#include "media/swf/SwfTypes.h"

struct SwfGradientStop {
    std::uint8_t ratio = 0;  // 0..255 along the gradient
    SwfRgba color;
};

struct SwfFillStyle {
    enum class Type { Solid, Linear, Radial, Focal, Bitmap };
    Type type = Type::Solid;
    SwfRgba color;
    SwfMatrix matrix;  // gradient square (-16384..16384) or bitmap pixels -> shape twips
    std::vector<SwfGradientStop> stops;
    std::uint8_t spread = 0;  // 0 pad, 1 reflect, 2 repeat
    double focal = 0;         // -1..1 along the x axis of the gradient square
    std::uint16_t bitmapId = 0;
    bool bitmapRepeat = true;
    bool bitmapSmooth = true;
};

struct SwfLineStyle {
    enum Cap : std::uint8_t { CapRound = 0, CapNone = 1, CapSquare = 2 };
    enum Join : std::uint8_t { JoinRound = 0, JoinBevel = 1, JoinMiter = 2 };
    std::uint16_t width = 0;  // twips; 0 is a hairline
    SwfRgba color;
    std::uint8_t cap = CapRound;     // where each open piece of the line starts
    std::uint8_t endCap = CapRound;  // and where it ends
    std::uint8_t join = JoinRound;
    double miterLimit = 3;
    // DefineShape4: thickness kept when the object is scaled horizontally / vertically, and
    // strokes laid on whole pixels.
    bool noHScale = false, noVScale = false, pixelHinting = false;
    bool noClose = false;
    bool hasFill = false;
    SwfFillStyle fill;  // when hasFill: the stroke is painted with this fill
};

struct SwfStyleGroup {
    std::vector<SwfFillStyle> fills;
    std::vector<SwfLineStyle> lines;
};

struct SwfShapeEdge {
    std::int32_t x0 = 0, y0 = 0;  // start
    std::int32_t cx = 0, cy = 0;  // control point when curved
    std::int32_t x1 = 0, y1 = 0;  // end
    bool curved = false;
    std::uint16_t group = 0;
    std::uint16_t fill0 = 0, fill1 = 0, line = 0;
};

struct SwfShapeOutline {
    std::vector<SwfStyleGroup> groups;
    std::vector<SwfShapeEdge> edges;
    bool windingFill = false;  // DefineShape4: non-zero winding instead of even-odd
};

struct SwfShape {
    SwfRect bounds;
    SwfShapeOutline outline;
};

struct SwfMorphShape {
    SwfRect startBounds, endBounds;
    SwfStyleGroup startStyles, endStyles;
    std::vector<SwfShapeEdge> startEdges, endEdges;  // same length, pairwise

    // The shape at ratio 0..65535 (0 = start, 65535 = end).
    SwfShapeOutline At(std::uint16_t ratio) const;
};

// Remaining edges a movie may still create; parsing fails when it runs out.
struct SwfEdgeBudget {
    std::size_t left;
};

// shapeVersion 1..4 chooses colour and style-count formats. False on truncation or overflow.
bool ParseDefineShape(SwfReader& r, int shapeVersion, SwfEdgeBudget& budget, SwfShape& out);
// version 1 or 2.
bool ParseDefineMorphShape(SwfReader& r, int version, SwfEdgeBudget& budget, SwfMorphShape& out);
// A glyph: records only, its fill is style 1 of a single implicit group.
bool ParseGlyphShape(SwfReader& r, SwfEdgeBudget& budget, SwfShapeOutline& out);
