#pragma once
// Pictures for the drawing tests: owned Cairo image surfaces, a fixed background, pixel reads,
// image comparison, and comment scenes laid out by the real engine with the IPA font.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/CommentEngine.h"
#include "platform/TextMeasurer.h"

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct Rgb {
    int red;
    int green;
    int blue;
};

inline bool operator==(Rgb a, Rgb b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline Surface MakeSurface(int width, int height) {
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
}

// Four flat quadrants (dark grey, light grey, dark blue, olive) so that white, black and every
// colour stand out somewhere, and a golden PNG stays small.
inline void PaintBackground(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    cairo_t* cr = cairo_create(surface);
    const double quadrants[4][3] = {
        {0.25, 0.25, 0.25}, {0.75, 0.75, 0.75}, {0.1, 0.1, 0.4}, {0.5, 0.5, 0.2}};
    for (int q = 0; q < 4; ++q) {
        cairo_set_source_rgb(cr, quadrants[q][0], quadrants[q][1], quadrants[q][2]);
        cairo_rectangle(cr, (q % 2) * (width / 2), (q / 2) * (height / 2), width - width / 2,
                        height - height / 2);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

inline void PaintBlack(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

inline Rgb PixelAt(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint32_t pixel;
    std::copy_n(data + y * stride + x * 4, 4, reinterpret_cast<unsigned char*>(&pixel));
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

// Every pixel's colour, row by row (alpha ignored).
inline std::vector<std::uint32_t> Pixels(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        std::copy_n(reinterpret_cast<const std::uint32_t*>(data + y * stride), width,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

struct ImageDifference {
    bool sameSize = false;
    int maxChannelDiff = 0;       // over all pixels and channels
    int pixelsOverThreshold = 0;  // pixels with a channel differing by more than the threshold
};

inline ImageDifference CompareImages(cairo_surface_t* a, cairo_surface_t* b, int threshold) {
    ImageDifference result;
    if (cairo_image_surface_get_width(a) != cairo_image_surface_get_width(b) ||
        cairo_image_surface_get_height(a) != cairo_image_surface_get_height(b)) {
        return result;
    }
    result.sameSize = true;
    const std::vector<std::uint32_t> pa = Pixels(a);
    const std::vector<std::uint32_t> pb = Pixels(b);
    for (std::size_t i = 0; i < pa.size(); ++i) {
        int worst = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int ca = static_cast<int>((pa[i] >> shift) & 0xFF);
            const int cb = static_cast<int>((pb[i] >> shift) & 0xFF);
            worst = std::max(worst, std::abs(ca - cb));
        }
        result.maxChannelDiff = std::max(result.maxChannelDiff, worst);
        if (worst > threshold) ++result.pixelsOverThreshold;
    }
    return result;
}

// A copy of surface moved by (dx, dy); uncovered pixels are black.
inline Surface Shifted(cairo_surface_t* surface, int dx, int dy) {
    Surface copy = MakeSurface(cairo_image_surface_get_width(surface),
                               cairo_image_surface_get_height(surface));
    PaintBlack(copy.get());
    cairo_t* cr = cairo_create(copy.get());
    cairo_set_source_surface(cr, surface, dx, dy);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy.get());
    return copy;
}

// One comment of a scene, as the reader would hand it to the engine.
struct SceneComment {
    std::int32_t startMs;
    std::string text;
    CommentColourId colour = CommentColourId::White;
    CommentPosition position = CommentPosition::Scroll;
    CommentSize size = CommentSize::Medium;
};

// Lays the comments out for a width x height picture at scale, measured with the real font,
// and rewinds, as a load does.
inline void LoadScene(CommentEngine& engine, int width, int height, double scale,
                      const std::vector<SceneComment>& comments) {
    engine.Prepare(width, height, scale);
    engine.AllocateRows();
    TextMeasurer measurer;
    for (const SceneComment& item : comments) {
        Comment comment;
        comment.startMs = item.startMs;
        comment.endMs = item.startMs + kCommentDurationMs;
        comment.text = item.text;
        comment.colour = &engine.Colour(item.colour);
        comment.position = item.position;
        engine.AddComment(std::move(comment), item.size, measurer);
    }
    engine.Rewind();
    measurer.Close();
}

enum class DrawPath { Sprites, Text };

inline void RunPass(CommentEngine& engine, DrawPath path, std::int64_t t, cairo_t* cr) {
    if (path == DrawPath::Sprites) {
        engine.DrawComments(t, cr);
    } else {
        engine.DrawCommentsAsText(t, cr);
    }
}

// Plays the scene as the panel does, a pass every 16 ms from 0 (each over a fresh background),
// and returns the picture of the pass at t.
inline Surface PlayTo(CommentEngine& engine, DrawPath path, int width, int height, std::int64_t t) {
    Surface picture = MakeSurface(width, height);
    cairo_t* cr = cairo_create(picture.get());
    for (std::int64_t now = 0; now < t; now += 16) RunPass(engine, path, now, cr);
    PaintBackground(picture.get());
    cairo_surface_mark_dirty(picture.get());
    RunPass(engine, path, t, cr);
    cairo_destroy(cr);
    cairo_surface_flush(picture.get());
    return picture;
}
