// The shape raster cache over its budget: the least recently drawn raster goes first, and a
// shape drawn at a new scale is rasterised again rather than its old raster stretched.

#include <gtest/gtest.h>

#include "media/swf/SwfShapeRasterCache.h"

namespace {

// A 10x10 user-space square; counts how often the cache has it rasterised.
struct Square {
    int rasterised = 0;
    bool Draw(SwfShapeRasterCache& cache, cairo_t* target, double scale = 1) {
        cairo_save(target);
        cairo_scale(target, scale, scale);
        const bool drawn =
            cache.Draw(target, this, 0, 0, 10, 10, SwfColorTransform{}, [this](cairo_t* cr) {
                ++rasterised;
                cairo_rectangle(cr, 0, 0, 10, 10);
                cairo_fill(cr);
            });
        cairo_restore(target);
        return drawn;
    }
};

TEST(SwfShapeRasterCache, TheLeastRecentlyDrawnGoesFirstOverTheBudget) {
    // A 10x10 square takes a 14x14 raster with its edge margin: 784 bytes; room for two.
    SwfShapeRasterCache cache(2 * 784);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
    cairo_t* cr = cairo_create(surface);
    Square a, b, c;
    const struct {
        Square* square;
        const char* what;
        int rasterisedAfter;
    } steps[] = {
        {&a, "a first", 1},        {&b, "b first", 1},        {&a, "a kept", 1},
        {&c, "c evicts b", 1},     {&a, "a still kept", 1},   {&b, "b drawn again", 2},
        {&c, "c evicted by b", 2}, {&a, "a evicted by c", 2},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(step.square->Draw(cache, cr)) << step.what;
        EXPECT_EQ(step.square->rasterised, step.rasterisedAfter) << step.what;
    }
    // A new scale is a new raster, the old one stays for its own scale.
    Square d;
    ASSERT_TRUE(d.Draw(cache, cr, 1));
    ASSERT_TRUE(d.Draw(cache, cr, 2));
    EXPECT_EQ(d.rasterised, 2);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace
