/*
 * Turns the Cairo drawing of the icon into a wxIconBundle with one icon per entry of
 * kAppIconSizes. Each size is drawn afresh by RenderAppIcon, not scaled from another, then
 * converted pixel by pixel into a wxImage and on to a wxIcon.
 */
#include "ui/AppIcon.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

#include <cstdint>

#include "ui/AppIconArt.h"

namespace {

// Cairo keeps colours premultiplied by alpha; wx images want them straight.
wxImage ToImage(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    wxImage image(width, height, false);
    image.SetAlpha();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = row[x];
            const unsigned alpha = pixel >> 24;
            auto straight = [alpha](unsigned c) {
                // Adding alpha / 2 rounds to the nearest value: c 64 at alpha 128 gives (16320 +
                // 64) / 128 = 128. Alpha 0 would divide by zero, so a fully clear pixel becomes
                // black.
                return static_cast<unsigned char>(alpha ? (c * 255 + alpha / 2) / alpha : 0);
            };
            image.SetRGB(x, y, straight((pixel >> 16) & 0xFF), straight((pixel >> 8) & 0xFF),
                         straight(pixel & 0xFF));
            image.SetAlpha(x, y, static_cast<unsigned char>(alpha));
        }
    }
    return image;
}

}  // namespace

wxIconBundle MakeAppIcons() {
    wxIconBundle icons;
    for (int size : kAppIconSizes) {
        cairo_surface_t* surface = RenderAppIcon(size);
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(ToImage(surface)));
        // ToImage has copied the pixels by now, and the surface is ours to free.
        cairo_surface_destroy(surface);
        icons.AddIcon(icon);
    }
    return icons;
}
