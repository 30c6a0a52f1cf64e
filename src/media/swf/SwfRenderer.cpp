/*
 * Paints a display list into a cairo context, scaled and centred in the given size. Draw sets the
 * frame and stage scale that the deeper calls read, then DrawRange resolves clip layers,
 * DrawObject handles colour, filters and blending, and DrawCharacter picks the routine for the
 * character's kind, going back to DrawRange or DrawObject for the children of clips and buttons.
 * The Mode passed down carries the accumulated colour transform and whether a mask or a blended
 * layer is being drawn. Geometry and glyph paths are built on first use and cached under the
 * address of the movie's own objects, so those must stay where they are while the renderer lives.
 */
#include "media/swf/SwfRenderer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/swf/SwfBlend.h"
#include "media/swf/SwfFilters.h"
#include "media/swf/SwfGradient.h"
#include "media/swf/SwfLimits.h"
#include "media/swf/SwfStroke.h"

namespace {

cairo_matrix_t ToCairo(const SwfMatrix& m) {
    // Cairo's field order is xx, yx, xy, yy, x0, y0: the two skew terms are not in the order the
    // names might suggest, and swapping them would turn rotations the other way.
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// Cairo refuses singular or non-finite matrices and then stops drawing altogether; objects
// scaled to nothing (common at the start of a tween) are simply not drawn.
bool Drawable(const SwfMatrix& m) {
    double det = m.xx * m.yy - m.xy * m.yx;
    // An infinity or NaN in any of the four linear terms makes the determinant non-finite too, so
    // only the offsets need a test of their own.
    return std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(m.x0) &&
           std::isfinite(m.y0);
}

// The rasteriser keeps gradient and image geometry in 16.16 fixed point; outside that range it
// fails and leaves the context unusable. `pattern` maps pattern space to user space; `corners`
// are pattern-space points that must land within range on the device (none for repeating images).
bool PatternFitsDevice(cairo_t* cr, const cairo_matrix_t& pattern, const double (*corners)[2],
                       int cornerCount) {
    constexpr double kLimit = 30000;
    cairo_matrix_t ctm, device;
    cairo_get_matrix(cr, &ctm);
    // Cairo applies the first factor first: pattern space to user space, then user space to the
    // device.
    cairo_matrix_multiply(&device, &pattern, &ctm);
    for (int i = 0; i < cornerCount; ++i) {
        double x = corners[i][0], y = corners[i][1];
        cairo_matrix_transform_point(&device, &x, &y);
        // Written as a negated "less than" so that NaN coordinates are refused as well.
        if (!(std::fabs(x) < kLimit && std::fabs(y) < kLimit)) return false;
    }
    // Sampling a pattern goes from device back to pattern space, so the inverse must exist and its
    // terms must fit too: an image shrunk to almost nothing has huge ones. With no corners to
    // check, this is the only test made.
    if (cairo_matrix_invert(&device) != CAIRO_STATUS_SUCCESS) return false;
    for (double v : {device.xx, device.yx, device.xy, device.yy})
        if (!(std::fabs(v) < kLimit)) return false;
    return true;
}

void SetColor(cairo_t* cr, const SwfRgba& c) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

// A copy of the surface with the colour transform applied to each pixel.
cairo_surface_t* TransformedCopy(cairo_surface_t* src, const SwfColorTransform& cx) {
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // On failure the caller gets a surface in an error state, which it still has to destroy.
    if (cairo_surface_status(dst) != CAIRO_STATUS_SUCCESS) return dst;
    // Pending drawing must reach the pixels before they are read directly; the matching mark_dirty
    // below tells cairo that the copy was written behind its back.
    cairo_surface_flush(src);
    const unsigned char* in = cairo_image_surface_get_data(src);
    unsigned char* out = cairo_image_surface_get_data(dst);
    int sin = cairo_image_surface_get_stride(src), sout = cairo_image_surface_get_stride(dst);
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(in + y * sin);
        auto* d = reinterpret_cast<std::uint32_t*>(out + y * sout);
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = s[x];
            std::uint32_t a = p >> 24;
            SwfRgba c{0, 0, 0, static_cast<std::uint8_t>(a)};
            // Cairo stores colours multiplied by alpha, while the transform works on plain ones. A
            // red of 64 at alpha 128 becomes 64 * 255 / 128 = 127. A fully transparent pixel has
            // no colour to recover and stays black, which also avoids dividing by zero.
            if (a) {
                c.r = static_cast<std::uint8_t>(((p >> 16) & 255) * 255 / a);
                c.g = static_cast<std::uint8_t>(((p >> 8) & 255) * 255 / a);
                c.b = static_cast<std::uint8_t>((p & 255) * 255 / a);
            }
            SwfRgba t = cx.Apply(c);
            // Multiplied by the new alpha again, as cairo expects; with an unchanged transform the
            // 127 above gives 127 * 128 / 255 = 63, as the divisions round down.
            d[x] = (static_cast<std::uint32_t>(t.a) << 24) | ((t.r * t.a / 255) << 16) |
                   ((t.g * t.a / 255) << 8) | (t.b * t.a / 255);
        }
    }
    cairo_surface_mark_dirty(dst);
    return dst;
}

