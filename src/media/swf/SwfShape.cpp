/*
 * Decodes shape, morph shape and glyph data into edges with style groups, and blends a morph's two
 * outlines into one for a given ratio. Each parser first puts a style group in the outline, then
 * hands over to ReadShapeRecords, which follows the pen through the bit stream and stamps each
 * edge with the styles in force. Styles, edges and extra groups are paid for from the caller's
 * edge budget before they are stored, so the budget bounds what a file can make. Read errors
 * collect in the reader and are checked between steps; a parser that returns false may leave its
 * output partly filled.
 */
#include "media/swf/SwfShape.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps pen positions within 2^30 either way, so a long run of deltas cannot overflow the 32-bit
// edge fields.
constexpr std::int64_t kCoordLimit = 1 << 30;

std::int32_t ClampCoord(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

bool Spend(SwfEdgeBudget& budget, std::size_t n) {
    // All or nothing: a request larger than what is left takes nothing, and the caller gives up
    // parsing.
    if (budget.left < n) return false;
    budget.left -= n;
    return true;
}

std::size_t StyleCount(SwfReader& r, bool extended) {
    std::size_t n = r.U8();
    // The byte 0xFF announces a 16-bit count where long counts are allowed, so FF 2C 01 means 300.
    // Elsewhere it is simply 255.
    if (n == 0xFF && extended) n = r.U16();
    // Every style takes a byte or more: a count beyond the bytes left cannot be read, and its
    // styles must not be made (tens of thousands of them) before the reads fail.
    if (n > r.Remaining()) {
        r.Fail();
        return 0;
    }
    return n;
}

SwfRgba ReadColor(SwfReader& r, bool alpha) {
    return alpha ? r.Rgba() : r.Rgb();
}

void ReadGradient(SwfReader& r, bool alpha, SwfFillStyle& f) {
    // The matrix before this is packed in bits and may end inside a byte.
    r.AlignByte();
    f.spread = static_cast<std::uint8_t>(r.UB(2));
    r.UB(2);  // interpolation mode: drawn in sRGB always
    // Four bits allow 15 stops at most, so they are not charged to the budget.
    unsigned n = r.UB(4);
    f.stops.resize(n);
    for (auto& s : f.stops) {
        s.ratio = r.U8();
        s.color = ReadColor(r, alpha);
    }
}

void ReadFillStyle(SwfReader& r, int version, SwfFillStyle& f) {
    bool alpha = version >= 3;
    std::uint8_t type = r.U8();
    switch (type) {
        case 0x00:
            f.type = SwfFillStyle::Type::Solid;
            f.color = ReadColor(r, alpha);
            break;
        case 0x10:
        case 0x12:
        case 0x13:
            f.type = type == 0x10   ? SwfFillStyle::Type::Linear
                     : type == 0x12 ? SwfFillStyle::Type::Radial
                                    : SwfFillStyle::Type::Focal;
            f.matrix = r.Matrix();
            ReadGradient(r, alpha, f);
            // The focal point follows the stops and exists for this type alone, so it can only be
            // read here, after the gradient.
            if (type == 0x13) f.focal = std::clamp(r.Fixed8(), -1.0, 1.0);
            break;
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            f.type = SwfFillStyle::Type::Bitmap;
            f.bitmapId = r.U16();
            f.matrix = r.Matrix();
            f.bitmapRepeat = type == 0x40 || type == 0x42;
            f.bitmapSmooth = type == 0x40 || type == 0x41;
            break;
        default:
            r.Fail();  // unknown fill types have unknown sizes
    }
}

void ReadLineStyle(SwfReader& r, int version, SwfLineStyle& l) {
    l.width = r.U16();
    // Before version 4 a line is just a width and a colour, with alpha from version 3 on.
    if (version < 4) {
        l.color = ReadColor(r, version >= 3);
        return;
    }
    l.cap = static_cast<std::uint8_t>(r.UB(2));
    l.join = static_cast<std::uint8_t>(r.UB(2));
    l.hasFill = r.UB(1);
    l.noHScale = r.UB(1);
    l.noVScale = r.UB(1);
    l.pixelHinting = r.UB(1);
    // Unused bits, read only to reach the two fields behind them.
    r.UB(5);
    l.noClose = r.UB(1);
    l.endCap = static_cast<std::uint8_t>(r.UB(2));
    // The limit is in the data only for miter joins; reading it for others would shift all that
    // follows. It is in 256ths, so 768 means 3.0, and less than 1 is raised to 1.
    if (l.join == SwfLineStyle::JoinMiter) l.miterLimit = std::max(1.0, r.U16() / 256.0);
    // A line carries either a fill or a colour, not both.
    if (l.hasFill)
        ReadFillStyle(r, version, l.fill);
    else
        l.color = r.Rgba();
}

bool ReadStyleGroup(SwfReader& r, int version, SwfEdgeBudget& budget, SwfStyleGroup& g) {
    // Version 1 shapes have no long form for the fill count, while the line count below accepts it
    // in every version.
    std::size_t fills = StyleCount(r, version >= 2);
    // Paid before the resize, so a large count fails here and not after its styles have been
    // allocated.
    if (!Spend(budget, fills)) return false;
    g.fills.resize(fills);
    for (auto& f : g.fills) {
        ReadFillStyle(r, version, f);
        if (r.Failed()) return false;
    }
    std::size_t lines = StyleCount(r, true);
    if (!Spend(budget, lines)) return false;
    g.lines.resize(lines);
    for (auto& l : g.lines) {
        ReadLineStyle(r, version, l);
        if (r.Failed()) return false;
    }
    return !r.Failed();
}

std::uint16_t CheckedIndex(std::uint32_t index, std::size_t count) {
    // Indices start at 1 and 0 means no style, so an index equal to the count is still valid. With
    // two styles, 2 stays and 3 becomes 0, which lets later code use the index without checking it
    // against the group.
    return index <= count ? static_cast<std::uint16_t>(index) : 0;
}

// Shape records up to the end record. `version` 0 means glyph records (no new styles).
bool ReadShapeRecords(SwfReader& r, int version, SwfEdgeBudget& budget, SwfShapeOutline& out) {
    // The two widths say how many bits a fill or line index takes in the records that follow,
    // until new styles replace them.
    r.AlignByte();
    unsigned fillBits = r.UB(4);
    unsigned lineBits = r.UB(4);
    std::int64_t x = 0, y = 0;
    // The styles in force carry over from edge to edge until a style record changes them.
    std::uint16_t fill0 = 0, fill1 = 0, line = 0;
    while (!r.Failed()) {
        // A 0 bit starts a style record or the end record; a 1 bit starts an edge.
        if (r.UB(1) == 0) {
            unsigned flags = r.UB(5);
            if (flags == 0) return !r.Failed();
            if (flags & 0x01) {
                unsigned n = r.UB(5);
                // A move gives the position outright, whereas edges add to it.
                x = r.SB(n);
                y = r.SB(n);
            }
            // The indices come before any new styles in the record but refer to those styles, so
            // they are held here and checked only once the group is settled. An index left out
            // keeps its former value.
            std::uint32_t f0 = (flags & 0x02) ? r.UB(fillBits) : fill0;
            std::uint32_t f1 = (flags & 0x04) ? r.UB(fillBits) : fill1;
            std::uint32_t ln = (flags & 0x08) ? r.UB(lineBits) : line;
            // Glyphs and morph outlines pass versions 0 and 1, so this flag has no effect for them
            // and they stay with their one group.
            if ((flags & 0x10) && version >= 2) {
                // An edge stores its group in 16 bits, so the number of groups is capped to keep
                // the last index in range.
                if (out.groups.size() >= 0xFFFF || !Spend(budget, 1)) return false;
                out.groups.emplace_back();
                if (!ReadStyleGroup(r, version, budget, out.groups.back())) return false;
                r.AlignByte();
                // New styles bring new index widths; reading on with the old ones would misread
                // the next records.
                fillBits = r.UB(4);
                lineBits = r.UB(4);
            }
            // Needs at least one group, which is why callers add theirs before calling.
            const SwfStyleGroup& g = out.groups.back();
            fill0 = CheckedIndex(f0, g.fills.size());
            fill1 = CheckedIndex(f1, g.fills.size());
            line = CheckedIndex(ln, g.lines.size());
            continue;
        }
        // Each edge costs one unit, so a long stream of tiny edges ends when the budget does.
        if (!Spend(budget, 1)) return false;
        SwfShapeEdge e;
        e.x0 = ClampCoord(x);
        e.y0 = ClampCoord(y);
        bool straight = r.UB(1);
        // The stored width is two less than the real one: 0 means 2 bits and 15 means 17.
        unsigned n = r.UB(4) + 2;
        if (straight) {
            std::int64_t dx = 0, dy = 0;
            // A 1 bit means both deltas follow. Otherwise the next bit tells a vertical line (1)
            // from a horizontal one (0), and only that delta is stored.
            if (r.UB(1)) {
                dx = r.SB(n);
                dy = r.SB(n);
            } else if (r.UB(1)) {
                dy = r.SB(n);
            } else {
                dx = r.SB(n);
            }
            x = ClampCoord(x + dx);
            y = ClampCoord(y + dy);
        } else {
            // The control point is relative to the pen, and the end point to the control point.
            // From (0, 0), the deltas 10, 0, 0, 10 give control (10, 0) and end (10, 10). The
            // reads must keep this order.
            std::int64_t cx = ClampCoord(x + r.SB(n));
            std::int64_t cy = ClampCoord(y + r.SB(n));
            x = ClampCoord(cx + r.SB(n));
            y = ClampCoord(cy + r.SB(n));
            e.cx = static_cast<std::int32_t>(cx);
            e.cy = static_cast<std::int32_t>(cy);
            e.curved = true;
        }
        e.x1 = static_cast<std::int32_t>(x);
        e.y1 = static_cast<std::int32_t>(y);
        // Style indices start again in each group, so they mean nothing without the group's
        // number.
        e.group = static_cast<std::uint16_t>(out.groups.size() - 1);
        e.fill0 = fill0;
        e.fill1 = fill1;
        e.line = line;
        out.edges.push_back(e);
    }
    // Reached only when the reader failed before an end record.
    return false;
}

void ReadMorphFillStyle(SwfReader& r, SwfFillStyle& s, SwfFillStyle& e) {
    // One type serves both ends of the morph, and the start and end data alternate, so both styles
    // are filled in a single pass.
    std::uint8_t type = r.U8();
    switch (type) {
        case 0x00:
            s.color = r.Rgba();
            e.color = r.Rgba();
            break;
        case 0x10:
        case 0x12:
        case 0x13: {
            s.type = e.type =
                type == 0x10 ? SwfFillStyle::Type::Linear : SwfFillStyle::Type::Radial;
            s.matrix = r.Matrix();
            e.matrix = r.Matrix();
            // Both ends have the same number of stops, 15 at most, which lets LerpFill pair them
            // by position.
            unsigned n = r.U8() & 0x0F;
            s.stops.resize(n);
            e.stops.resize(n);
            for (unsigned i = 0; i < n; ++i) {
                s.stops[i].ratio = r.U8();
                s.stops[i].color = r.Rgba();
                e.stops[i].ratio = r.U8();
                e.stops[i].color = r.Rgba();
            }
            break;
        }
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            s.type = e.type = SwfFillStyle::Type::Bitmap;
            s.bitmapId = e.bitmapId = r.U16();
            s.matrix = r.Matrix();
            e.matrix = r.Matrix();
            s.bitmapRepeat = e.bitmapRepeat = type == 0x40 || type == 0x42;
            s.bitmapSmooth = e.bitmapSmooth = type == 0x40 || type == 0x41;
            break;
        default:
            r.Fail();
    }
}

void ReadMorphLineStyle(SwfReader& r, int version, SwfLineStyle& s, SwfLineStyle& e) {
    s.width = r.U16();
    e.width = r.U16();
    if (version >= 2) {
        // Caps, joins and flags are stored once and shared by both ends; only widths, colours and
        // fills differ.
        s.cap = e.cap = static_cast<std::uint8_t>(r.UB(2));
        s.join = e.join = static_cast<std::uint8_t>(r.UB(2));
        s.hasFill = e.hasFill = r.UB(1);
        s.noHScale = e.noHScale = r.UB(1);
        s.noVScale = e.noVScale = r.UB(1);
        s.pixelHinting = e.pixelHinting = r.UB(1);
        r.UB(5);
        s.noClose = e.noClose = r.UB(1);
        s.endCap = e.endCap = static_cast<std::uint8_t>(r.UB(2));
        if (s.join == SwfLineStyle::JoinMiter)
            s.miterLimit = e.miterLimit = std::max(1.0, r.U16() / 256.0);
        if (s.hasFill) {
            ReadMorphFillStyle(r, s.fill, e.fill);
            // With a fill there are no colours in the data, so going on would eat bytes of the
            // next style.
            return;
        }
    }
    s.color = r.Rgba();
    e.color = r.Rgba();
}

double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

std::uint8_t LerpByte(std::uint8_t a, std::uint8_t b, double t) {
    // With t from 0 to 1 the result lies between the two bytes, so the cast loses nothing: 0 and
    // 255 at one half give 128.
    return static_cast<std::uint8_t>(std::lround(Lerp(a, b, t)));
}

SwfRgba LerpColor(const SwfRgba& a, const SwfRgba& b, double t) {
    return {LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t),
            LerpByte(a.a, b.a, t)};
}

