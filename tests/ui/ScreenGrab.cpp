/*
 * Captures a window as it appears on the X display and turns the pixels into numbers a test can
 * compare. A test usually calls PaintNow, then GrabWindow, and passes the resulting image to one
 * of the measuring functions, which work on memory alone. Both window functions end their drawing
 * with the same round trip to the server, because a screenshot taken earlier could still show old
 * pixels.
 */
#include "ScreenGrab.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/app.h>

#include <cstdlib>
#include <set>

#include "WxTestApp.h"

namespace {

// Flushing sends the buffered requests; the sync then waits for the server to process them.
void SyncDisplay() {
    gdk_display_flush(gdk_display_get_default());
    gdk_display_sync(gdk_display_get_default());
}

}  // namespace

void PaintNow(wxWindow* window) {
    window->Refresh(false);
    window->Update();
    SyncDisplay();
}

wxImage GrabWindow(wxWindow* window) {
    // Paint events still queued in the program must run first, since syncing covers only requests
    // already issued.
    PumpEventsFor(30);
    SyncDisplay();
    const wxRect rect = window->GetScreenRect();
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(root, rect.x, rect.y, rect.width, rect.height);
    if (!pixbuf) return wxImage();
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        // Rows may end in padding, so they are found by stride; stepping by channels skips an
        // alpha byte if there is one.
        const guchar* row = pixels + y * stride;
        for (int x = 0; x < width; ++x) {
            *out++ = row[x * channels];
            *out++ = row[x * channels + 1];
            *out++ = row[x * channels + 2];
        }
    }
    g_object_unref(pixbuf);
    return image;
}

double ShareOfColour(const wxImage& image, const wxRect& rect, const wxColour& colour,
                     int tolerance) {
    // The share is taken of the clipped area, so parts of rect outside the image do not lower it.
    const wxRect area = rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    if (area.IsEmpty()) return 0.0;
    long matching = 0;
    // GetBottom and GetRight name the last pixel inside the rectangle, hence the + 1.
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
        for (int x = area.x; x < area.GetRight() + 1; ++x) {
            matching += std::abs(image.GetRed(x, y) - colour.Red()) <= tolerance &&
                        std::abs(image.GetGreen(x, y) - colour.Green()) <= tolerance &&
                        std::abs(image.GetBlue(x, y) - colour.Blue()) <= tolerance;
        }
    }
    return double(matching) / (double(area.width) * area.height);
}

int DistinctColours(const wxImage& image, const wxRect& rect) {
    const wxRect area = rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    std::set<unsigned> colours;
    // The limit is tested between rows, so a row once begun is counted to its end.
    for (int y = area.y; y < area.GetBottom() + 1 && colours.size() < 10000; ++y) {
        for (int x = area.x; x < area.GetRight() + 1; ++x) {
            colours.insert((image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) |
                           image.GetBlue(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

double MeanDifference(const wxImage& shot, cairo_surface_t* picture) {
    cairo_surface_flush(picture);
    const int width = cairo_image_surface_get_width(picture);
    const int height = cairo_image_surface_get_height(picture);
    if (!shot.IsOk() || shot.GetWidth() < width || shot.GetHeight() < height) return 255.0;
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    double total = 0;
    for (int y = 0; y < height; ++y) {
        // Cairo keeps a pixel as a native-endian 32-bit value, so these shifts fit either byte
        // order.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            total += std::abs(int((row[x] >> 16) & 0xFF) - shot.GetRed(x, y)) +
                     std::abs(int((row[x] >> 8) & 0xFF) - shot.GetGreen(x, y)) +
                     std::abs(int(row[x] & 0xFF) - shot.GetBlue(x, y));
        }
    }
    // Averaged over three channels: pictures differing by 30 in red alone give 10.
    return total / (3.0 * width * height);
}