// Decodes one UTF-8 code point; advances i.
std::uint32_t NextCodePoint(const std::string& s, std::size_t& i) {
    // The caller must make sure that i is inside the string.
    unsigned char c = s[i++];
    if (c < 0x80) return c;
    // The lead byte tells how many bytes follow. For C3 A9 one follows: C3 & 1F = 3, then (3 << 6)
    // | 29 hex = E9 hex. A sequence cut off by the end of the string yields what was there.
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
    std::uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (s[i++] & 0x3F);
    return cp;
}

cairo_antialias_t Antialias(SwfQuality quality) {
    return quality == SwfQuality::Low      ? CAIRO_ANTIALIAS_NONE
           : quality == SwfQuality::Medium ? CAIRO_ANTIALIAS_FAST
                                           : CAIRO_ANTIALIAS_GOOD;
}

// Largest and smallest stretch the matrix gives any direction.
double LargestStretch(const cairo_matrix_t& m) {
    // The squares of the largest and smallest stretch add up to sum and multiply to det squared,
    // so they are the roots of a quadratic, and the plus sign picks the larger. For xx = 3, yy =
    // 2: sum 13, det 6, root of 169 - 144 is 5, (13 + 5) / 2 = 9, result 3. The clamp at 0 catches
    // rounding when both stretches are equal.
    const double sum = m.xx * m.xx + m.yx * m.yx + m.xy * m.xy + m.yy * m.yy;
    const double det = m.xx * m.yy - m.xy * m.yx;
    return std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
}

double SmallestStretch(const cairo_matrix_t& m) {
    const double largest = LargestStretch(m);
    // The determinant's size is the product of both stretches, so dividing by the larger leaves
    // the smaller: 6 / 3 = 2 in the example above. A matrix of zeros gives 0 instead of a division
    // by zero.
    return largest > 0 ? std::fabs(m.xx * m.yy - m.xy * m.yx) / largest : 0;
}

// Device-font text under half a device pixel tall would leave no readable mark.
constexpr double kMinDeviceTextPixels = 0.5;

// The result is either a literal or points into name, so it must not be used after name is gone.
const char* DeviceFamily(const std::string& name) {
    if (name == "_sans" || name.empty()) return "Sans";
    if (name == "_serif") return "Serif";
    if (name == "_typewriter") return "Monospace";
    return name.c_str();
}

}  // namespace

SwfRenderer::SwfRenderer(const SwfMovie& movie)
    : m_movie(movie),
      m_bitmaps(movie, kSwfBitmapCacheBytes),
      m_rasters(kSwfShapeRasterCacheBytes),
      m_video(kSwfVideoCacheBytes) {}

// Geometry and glyph paths do not depend on the quality and are kept. The finished picture needs
// no clearing here, as Draw passes the quality along when it asks whether that picture can be
// shown again.
void SwfRenderer::SetQuality(SwfQuality quality) {
    if (quality == m_quality) return;
    m_quality = quality;
    m_rasters.Clear();  // they were drawn at the old quality
}

void SwfRenderer::Draw(cairo_t* cr, const SwfDisplayList& list, std::uint32_t frame, int width,
                       int height) {
    if (width <= 0 || height <= 0) return;
    // When list, frame, size and quality allow the last picture to be shown again, nothing below
    // runs.
    if (m_picture.ShowIfSame(cr, list, frame, width, height, static_cast<int>(m_quality))) return;
    // Every character lookup below goes by this frame, so it must be set before any object is
    // drawn.
    m_frame = frame;
    cairo_save(cr);
    cairo_set_antialias(cr, Antialias(m_quality));
    cairo_font_options_t* fonts = cairo_font_options_create();
    cairo_font_options_set_antialias(
        fonts, m_quality == SwfQuality::Low ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, fonts);
    cairo_font_options_destroy(fonts);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    SwfRgba bg = m_movie.background;
    // The background is forced opaque, so nothing drawn earlier in the rectangle shows through.
    bg.a = 255;
    SetColor(cr, bg);
    cairo_paint(cr);
    // Stage bounds are in twips, 20 to a pixel. Converting before subtracting keeps extreme bounds
    // from overflowing the integer type.
    double stageW = (static_cast<double>(m_movie.stage.xMax) - m_movie.stage.xMin) / 20.0;
    double stageH = (static_cast<double>(m_movie.stage.yMax) - m_movie.stage.yMin) / 20.0;
    if (stageW > 0 && stageH > 0) {
        // The smaller ratio lets the whole stage fit, and the rest is split evenly on both sides.
        // A 550 x 400 stage in 1100 x 1000 gets min(2, 2.5) = 2 and is moved down by (1000 - 800)
        // / 2 = 100.
        double scale = std::min(width / stageW, height / stageH);
        cairo_translate(cr, (width - stageW * scale) / 2, (height - stageH * scale) / 2);
        // From here on user space is in twips, with the stage's own corner moved to the origin of
        // the fitted picture.
        cairo_scale(cr, scale / 20.0, scale / 20.0);
        cairo_translate(cr, -m_movie.stage.xMin, -m_movie.stage.yMin);
        // Picture pixels per twip. Strokes and filters read it later, when the context's matrix
        // also holds the scaling of the objects around them.
        m_stageScale = scale / 20.0;
        DrawRange(cr, list, 0, list.size(), Mode{}, 0);
    }
    cairo_restore(cr);
    m_picture.Drawn(cr);
}