SwfMatrix LerpMatrix(const SwfMatrix& a, const SwfMatrix& b, double t) {
    return {Lerp(a.xx, b.xx, t), Lerp(a.yx, b.yx, t), Lerp(a.xy, b.xy, t),
            Lerp(a.yy, b.yy, t), Lerp(a.x0, b.x0, t), Lerp(a.y0, b.y0, t)};
}

SwfFillStyle LerpFill(const SwfFillStyle& a, const SwfFillStyle& b, double t) {
    // What cannot be blended, such as the type, bitmap and repeat mode, is taken from the start
    // style.
    SwfFillStyle f = a;
    f.color = LerpColor(a.color, b.color, t);
    f.matrix = LerpMatrix(a.matrix, b.matrix, t);
    for (std::size_t i = 0; i < f.stops.size() && i < b.stops.size(); ++i) {
        f.stops[i].ratio = LerpByte(a.stops[i].ratio, b.stops[i].ratio, t);
        f.stops[i].color = LerpColor(a.stops[i].color, b.stops[i].color, t);
    }
    return f;
}

std::int32_t LerpCoord(std::int32_t a, std::int32_t b, double t) {
    return static_cast<std::int32_t>(std::lround(Lerp(a, b, t)));
}

// A straight edge as a curve with its control point in the middle, so it pairs with a curve.
SwfShapeEdge AsCurve(SwfShapeEdge e) {
    if (!e.curved) {
        // Added in 64 bits, as the sum of two 32-bit coordinates may not fit in 32. A control
        // point in the middle leaves the line's path as it was, give or take rounding.
        e.cx = static_cast<std::int32_t>((static_cast<std::int64_t>(e.x0) + e.x1) / 2);
        e.cy = static_cast<std::int32_t>((static_cast<std::int64_t>(e.y0) + e.y1) / 2);
        e.curved = true;
    }
    return e;
}

}  // namespace

