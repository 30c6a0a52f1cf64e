/*
 * Renders movie frames off screen and measures the pictures, so that tests can check pixels
 * without a window. RenderMovie plays the bytes in a player of its own and draws one frame into a
 * cairo image, while LoadPng brings a stored picture into the same pixel layout. The comparisons
 * then read both pictures through RenderedFrame::At, which relies on that shared layout.
 */
#include "SwfRenderProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "media/swf/SwfPlayer.h"

RenderedFrame::RenderedFrame(int width, int height)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {}

// Takes over the caller's reference: the destructor releases it, so the caller must not.
RenderedFrame::RenderedFrame(cairo_surface_t* adopted) : m_surface(adopted) {}

RenderedFrame::~RenderedFrame() {
    cairo_surface_destroy(m_surface);
}

int RenderedFrame::Width() const {
    return cairo_image_surface_get_width(m_surface);
}
int RenderedFrame::Height() const {
    return cairo_image_surface_get_height(m_surface);
}

// Reads one 32-bit pixel, 0x00RRGGBB, after flushing pending drawing to memory; 0x00FF8000 gives
// red 255, green 128, blue 0. Alpha is reported as 255. The caller must keep x and y inside the
// picture.
SwfRgba RenderedFrame::At(int x, int y) const {
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
    return {static_cast<std::uint8_t>((p >> 16) & 255), static_cast<std::uint8_t>((p >> 8) & 255),
            static_cast<std::uint8_t>(p & 255), 255};
}

bool RenderedFrame::WritePng(const std::string& path) const {
    return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::unique_ptr<RenderedFrame> RenderMovie(const Bytes& movie, std::uint32_t frame, int width,
                                           int height, SwfQuality quality) {
    // The clock is never advanced, so GotoFrame alone decides which frame is drawn.
    ManualTickSource clock;
    SwfPlayer player(clock);
    player.SetQuality(quality);
    EXPECT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    player.GotoFrame(frame);
    auto out = std::make_unique<RenderedFrame>(width, height);
    cairo_t* cr = cairo_create(out->Surface());
    player.Draw(cr, width, height);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    return out;
}

std::unique_ptr<RenderedFrame> LoadPng(const std::string& path) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error surface, not null, and it is released like any other.
        cairo_surface_destroy(png);
        return nullptr;
    }
    // Normalise to RGB24 so both sides compare in one layout.
    int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    auto out = std::make_unique<RenderedFrame>(w, h);
    cairo_t* cr = cairo_create(out->Surface());
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    return out;
}

// The largest difference in any one channel, ignoring alpha: #ff0000 and #fd0100 are 2 apart.
int ColorDistance(const SwfRgba& a, const SwfRgba& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string Describe(const SwfRgba& c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

ImageDifference CompareImages(const RenderedFrame& a, const RenderedFrame& b, int tolerance) {
    ImageDifference d;
    d.sameSize = a.Width() == b.Width() && a.Height() == b.Height();
    // No pixels are compared here, so callers must check sameSize and not just the count.
    if (!d.sameSize) return d;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (ColorDistance(a.At(x, y), b.At(x, y)) > tolerance) {
                if (d.differingPixels++ == 0) {
                    d.firstX = x;
                    d.firstY = y;
                }
            }
    return d;
}

// Averages over pixels and channels, on a scale of 0 to 255. The loop follows a's size, so b must
// be at least as large.
double MeanDifference(const RenderedFrame& a, const RenderedFrame& b) {
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            SwfRgba p = a.At(x, y), q = b.At(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return sum / (3.0 * a.Width() * a.Height());
}