// Draws the entries from begin up to end in list order. Finding the end of a clip layer relies on
// ascending depths: with a clip at depth 1 and clip depth 5 followed by depths 2, 5 and 7, the
// scan stops at 7, so 2 and 5 are clipped and drawing goes on at 7.
void SwfRenderer::DrawRange(cairo_t* cr, const SwfDisplayList& list, std::size_t begin,
                            std::size_t end, const Mode& mode, int nesting) {
    for (std::size_t i = begin; i < end;) {
        const SwfDisplayObject& object = list[i];
        if (object.clipDepth == 0) {
            DrawObject(cr, object, mode, nesting);
            ++i;
            continue;
        }
        // A clip layer shows the objects above it, up to its clip depth, only inside its shape.
        std::size_t j = i + 1;
        while (j < end && list[j].depth <= object.clipDepth) ++j;
        // A clip layer with nothing above it to clip leaves no mark; its own shape is never
        // painted as a picture.
        if (j > i + 1 && !mode.mask) {
            // The clipped objects are drawn into one group and the clipping shape into a second,
            // whose alpha then limits the first. The recursion covers only the entries after the
            // clip object, so clip layers nested in them are resolved the same way. Both popped
            // patterns belong to this function.
            cairo_push_group(cr);
            DrawRange(cr, list, i + 1, j, mode, nesting);
            cairo_pattern_t* content = cairo_pop_group(cr);
            cairo_push_group(cr);
            Mode maskMode = mode;
            maskMode.mask = true;
            DrawObject(cr, object, maskMode, nesting);
            cairo_pattern_t* mask = cairo_pop_group(cr);
            cairo_set_source(cr, content);
            cairo_mask(cr, mask);
            cairo_pattern_destroy(mask);
            cairo_pattern_destroy(content);
        } else if (j > i + 1) {
            // Inside a mask, nested clip layers only shape what they clip.
            DrawRange(cr, list, i + 1, j, mode, nesting);
        }
        // Continues behind the clipped entries, which have been dealt with above.
        i = j;
    }
}

void SwfRenderer::DrawObject(cairo_t* cr, const SwfDisplayObject& object, const Mode& parent,
                             int nesting) {
    // An object that is hidden or flattened to nothing takes its children with it, as they are
    // only reached through it.
    if (!object.visible || !Drawable(object.matrix)) return;
    const SwfCharacter* character = m_movie.Find(object.characterId, m_frame);
    if (!character) return;
    Mode mode = parent;
    // The parent's transform is combined with the object's own, so children receive the product of
    // everything above them.
    mode.color = Concat(parent.color, object.colorTransform);
    // With multiplier and addend both at or below zero, no source alpha can come out positive, so
    // the object is skipped. Masks go on regardless: there the shape counts, not its colour.
    if (!mode.mask && mode.color.mult[3] <= 0 && mode.color.add[3] <= 0) return;
    std::vector<SwfFilter> filters;
    if (!mode.mask && object.filters) filters = ParseSwfFilters(*object.filters);
    const bool blended = !mode.mask && SwfBlendNeedsGroup(object.blendMode);
    // The usual case draws straight into the target and saves the cost of a group.
    if (!blended && filters.empty()) {
        DrawCharacter(cr, object, *character, mode, nesting);
        return;
    }
    // Drawn on its own first: filters work on its pixels, blend modes on it as a whole.
    cairo_push_group(cr);
    Mode inner = mode;
    // Everything inside a blended object is told that it is being drawn into a layer; a group made
    // only for filters does not change the flag.
    inner.inLayer = inner.inLayer || blended;
    DrawCharacter(cr, object, *character, inner, nesting);
    cairo_pattern_t* layer = cairo_pop_group(cr);
    cairo_surface_t* pixels = nullptr;
    // The surface still belongs to the pattern, so it is changed in place and not destroyed here.
    // The filters get picture pixels per stage pixel, hence the factor 20.
    if (!filters.empty() && cairo_pattern_get_surface(layer, &pixels) == CAIRO_STATUS_SUCCESS)
        ApplySwfFilters(pixels, filters, m_stageScale * 20);
    // A layer made only for its filters is put back with normal blending. The parent's flag is
    // passed, not the inner one, because the target is what surrounds this object.
    CompositeBlended(cr, layer,
                     blended ? object.blendMode : static_cast<std::uint8_t>(kSwfBlendNormal),
                     parent.inLayer);
    cairo_pattern_destroy(layer);
}