bool ParseDefineShape(SwfReader& r, int shapeVersion, SwfEdgeBudget& budget, SwfShape& out) {
    out.bounds = r.Rect();
    if (shapeVersion == 4) {
        r.Rect();                                        // edge bounds
        out.outline.windingFill = (r.U8() & 0x04) != 0;  // the rest only hint at the line styles
    }
    // The shape's first styles form group 0, which the records refer to until they bring new ones.
    out.outline.groups.emplace_back();
    if (!ReadStyleGroup(r, shapeVersion, budget, out.outline.groups.back())) return false;
    return ReadShapeRecords(r, shapeVersion, budget, out.outline);
}

bool ParseDefineMorphShape(SwfReader& r, int version, SwfEdgeBudget& budget, SwfMorphShape& out) {
    out.startBounds = r.Rect();
    out.endBounds = r.Rect();
    if (version == 2) {
        r.Rect();
        r.Rect();
        r.U8();
    }
    std::uint32_t endEdgesOffset = r.U32();
    // The offset to the end edges counts from just behind its own field, so that position is noted
    // before anything else is read.
    std::size_t afterOffset = r.Position();
    std::size_t fills = StyleCount(r, true);
    // Charged twice because each fill is made for the start and for the end.
    if (!Spend(budget, 2 * fills)) return false;
    out.startStyles.fills.resize(fills);
    out.endStyles.fills.resize(fills);
    for (std::size_t i = 0; i < fills && !r.Failed(); ++i)
        ReadMorphFillStyle(r, out.startStyles.fills[i], out.endStyles.fills[i]);
    std::size_t lines = StyleCount(r, true);
    if (!Spend(budget, 2 * lines)) return false;
    out.startStyles.lines.resize(lines);
    out.endStyles.lines.resize(lines);
    for (std::size_t i = 0; i < lines && !r.Failed(); ++i)
        ReadMorphLineStyle(r, version, out.startStyles.lines[i], out.endStyles.lines[i]);
    // The loops above stop early on a failed read, leaving the remaining styles at their defaults,
    // so nothing may be built from them.
    if (r.Failed()) return false;

    SwfShapeOutline start;
    // The group serves to check the style indices in the records; only the edges of this outline
    // are kept.
    start.groups.push_back(out.startStyles);
    if (!ReadShapeRecords(r, 1, budget, start)) return false;
    // The end edges start where the offset says, whatever padding lies before.
    r.AlignByte();
    std::size_t consumed = r.Position() - afterOffset;
    // An offset that points back into data already read is refused, and the subtraction below
    // would wrap around. With offset 100 and 90 bytes consumed, 10 are skipped.
    if (endEdgesOffset < consumed) return false;
    r.Skip(endEdgesOffset - consumed);
    SwfShapeOutline end;
    end.groups.push_back(out.endStyles);
    if (!ReadShapeRecords(r, 1, budget, end)) return false;
    // Edges pair up by position. Extra ones on the longer side are dropped, so both lists have
    // equal length and At can index them together.
    std::size_t n = std::min(start.edges.size(), end.edges.size());
    out.startEdges.assign(start.edges.begin(), start.edges.begin() + n);
    out.endEdges.assign(end.edges.begin(), end.edges.begin() + n);
    return true;
}

