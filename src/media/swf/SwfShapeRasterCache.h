#pragma once
// Shapes already rasterised at a device transform and colour, reused when a later frame draws
// the same shape the same way (moved by whole pixels at most): a frame then costs a blit per
// shape instead of tessellating and filling gradients again. Evicted least-recently-used beyond
// a byte budget. GUI thread only.

#include <cairo.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>

#include "media/swf/SwfTypes.h"

class SwfShapeRasterCache {
  public:
    explicit SwfShapeRasterCache(std::size_t budgetBytes) : m_budget(budgetBytes) {}
    ~SwfShapeRasterCache();
    SwfShapeRasterCache(const SwfShapeRasterCache&) = delete;
    SwfShapeRasterCache& operator=(const SwfShapeRasterCache&) = delete;

    // Draws `shape` (identified by its address) under the target's current transformation.
    // `minX..maxY` bound what `draw` paints, in the user space of that transformation. Returns
    // false, drawing nothing, when the shape is too large on the device to keep; the caller then
    // draws it directly.
    bool Draw(cairo_t* target, const void* shape, double minX, double minY, double maxX,
              double maxY, const SwfColorTransform& color,
              const std::function<void(cairo_t*)>& draw);

    void Clear();

  private:
    using Key = std::array<std::int64_t, 15>;
    struct Entry {
        cairo_surface_t* surface = nullptr;
        double offsetX = 0, offsetY = 0;  // device origin of the shape inside the surface
        std::size_t bytes = 0;
        std::list<Key>::iterator use;  // its place in m_uses
    };
    void EvictFor(std::size_t incoming);

    std::size_t m_budget;
    std::size_t m_bytes = 0;
    std::map<Key, Entry> m_entries;
    // Keys from the least recently drawn to the most: a shape turning or scaling every frame
    // fills the budget with rasters never drawn again, and each new one then evicts the oldest
    // without a search through thousands.
    std::list<Key> m_uses;
};