// Applies the object's matrix and draws by kind of character. The save and restore around it also
// undo the extra scaling and clipping that the text, bitmap and video routines leave behind. Kinds
// without a branch, such as fonts, draw nothing.
void SwfRenderer::DrawCharacter(cairo_t* cr, const SwfDisplayObject& object,
                                const SwfCharacter& characterRef, const Mode& mode, int nesting) {
    const SwfCharacter* character = &characterRef;
    cairo_save(cr);
    cairo_matrix_t m = ToCairo(object.matrix);
    cairo_transform(cr, &m);
    if (const auto* shape = std::get_if<SwfShape>(character)) {
        const SwfShapeGeometry& geometry = ShapeGeometry(*shape);
        // Clip layers draw their geometry into a mask; everything else reuses rasters, except
        // shapes moved by a scaling grid.
        bool drawn = false;
        if (!mode.mask && !geometry.usesBitmaps && !m_slicing) {
            // The geometry's bounds cover the path alone, so they are widened by how far strokes
            // reach; otherwise a raster would cut off the outer half of lines at the edge.
            double margin = StrokeMargin(cr, shape->outline);
            drawn = m_rasters.Draw(cr, shape, geometry.minX - margin, geometry.minY - margin,
                                   geometry.maxX + margin, geometry.maxY + margin, mode.color,
                                   [&](cairo_t* raster) {
                                       // The raster is drawn through the context handed in here,
                                       // so the antialiasing set on cr in Draw has to be set on
                                       // this one as well.
                                       cairo_set_antialias(raster, Antialias(m_quality));
                                       DrawShape(raster, geometry, shape->outline, mode);
                                   });
        }
        // Drawn directly when rasters are ruled out or the cache declines.
        if (!drawn) DrawShape(cr, geometry, shape->outline, mode);
    } else if (const auto* morph = std::get_if<SwfMorphShape>(character)) {
        const SwfShapeOutline* outline = nullptr;
        // Geometry and outline come from the same cache entry and must be used together, because
        // the layers hold indexes into that outline.
        const SwfShapeGeometry& g = MorphGeometry(*morph, object.ratio, &outline);
        DrawShape(cr, g, *outline, mode);
    } else if (std::holds_alternative<SwfSprite>(*character) ||
               std::holds_alternative<SwfButton>(*character)) {
        // Clips and buttons draw what their instance holds: a frame, or a button state.
        auto grid = m_movie.scalingGrids.find(object.characterId);
        Slicing slicing;
        // At the nesting limit the clip draws nothing, which bounds the recursion for very deep or
        // self-containing clips.
        if (nesting >= kSwfMaxSpriteNesting) {
        } else if (grid != m_movie.scalingGrids.end() && !m_slicing &&
                   SetUpSlicing(object, grid->second, slicing)) {
            // Only the clip's own shapes follow its grid; clips inside it scale as usual.
            for (const SwfDisplayObject& child : object.children) {
                const SwfCharacter* c = m_movie.Find(child.characterId, m_frame);
                const bool own = c && (std::holds_alternative<SwfShape>(*c) ||
                                       std::holds_alternative<SwfMorphShape>(*c));
                // The shape's path is in the child's coordinates while the grid is in the clip's,
                // so SliceCurrentPath needs the child's matrix to go between them.
                slicing.child = child.matrix;
                if (own) m_slicing = &slicing;
                DrawObject(cr, child, mode, nesting + 1);
                // Cleared after each child, so that the next one is not sliced by accident and no
                // pointer to the local variable outlives it.
                m_slicing = nullptr;
            }
        } else {
            DrawRange(cr, object.children, 0, object.children.size(), mode, nesting + 1);
        }
    } else if (const auto* text = std::get_if<SwfText>(character)) {
        DrawText(cr, *text, mode);
    } else if (const auto* edit = std::get_if<SwfEditText>(character)) {
        // Text bound to this instance, even when empty, takes the place of the field's initial
        // text.
        DrawEditText(cr, *edit, object.hasBoundText ? object.boundText : edit->text, mode);
    } else if (std::get_if<SwfBitmapSource>(character)) {
        DrawBitmapCharacter(cr, object.characterId, mode);
    } else if (const auto* video = std::get_if<SwfVideoStream>(character)) {
        DrawVideo(cr, *video, object.ratio, mode);
    }
    cairo_restore(cr);
}

// Cuts each axis into three bands at the content's edges and the grid's edges. The bands as they
// are go to out.from, and where they must move, so that the clip's own scale brings the outer ones
// back to their unscaled size, goes to out.to. An axis that cannot be sliced keeps its plain
// scaling; false means that neither can.
bool SwfRenderer::SetUpSlicing(const SwfDisplayObject& clip, const SwfRect& grid,
                               Slicing& out) const {
    // Scaled only: a turned or skewed clip is drawn as it is, and so is one with clip layers.
    const SwfMatrix& m = clip.matrix;
    if (m.xy != 0 || m.yx != 0) return false;
    for (const SwfDisplayObject& child : clip.children)
        if (child.clipDepth) return false;
    // What the clip's own shapes cover, in its space.
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const SwfDisplayObject& child : clip.children) {
        const SwfCharacter* c = m_movie.Find(child.characterId, m_frame);
        const SwfRect* bounds = nullptr;
        if (const auto* shape = c ? std::get_if<SwfShape>(c) : nullptr) bounds = &shape->bounds;
        if (const auto* morph = c ? std::get_if<SwfMorphShape>(c) : nullptr)
            bounds = &morph->startBounds;
        if (!bounds) continue;
        const SwfMatrix& cm = child.matrix;
        for (double x : {double(bounds->xMin), double(bounds->xMax)})
            for (double y : {double(bounds->yMin), double(bounds->yMax)}) {
                // All four corners are carried into the clip's space, since a turned child may
                // have its extremes at any of them.
                const double p[2] = {cm.xx * x + cm.xy * y + cm.x0, cm.yx * x + cm.yy * y + cm.y0};
                for (int a = 0; a < 2; ++a) {
                    lo[a] = std::min(lo[a], p[a]);
                    hi[a] = std::max(hi[a], p[a]);
                }
            }
    }
    const double gridLo[2] = {double(grid.xMin), double(grid.yMin)};
    const double gridHi[2] = {double(grid.xMax), double(grid.yMax)};
    // Mirroring does not matter here, only how much each axis is stretched.
    const double scale[2] = {std::fabs(m.xx), std::fabs(m.yy)};
    bool any = false;
    for (int a = 0; a < 2; ++a) {
        // The grid is cut to the content, so the band edges stay in order. Without any shape lo is
        // +infinity and hi is -infinity, and the negated comparisons skip the axis, as they do for
        // NaN.
        const double g0 = std::max(gridLo[a], lo[a]), g1 = std::min(gridHi[a], hi[a]);
        if (!(hi[a] > lo[a]) || !(g1 > g0) || !(scale[a] > 0) || !std::isfinite(scale[a])) continue;
        // The corners keep their size on the parent while the middle takes what is left; a
        // clip scaled smaller than its corners is scaled as a whole.
        const double start = lo[a] + (g0 - lo[a]) / scale[a];
        // Content 0..1000 with grid 200..800 at scale 2: start is 200 / 2 = 100 and end is 1000 -
        // 200 / 2 = 900, so on the parent the corners are 200 wide again and the middle gets 1600.
        // At scale 0.25 start would be 800 and end 200, so the axis is left alone.
        const double end = hi[a] - (hi[a] - g1) / scale[a];
        if (!(end > start)) continue;
        out.from[a][0] = lo[a];
        out.from[a][1] = g0;
        out.from[a][2] = g1;
        out.from[a][3] = hi[a];
        out.to[a][0] = lo[a];
        out.to[a][1] = start;
        out.to[a][2] = end;
        out.to[a][3] = hi[a];
        out.axis[a] = true;
        any = true;
    }
    return any;
}

