#pragma once
// Renders a movie frame into an image for tests and reads its pixels.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "SwfTestWriter.h"
#include "media/swf/SwfRenderer.h"
#include "media/swf/SwfTypes.h"

class RenderedFrame {
  public:
    RenderedFrame(int width, int height);
    explicit RenderedFrame(cairo_surface_t* adopted);
    ~RenderedFrame();
    RenderedFrame(const RenderedFrame&) = delete;
    RenderedFrame& operator=(const RenderedFrame&) = delete;

    int Width() const;
    int Height() const;
    SwfRgba At(int x, int y) const;
    cairo_surface_t* Surface() const { return m_surface; }
    bool WritePng(const std::string& path) const;

  private:
    cairo_surface_t* m_surface;
};

// Loads the movie (failing the test when it does not load), goes to `frame` and draws it.
std::unique_ptr<RenderedFrame> RenderMovie(const Bytes& movie, std::uint32_t frame, int width,
                                           int height, SwfQuality quality = SwfQuality::High);
// Reads a PNG; null when it cannot.
std::unique_ptr<RenderedFrame> LoadPng(const std::string& path);

// Channel-wise distance: the largest difference of r, g, b.
int ColorDistance(const SwfRgba& a, const SwfRgba& b);
std::string Describe(const SwfRgba& c);

// How two images differ: pixels whose largest channel difference exceeds `tolerance`.
struct ImageDifference {
    bool sameSize = false;
    long differingPixels = 0;
    int firstX = -1, firstY = -1;
};
ImageDifference CompareImages(const RenderedFrame& a, const RenderedFrame& b, int tolerance);
// Mean absolute difference per colour channel (0..255) of two images of the same size.
double MeanDifference(const RenderedFrame& a, const RenderedFrame& b);