bool ParseGlyphShape(SwfReader& r, SwfEdgeBudget& budget, SwfShapeOutline& out) {
    out.groups.assign(1, SwfStyleGroup{});
    // One fill and no lines: a glyph's fill index 1 passes the check, while any line index falls
    // to 0.
    out.groups[0].fills.resize(1);
    return ReadShapeRecords(r, 0, budget, out);
}

SwfShapeOutline SwfMorphShape::At(std::uint16_t ratio) const {
    // Ratio 0 gives the start shape and 65535 the end shape.
    double t = ratio / 65535.0;
    SwfShapeOutline o;
    SwfStyleGroup g;
    // Relies on the start and end lists being equally long, as the parser makes them.
    for (std::size_t i = 0; i < startStyles.fills.size(); ++i)
        g.fills.push_back(LerpFill(startStyles.fills[i], endStyles.fills[i], t));
    for (std::size_t i = 0; i < startStyles.lines.size(); ++i) {
        SwfLineStyle l = startStyles.lines[i];
        const SwfLineStyle& e = endStyles.lines[i];
        // For example, widths 20 and 60 halfway through give 40.
        l.width = static_cast<std::uint16_t>(std::lround(Lerp(l.width, e.width, t)));
        l.color = LerpColor(l.color, e.color, t);
        if (l.hasFill) l.fill = LerpFill(l.fill, e.fill, t);
        g.lines.push_back(l);
    }
    o.groups.push_back(std::move(g));
    o.edges.reserve(startEdges.size());
    for (std::size_t i = 0; i < startEdges.size(); ++i) {
        SwfShapeEdge a = startEdges[i], b = endEdges[i];
        // Only a mixed pair needs converting; two straight edges stay straight in the result.
        if (a.curved != b.curved) {
            a = AsCurve(a);
            b = AsCurve(b);
        }
        // Fill and line indices come from the start edge; those of the end edge are not used.
        SwfShapeEdge e = a;
        e.x0 = LerpCoord(a.x0, b.x0, t);
        e.y0 = LerpCoord(a.y0, b.y0, t);
        e.cx = LerpCoord(a.cx, b.cx, t);
        e.cy = LerpCoord(a.cy, b.cy, t);
        e.x1 = LerpCoord(a.x1, b.x1, t);
        e.y1 = LerpCoord(a.y1, b.y1, t);
        // The result has a single group, the blended one added above.
        e.group = 0;
        o.edges.push_back(e);
    }
    return o;
}