void SwfRenderer::SliceCurrentPath(cairo_t* cr) const {
    const Slicing& s = *m_slicing;
    const SwfMatrix& m = s.child;
    const double det = m.xx * m.yy - m.xy * m.yx;
    // The points have to be mapped back through the child's matrix, so with one that cannot be
    // inverted the path stays as it is.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return;
    // Moves a coordinate linearly within its band; beyond the content's edges the outer band's
    // rule goes on. With the bands of the example above, 100 goes to 0 + 100 * 100 / 200 = 50 and
    // 500 stays at 100 + 300 * 800 / 600 = 500.
    auto slice = [&](int a, double v) {
        if (!s.axis[a]) return v;
        const double* f = s.from[a];
        const double* t = s.to[a];
        int k = v < f[1] ? 0 : v < f[2] ? 1 : 2;
        const double span = f[k + 1] - f[k];
        return span > 0 ? t[k] + (v - f[k]) * (t[k + 1] - t[k]) / span : t[k];
    };
    cairo_path_t* path = cairo_copy_path(cr);
    if (path->status == CAIRO_STATUS_SUCCESS) {
        // Each path element is a header followed by its points, and the length counts the header:
        // a curve has length 4, a closing element 1 and so no points. Control points are moved
        // like end points.
        for (int i = 0; i < path->num_data; i += path->data[i].header.length)
            for (int k = 1; k < path->data[i].header.length; ++k) {
                cairo_path_data_t& p = path->data[i + k];
                // Shape coordinates to the clip's, sliced, and back.
                const double x = m.xx * p.point.x + m.xy * p.point.y + m.x0;
                const double y = m.yx * p.point.x + m.yy * p.point.y + m.y0;
                // Taking off the child's offset first leaves only the 2 x 2 part to invert below.
                const double sx = slice(0, x) - m.x0, sy = slice(1, y) - m.y0;
                p.point.x = (m.yy * sx - m.xy * sy) / det;
                p.point.y = (m.xx * sy - m.yx * sx) / det;
            }
        // The old path must go first, or the shape would hold both versions.
        cairo_new_path(cr);
        cairo_append_path(cr, path);
    }
    cairo_path_destroy(path);
}

// The widest reach of any line, turned from device pixels into shape units. Dividing by the
// smallest stretch makes the margin sufficient in every direction: 3 pixels at 0.05 pixels per
// unit give 60 units. A flattened matrix with strokes gives infinity.
double SwfRenderer::StrokeMargin(cairo_t* cr, const SwfShapeOutline& outline) const {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    double reach = 0;  // device pixels
    for (const auto& group : outline.groups)
        for (const auto& line : group.lines)
            reach = std::max(reach, StrokeDeviceReach(line, ctm, {m_stageScale}));
    if (reach == 0) return 0;
    double stretch = SmallestStretch(ctm);
    return stretch > 0 ? reach / stretch : HUGE_VAL;
}

const SwfShapeGeometry& SwfRenderer::ShapeGeometry(const SwfShape& shape) {
    auto it = m_shapes.find(&shape);
    if (it == m_shapes.end())
        it = m_shapes.emplace(&shape, BuildShapeGeometry(shape.outline)).first;
    return it->second;
}

const SwfShapeGeometry& SwfRenderer::MorphGeometry(const SwfMorphShape& morph, std::uint16_t ratio,
                                                   const SwfShapeOutline** outline) {
    auto it = m_morphs.find(&morph);
    // One entry is kept per morph, for the ratio drawn last; another ratio rebuilds and replaces
    // it. The returned reference and outline belong to that entry, so they must be used before the
    // same morph is asked for at another ratio.
    if (it == m_morphs.end() || it->second.ratio != ratio) {
        MorphEntry entry;
        entry.ratio = ratio;
        entry.outline = morph.At(ratio);
        entry.geometry = BuildShapeGeometry(entry.outline);
        it = m_morphs.insert_or_assign(&morph, std::move(entry)).first;
    }
    *outline = &it->second.outline;
    return it->second.geometry;
}

