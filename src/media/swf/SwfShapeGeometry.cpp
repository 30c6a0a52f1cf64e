/*
 * Sorts a shape's edges by the styles they name and turns each style's edges into one Cairo path.
 * BuildShapeGeometry walks the edge list group by group, LinkContours joins a fill's edges into
 * closed contours, and LinePath strings a line style's edges together in the order they were
 * recorded. Within a group the fill layers are stored before the line layers, so strokes are drawn
 * over the fills they border. SwfPath gathers the path elements, and AppendTo later hands them to
 * a Cairo context.
 */
#include "media/swf/SwfShapeGeometry.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// The length counts the header itself plus the points after it: 2 for a move or line, 4 for a
// curve, 1 for a close. Cairo steps through the array by this number, so it must match the points
// pushed next.
cairo_path_data_t Header(cairo_path_data_type_t type, int length) {
    cairo_path_data_t d;
    d.header.type = type;
    d.header.length = length;
    return d;
}

cairo_path_data_t Point(double x, double y) {
    cairo_path_data_t d;
    d.point.x = x;
    d.point.y = y;
    return d;
}

// An edge with its direction settled and its style numbers dropped. One shape edge can border two
// fills and is then needed once in each direction.
struct DirectedEdge {
    std::int32_t x0, y0, cx, cy, x1, y1;
    bool curved;
};

DirectedEdge Forward(const SwfShapeEdge& e) {
    return {e.x0, e.y0, e.cx, e.cy, e.x1, e.y1, e.curved};
}
// Swapping the ends is enough: a quadratic curve with the same control point traces the same line
// backwards.
DirectedEdge Reversed(const SwfShapeEdge& e) {
    return {e.x1, e.y1, e.cx, e.cy, e.x0, e.y0, e.curved};
}

// Packs a point into one map key, x in the upper half. Going through uint32 keeps a negative y
// from spreading its sign bits over x: (1, -1) gives 0x00000001FFFFFFFF.
std::uint64_t Key(std::int32_t x, std::int32_t y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           static_cast<std::uint32_t>(y);
}

// Appends only the far end, so the path must already stand at the edge's start. For a curve from
// (0, 0) by control (30, 0) to (30, 30), the cubic's control points are (20, 0) and (30, 10).
void AddEdge(SwfPath& path, const DirectedEdge& e) {
    if (!e.curved) {
        path.LineTo(e.x1, e.y1);
        return;
    }
    // The quadratic curve as the cubic that traces it.
    double c1x = e.x0 + 2.0 / 3.0 * (e.cx - e.x0), c1y = e.y0 + 2.0 / 3.0 * (e.cy - e.y0);
    double c2x = e.x1 + 2.0 / 3.0 * (e.cx - e.x1), c2y = e.y1 + 2.0 / 3.0 * (e.cy - e.y1);
    path.CurveTo(c1x, c1y, c2x, c2y, e.x1, e.y1);
}

// Joins edges end to start into contours; what cannot be joined is closed where it stops.
SwfPath LinkContours(const std::vector<DirectedEdge>& edges) {
    // A multimap, because several contours may meet at one point and so several edges may start
    // there.
    std::unordered_multimap<std::uint64_t, std::size_t> byStart;
    byStart.reserve(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
        byStart.emplace(Key(edges[i].x0, edges[i].y0), i);
    std::vector<bool> used(edges.size(), false);
    SwfPath path;
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (used[first]) continue;
        std::size_t current = first;
        path.MoveTo(edges[first].x0, edges[first].y0);
        const std::uint64_t startKey = Key(edges[first].x0, edges[first].y0);
        while (true) {
            used[current] = true;
            AddEdge(path, edges[current]);
            std::uint64_t endKey = Key(edges[current].x1, edges[current].y1);
            // A contour ends the first time it returns to its starting point, so two loops
            // touching there become two contours. A single curve that ends where it starts is a
            // contour by itself.
            if (endKey == startKey) break;
            auto range = byStart.equal_range(endKey);
            std::size_t next = edges.size();
            for (auto it = range.first; it != range.second; ++it) {
                // The edge that opens a contour is never erased from the map, so a lookup can
                // still meet used edges.
                if (!used[it->second]) {
                    next = it->second;
                    // Taken edges leave the map so later lookups at a busy point need not step
                    // over them. The erase invalidates the iterator, so the loop must be left at
                    // once.
                    byStart.erase(it);
                    break;
                }
            }
            if (next == edges.size()) break;
            current = next;
        }
        path.Close();
    }
    return path;
}

// Edges of one line style in record order; touching edges form one subpath so joins are drawn.
SwfPath LinePath(const std::vector<const SwfShapeEdge*>& edges, bool closeLoops) {
    SwfPath path;
    const SwfShapeEdge* previous = nullptr;
    std::int32_t sx = 0, sy = 0;
    // Closes the current subpath only if its last edge came back to (sx, sy). Otherwise it stays
    // open and gets caps instead of a join there.
    auto finish = [&]() {
        if (previous && closeLoops && previous->x1 == sx && previous->y1 == sy) path.Close();
    };
    for (const SwfShapeEdge* e : edges) {
        // A gap starts a new subpath. The old one must be finished first, while sx and sy still
        // hold its start.
        if (!previous || previous->x1 != e->x0 || previous->y1 != e->y0) {
            finish();
            path.MoveTo(e->x0, e->y0);
            sx = e->x0;
            sy = e->y0;
        }
        AddEdge(path, Forward(*e));
        previous = e;
    }
    // No gap follows the last subpath, so it is finished here.
    finish();
    return path;
}

}  // namespace

