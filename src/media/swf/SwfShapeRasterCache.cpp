/*
 * Draws shapes through a store of finished ARGB images. Draw works out the shape's pixel box on
 * the device, looks for a matching image, runs the callback into a new surface when there is none,
 * and paints the image onto the target. m_entries and m_uses hold the same keys and m_bytes is the
 * sum of the entries' sizes, so the three must change together.
 */
#include "media/swf/SwfShapeRasterCache.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMaxSide = 4096;  // device pixels
// At 4 bytes a pixel this caps one raster at 16 MiB; 4096 by 1024 just fits.
constexpr double kMaxPixels = 4096.0 * 1024;
constexpr double kEdgeMargin = 2;  // device pixels around the bounds for antialiasing

// Turns a value into a whole number of steps so that tiny differences share a key: 2.25 in 64ths
// is 144.
std::int64_t Quantise(double v, double steps) {
    return std::llround(v * steps);
}

}  // namespace

SwfShapeRasterCache::~SwfShapeRasterCache() {
    Clear();
}

void SwfShapeRasterCache::Clear() {
    for (auto& [key, entry] : m_entries) cairo_surface_destroy(entry.surface);
    m_entries.clear();
    m_uses.clear();
    m_bytes = 0;
}

// Stops once nothing is left to evict, so a raster larger than the whole budget is still kept,
// alone.
void SwfShapeRasterCache::EvictFor(std::size_t incoming) {
    while (m_bytes + incoming > m_budget && !m_uses.empty()) {
        auto oldest = m_entries.find(m_uses.front());
        cairo_surface_destroy(oldest->second.surface);
        m_bytes -= oldest->second.bytes;
        m_entries.erase(oldest);
        m_uses.pop_front();
    }
}

bool SwfShapeRasterCache::Draw(cairo_t* target, const void* shape, double minX, double minY,
                               double maxX, double maxY, const SwfColorTransform& color,
                               const std::function<void(cairo_t*)>& draw) {
    // Written as a negation so that NaN bounds also end here.
    if (!(minX <= maxX && minY <= maxY)) return true;  // nothing to draw
    cairo_matrix_t device;
    cairo_get_matrix(target, &device);
    // Device bounding box of the shape's bounds.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // Under rotation or skew each corner may be the outermost, so all four are transformed.
    for (double cx : {minX, maxX})
        for (double cy : {minY, maxY}) {
            double x = cx, y = cy;
            cairo_matrix_transform_point(&device, &x, &y);
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    // With x from 10.3 to 20.6, left is 8 and width is 15.
    double left = std::floor(x0 - kEdgeMargin), top = std::floor(y0 - kEdgeMargin);
    double width = std::ceil(x1 + kEdgeMargin) - left, height = std::ceil(y1 + kEdgeMargin) - top;
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels ||
        std::fabs(left) > 1e6 || std::fabs(top) > 1e6)
        return false;

    // The shape's origin relative to the whole-pixel box: equal for shapes moved by whole pixels.
    const double offsetX = device.x0 - left, offsetY = device.y0 - top;
    // Neither the bounds nor the callback is part of the key, so one address must keep standing
    // for the same picture until Clear.
    Key key = {static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(shape)),
               Quantise(device.xx, 1 << 20),
               Quantise(device.yx, 1 << 20),
               Quantise(device.xy, 1 << 20),
               Quantise(device.yy, 1 << 20),
               Quantise(offsetX, 64),
               Quantise(offsetY, 64),
               Quantise(color.mult[0], 256),
               Quantise(color.mult[1], 256),
               Quantise(color.mult[2], 256),
               Quantise(color.mult[3], 256),
               Quantise(color.add[0], 1),
               Quantise(color.add[1], 1),
               Quantise(color.add[2], 1),
               Quantise(color.add[3], 1)};
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        Entry entry;
        entry.bytes = static_cast<std::size_t>(width * height * 4);
        // Old surfaces are freed before the new one is allocated.
        EvictFor(entry.bytes);
        entry.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                   static_cast<int>(height));
        if (cairo_surface_status(entry.surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(entry.surface);
            return false;
        }
        entry.offsetX = offsetX;
        entry.offsetY = offsetY;
        cairo_t* cr = cairo_create(entry.surface);
        // Same scale and rotation as the target, but shifted so the box's corner falls on pixel
        // (0, 0).
        cairo_matrix_t local = device;
        local.x0 = offsetX;
        local.y0 = offsetY;
        cairo_set_matrix(cr, &local);
        draw(cr);
        bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        // Nothing has been recorded yet, so dropping the surface is all the cleanup needed.
        if (!ok) {
            cairo_surface_destroy(entry.surface);
            return false;
        }
        m_bytes += entry.bytes;
        entry.use = m_uses.insert(m_uses.end(), key);
        it = m_entries.emplace(key, entry).first;
    } else {
        // Splicing moves the list node itself, so the stored iterator stays valid.
        m_uses.splice(m_uses.end(), m_uses, it->second.use);
    }
    cairo_save(target);
    // The image is already in device pixels and must not be transformed again.
    cairo_identity_matrix(target);
    // Whole pixels by construction of the key; rounding keeps the blit on the unfiltered path.
    cairo_set_source_surface(target, it->second.surface, std::round(device.x0 - it->second.offsetX),
                             std::round(device.y0 - it->second.offsetY));
    cairo_paint(target);
    cairo_restore(target);
    return true;
}