// Reduces a glyph to the path of its filled layer, dropping strokes, as the text's own colour
// paints it. An index outside the font gives null; a glyph without a fill gives an empty path,
// which is cached too, so blanks are not built again.
const SwfPath* SwfRenderer::GlyphPath(const SwfFont& font, std::uint32_t glyph) {
    if (glyph >= font.glyphs.size()) return nullptr;
    auto key = std::make_pair(&font, glyph);
    auto it = m_glyphs.find(key);
    if (it == m_glyphs.end()) {
        SwfShapeGeometry g = BuildShapeGeometry(font.glyphs[glyph]);
        SwfPath path;
        for (auto& layer : g.layers)
            if (!layer.stroke) path = std::move(layer.path);
        it = m_glyphs.emplace(key, std::move(path)).first;
    }
    return &it->second;
}

// Returns false when no source could be set; the caller must then drop its path, or it would be
// painted with whatever source was set before.
bool SwfRenderer::SetFillSource(cairo_t* cr, const SwfFillStyle& fill, const Mode& mode) {
    if (mode.mask) {
        // Only the alpha of a mask is used, so any fill counts as opaque there, whatever its
        // colour or picture.
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        return true;
    }
    switch (fill.type) {
        case SwfFillStyle::Type::Solid:
            SetColor(cr, mode.color.Apply(fill.color));
            return true;
        case SwfFillStyle::Type::Linear:
        case SwfFillStyle::Type::Radial:
        case SwfFillStyle::Type::Focal: {
            cairo_pattern_t* p = CreateGradientPattern(cr, fill, mode.color);
            if (!p) return false;
            cairo_set_source(cr, p);
            // The context keeps its own reference to the source, so ours can be given up at once.
            cairo_pattern_destroy(p);
            return true;
        }
        case SwfFillStyle::Type::Bitmap: {
            cairo_surface_t* surface = m_bitmaps.Get(fill.bitmapId, m_frame);
            if (!surface) return false;
            // Maps bitmap pixels to shape units, which is the direction PatternFitsDevice takes.
            // Cairo's pattern matrix goes the other way, so the inversion has to come after that
            // check.
            cairo_matrix_t m = ToCairo(fill.matrix);
            const double corners[4][2] = {{0, 0},
                                          {double(cairo_image_surface_get_width(surface)), 0},
                                          {0, double(cairo_image_surface_get_height(surface))},
                                          {double(cairo_image_surface_get_width(surface)),
                                           double(cairo_image_surface_get_height(surface))}};
            if (!PatternFitsDevice(cr, m, corners, fill.bitmapRepeat ? 0 : 4) ||
                cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS)
                return false;
            cairo_surface_t* owned = nullptr;
            // A transform that touches only alpha needs no copy: FillCurrentPath applies it while
            // painting. Any other change is made pixel by pixel on a copy, which the pattern keeps
            // alive after our reference is dropped.
            if (!mode.color.IsAlphaOnly()) surface = owned = TransformedCopy(surface, mode.color);
            cairo_pattern_t* p = cairo_pattern_create_for_surface(surface);
            if (owned) cairo_surface_destroy(owned);
            cairo_pattern_set_matrix(p, &m);
            cairo_pattern_set_extend(p, fill.bitmapRepeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
            const bool smooth = fill.bitmapSmooth && m_quality == SwfQuality::High;
            cairo_pattern_set_filter(p, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
            cairo_set_source(cr, p);
            cairo_pattern_destroy(p);
            return true;
        }
    }
    return false;
}

// Fills the current path and uses it up on every way out, so the next shape starts without
// leftovers.
void SwfRenderer::FillCurrentPath(cairo_t* cr, const SwfFillStyle& fill, const Mode& mode) {
    if (!SetFillSource(cr, fill, mode)) {
        cairo_new_path(cr);
        return;
    }
    // This must match the case in SetFillSource where the bitmap is left untransformed; otherwise
    // its alpha would be applied twice or not at all.
    bool alphaOnlyBitmap = !mode.mask && fill.type == SwfFillStyle::Type::Bitmap &&
                           mode.color.IsAlphaOnly() && mode.color.mult[3] < 1;
    if (alphaOnlyBitmap) {
        // A plain fill cannot take an extra alpha, so the path becomes a clip and the source is
        // painted through it. The restore removes the clip again.
        cairo_save(cr);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, std::clamp(mode.color.mult[3], 0.0, 1.0));
        cairo_restore(cr);
    } else {
        cairo_fill(cr);
    }
}

void SwfRenderer::DrawShape(cairo_t* cr, const SwfShapeGeometry& geometry,
                            const SwfShapeOutline& outline, const Mode& mode) {
    cairo_set_fill_rule(cr,
                        outline.windingFill ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    for (const SwfShapeLayer& layer : geometry.layers) {
        // The layer's group and style numbers index this outline, so it must be the one the
        // geometry was built from.
        const SwfStyleGroup& group = outline.groups[layer.group];
        cairo_new_path(cr);
        layer.path.AppendTo(cr);
        // Slicing works on the path in the context, so it comes after the path is added and before
        // it is filled or stroked.
        if (m_slicing) SliceCurrentPath(cr);
        if (!layer.stroke) {
            FillCurrentPath(cr, group.fills[layer.style], mode);
            continue;
        }
        if (mode.mask) {
            cairo_new_path(cr);  // clip layers clip by their fills only
            continue;
        }
        const SwfLineStyle& line = group.lines[layer.style];
        // A line is painted either with a fill of its own, which may fail to set up, or with a
        // plain colour.
        bool ok = line.hasFill ? SetFillSource(cr, line.fill, mode) : true;
        if (!line.hasFill) SetColor(cr, mode.color.Apply(line.color));
        if (!ok) {
            cairo_new_path(cr);
            continue;
        }
        StrokeCurrentPath(cr, line, {m_stageScale});
    }
}

void SwfRenderer::DrawText(cairo_t* cr, const SwfText& text, const Mode& mode) {
    if (!Drawable(text.matrix)) return;
    cairo_matrix_t m = ToCairo(text.matrix);
    cairo_transform(cr, &m);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const SwfGlyphRun& run : text.runs) {
        const SwfCharacter* character = m_movie.Find(run.fontId, m_frame);
        const auto* font = character ? std::get_if<SwfFont>(character) : nullptr;
        // A run of height 0 would scale its glyphs to nothing, giving cairo a singular matrix.
        if (!font || run.height == 0) continue;
        // Glyph outlines are in em units: a height of 240 with an em square of 1024 scales them by
        // 0.234375.
        double scale = run.height / font->emSquare;
        cairo_new_path(cr);
        for (const auto& glyph : run.glyphs) {
            const SwfPath* path = GlyphPath(*font, glyph.index);
            if (!path) continue;
            // The path is not part of the saved state, so the glyph stays in it after the restore
            // while the matrix returns to the text's. The whole run is collected this way and
            // filled once.
            cairo_save(cr);
            cairo_translate(cr, glyph.x, run.y);
            cairo_scale(cr, scale, scale);
            path->AppendTo(cr);
            cairo_restore(cr);
        }
        if (mode.mask)
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
        else
            SetColor(cr, mode.color.Apply(run.color));
        cairo_fill(cr);
    }
}

void SwfRenderer::DrawEditText(cairo_t* cr, const SwfEditText& text, const std::string& shown,
                               const Mode& mode) {
    const double left = text.bounds.xMin, top = text.bounds.yMin;
    const double width = static_cast<double>(text.bounds.xMax) - text.bounds.xMin;
    const double height = static_cast<double>(text.bounds.yMax) - text.bounds.yMin;
    if (width <= 0 || height <= 0) return;
    // The box is filled white and outlined in black, 20 twips or one stage pixel wide. It is drawn
    // before the clip below, which would cut off the outer half of the line.
    if (text.border && !mode.mask) {
        cairo_rectangle(cr, left, top, width, height);
        SetColor(cr, mode.color.Apply({255, 255, 255, 255}));
        cairo_fill_preserve(cr);
        SetColor(cr, mode.color.Apply({0, 0, 0, 255}));
        cairo_set_line_width(cr, 20);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, left, top, width, height);
    cairo_clip(cr);
    SwfRgba color = mode.mask ? SwfRgba{0, 0, 0, 255} : mode.color.Apply(text.color);
    // Font id 0 means that the field names no font; the device font branch then falls back to its
    // default family.
    const SwfCharacter* character = text.fontId ? m_movie.Find(text.fontId, m_frame) : nullptr;
    const auto* font = character ? std::get_if<SwfFont>(character) : nullptr;
    const double gutter = 40;  // 2 px between the field's edge and its text

    if (font && font->HasOutlines() && text.useOutlines) {
        // Embedded glyphs: one line per text line, advances from the font's layout.
        double scale = text.fontHeight / font->emSquare;
        // A font without layout data has no ascent; the baseline is then put at 0.8 of the font
        // height.
        double ascent = font->ascent ? font->ascent * scale : text.fontHeight * 0.8;
        double lineHeight = (font->ascent + font->descent) * scale + text.leading;
        // Without metrics or leading every line would land on the first, so 1.15 times the font
        // height is used: 276 for a height of 240.
        if (lineHeight <= 0) lineHeight = text.fontHeight * 1.15;
        double x = left + gutter + text.leftMargin, y = top + gutter + ascent;
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_new_path(cr);
        for (std::size_t i = 0; i < shown.size();) {
            std::uint32_t cp = NextCodePoint(shown, i);
            if (cp == '\n' || cp == '\r') {
                x = left + gutter + text.leftMargin;
                y += lineHeight;
                continue;
            }
            // The position of a character in codes is its glyph index. A character the font lacks
            // draws nothing and takes no width.
            auto found = std::find(font->codes.begin(), font->codes.end(), cp);
            if (found == font->codes.end()) continue;
            std::uint32_t glyph = static_cast<std::uint32_t>(found - font->codes.begin());
            if (const SwfPath* path = GlyphPath(*font, glyph)) {
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, scale, scale);
                path->AppendTo(cr);
                cairo_restore(cr);
            }
            // Where the font has no advance for the glyph, 0.6 of the font height stands in, so
            // that characters do not pile up.
            x += glyph < font->advances.size() ? font->advances[glyph] * scale
                                               : text.fontHeight * 0.6;
        }
        SetColor(cr, color);
        cairo_fill(cr);
        return;
    }

    // A device font through Pango, laid out at the size it shows on the device. Pango scales
    // the font by the context's scale once more on its way to FreeType, so a 20 px field zoomed
    // 60 times asked FreeType for an impossible size: nothing was drawn and the failed font was
    // never freed. In device pixels the context keeps no scale beyond a squeeze along one axis.
    cairo_translate(cr, left, top);
    // From twips to stage pixels, so the zoom read next is in device pixels per stage pixel.
    cairo_scale(cr, 20, 20);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const double zoom = LargestStretch(ctm);  // device pixels per stage pixel, at most
    // A 240 twip font is 12 stage pixels; at zoom 2 it is laid out at 24 device pixels.
    const double devicePixels = text.fontHeight / 20.0 * zoom;
    // The negated form also refuses NaN, and since a zoom of 0 gives size 0, the division by zoom
    // below never sees it.
    if (!(devicePixels >= kMinDeviceTextPixels && devicePixels <= kSwfMaxDeviceTextPixels)) return;
    cairo_scale(cr, 1 / zoom, 1 / zoom);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_new();
    // The family may point into a temporary string, which lives until the call ends; Pango makes
    // its own copy.
    pango_font_description_set_family(desc, DeviceFamily(font ? font->name : std::string()));
    pango_font_description_set_absolute_size(desc, devicePixels * PANGO_SCALE);
    if (font && font->bold) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    if (font && font->italic) pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    // Room between the margins and gutters in device pixels: a 2000 twip field without margins at
    // zoom 2 leaves (2000 - 80) / 20 * 2 = 192.
    double inner = (width - text.leftMargin - text.rightMargin - 2 * gutter) / 20.0 * zoom;
    // Alignment needs a width to align within, so it is set even for fields that do not wrap.
    if (inner > 0 && (text.wordWrap || text.align != 0)) {
        pango_layout_set_width(layout, static_cast<int>(inner * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, text.align == 1   ? PANGO_ALIGN_RIGHT
                                       : text.align == 2 ? PANGO_ALIGN_CENTER
                                                         : PANGO_ALIGN_LEFT);
    if (text.leading)
        pango_layout_set_spacing(layout,
                                 static_cast<int>(text.leading / 20.0 * zoom * PANGO_SCALE));
    std::string content = shown;
    // A single-line field shows its line breaks as spaces, so the layout does not start new lines
    // for them.
    if (!text.multiline) std::replace(content.begin(), content.end(), '\n', ' ');
    pango_layout_set_text(layout, content.c_str(), static_cast<int>(content.size()));
    SetColor(cr, color);
    cairo_move_to(cr, (gutter + text.leftMargin) / 20.0 * zoom, gutter / 20.0 * zoom);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Drawn as a bitmap fill over a rectangle of the picture's size, so masks, colour transforms and
// quality are handled as for shapes.
void SwfRenderer::DrawBitmapCharacter(cairo_t* cr, std::uint16_t id, const Mode& mode) {
    cairo_surface_t* surface = m_bitmaps.Get(id, m_frame);
    if (!surface) return;
    cairo_scale(cr, 20, 20);  // one bitmap pixel per stage pixel
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface));
    SwfFillStyle fill;
    fill.type = SwfFillStyle::Type::Bitmap;
    fill.bitmapId = id;
    fill.bitmapRepeat = false;
    FillCurrentPath(cr, fill, mode);
}

void SwfRenderer::DrawVideo(cairo_t* cr, const SwfVideoStream& stream, std::uint16_t ratio,
                            const Mode& mode) {
    // The declared size is divided by below, so an empty stream has to leave here.
    if (stream.width == 0 || stream.height == 0) return;
    cairo_scale(cr, 20, 20);  // the stream's size is in stage pixels
    cairo_rectangle(cr, 0, 0, stream.width, stream.height);
    // As a mask, a video counts as its full rectangle, and no picture has to be decoded for it.
    if (mode.mask) {
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_fill(cr);
        return;
    }
    cairo_surface_t* picture = m_video.Get(stream, ratio);
    if (!picture) {
        cairo_new_path(cr);
        return;
    }
    // The decoder's picture may differ from the declared size: it is stretched over it.
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    cairo_matrix_t m;
    // This is already cairo's direction, from user space to picture pixels: a 320 wide picture
    // declared as 160 wide has scale 2, so x = 80 reads pixel 160.
    cairo_matrix_init_scale(&m, double(width) / stream.width, double(height) / stream.height);
    const double corners[4][2] = {
        {0, 0}, {double(width), 0}, {0, double(height)}, {double(width), double(height)}};
    // PatternFitsDevice wants the opposite direction, picture pixels to user space, so it gets an
    // inverted copy while m stays as the pattern needs it.
    cairo_matrix_t toPattern = m;
    cairo_matrix_invert(&toPattern);
    if (!PatternFitsDevice(cr, toPattern, corners, 4)) {
        cairo_new_path(cr);
        return;
    }
    cairo_surface_t* owned = nullptr;
    if (!mode.color.IsAlphaOnly()) picture = owned = TransformedCopy(picture, mode.color);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(picture);
    if (owned) cairo_surface_destroy(owned);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    const bool smooth = stream.smoothing && m_quality == SwfQuality::High;
    cairo_pattern_set_filter(p, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    // The same split as in FillCurrentPath: a transform of alpha alone left the picture untouched
    // above, so its alpha is applied here while painting through a clip.
    if (mode.color.IsAlphaOnly() && mode.color.mult[3] < 1) {
        cairo_save(cr);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, std::clamp(mode.color.mult[3], 0.0, 1.0));
        cairo_restore(cr);
    } else {
        cairo_fill(cr);
    }
}