void SwfPath::MoveTo(double x, double y) {
    m_data.push_back(Header(CAIRO_PATH_MOVE_TO, 2));
    m_data.push_back(Point(x, y));
}

void SwfPath::LineTo(double x, double y) {
    m_data.push_back(Header(CAIRO_PATH_LINE_TO, 2));
    m_data.push_back(Point(x, y));
}

void SwfPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    m_data.push_back(Header(CAIRO_PATH_CURVE_TO, 4));
    m_data.push_back(Point(x1, y1));
    m_data.push_back(Point(x2, y2));
    m_data.push_back(Point(x3, y3));
}

void SwfPath::Close() {
    m_data.push_back(Header(CAIRO_PATH_CLOSE_PATH, 1));
}

// Cairo's struct wants a mutable pointer, but appending only reads the data. The struct merely
// borrows the vector's storage, so it must not go to cairo_path_destroy.
void SwfPath::AppendTo(cairo_t* cr) const {
    if (m_data.empty()) return;
    cairo_path_t p;
    p.status = CAIRO_STATUS_SUCCESS;
    p.data = const_cast<cairo_path_data_t*>(m_data.data());
    p.num_data = static_cast<int>(m_data.size());
    cairo_append_path(cr, &p);
}

SwfShapeGeometry BuildShapeGeometry(const SwfShapeOutline& outline) {
    SwfShapeGeometry geometry;
    // Kept across groups, so all groups together take a single pass over the edges.
    std::size_t next = 0;  // edges come grouped in group order
    for (std::size_t g = 0; g < outline.groups.size(); ++g) {
        const SwfStyleGroup& group = outline.groups[g];
        std::vector<std::vector<DirectedEdge>> fills(group.fills.size());
        std::vector<std::vector<const SwfShapeEdge*>> lines(group.lines.size());
        for (; next < outline.edges.size() && outline.edges[next].group <= g; ++next) {
            const SwfShapeEdge& e = outline.edges[next];
            if (e.group != g) continue;
            // The right-hand fill runs along the edge, the left-hand one against it, so both
            // see their area on the same side. An edge with the same fill on both sides lies
            // inside that fill.
            if (e.fill0 != e.fill1) {
                // Style numbers are 1-based, so fill1 = 2 goes to fills[1]. Zero or a number past
                // the group's styles adds nothing.
                if (e.fill1 && e.fill1 <= fills.size()) fills[e.fill1 - 1].push_back(Forward(e));
                if (e.fill0 && e.fill0 <= fills.size()) fills[e.fill0 - 1].push_back(Reversed(e));
            }
            if (e.line && e.line <= lines.size()) lines[e.line - 1].push_back(&e);
        }
        for (std::size_t i = 0; i < fills.size(); ++i) {
            // Unused styles get no layer, which is why each layer records its style index.
            if (fills[i].empty()) continue;
            geometry.layers.push_back({false, static_cast<std::uint16_t>(g),
                                       static_cast<std::uint16_t>(i), LinkContours(fills[i])});
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            geometry.layers.push_back({true, static_cast<std::uint16_t>(g),
                                       static_cast<std::uint16_t>(i),
                                       LinePath(lines[i], !group.lines[i].noClose)});
        }
    }
    // Bounds from the edges themselves (control points bound the curves); the file's own bounds
    // are not trusted for this.
    for (const auto& g : outline.groups) {
        for (const auto& l : g.lines)
            if (l.hasFill && l.fill.type == SwfFillStyle::Type::Bitmap) geometry.usesBitmaps = true;
        for (const auto& f : g.fills)
            if (f.type == SwfFillStyle::Type::Bitmap) geometry.usesBitmaps = true;
    }
    bool any = false;
    for (const SwfShapeEdge& e : outline.edges) {
        // A straight edge repeats its start in place of the control point; its unused cx, cy would
        // otherwise stretch the box.
        for (auto [x, y] : {std::pair<double, double>(e.x0, e.y0),
                            {e.x1, e.y1},
                            {e.curved ? e.cx : e.x0, e.curved ? e.cy : e.y0}}) {
            // The first point replaces the empty-box defaults. Otherwise a shape spanning 100 to
            // 200 would keep minX at 1.
            if (!any) {
                geometry.minX = geometry.maxX = x;
                geometry.minY = geometry.maxY = y;
                any = true;
            }
            geometry.minX = std::min(geometry.minX, x);
            geometry.maxX = std::max(geometry.maxX, x);
            geometry.minY = std::min(geometry.minY, y);
            geometry.maxY = std::max(geometry.maxY, y);
        }
    }
    return geometry;
}
