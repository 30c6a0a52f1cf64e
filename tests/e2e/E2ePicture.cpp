/*
 * Loads PNG files into plain RGB pixels through cairo and measures them: matching pixels, distinct
 * colours, mean difference and sideways movement. RgbPicture::At checks no bounds, so each measure
 * first tests that its rectangle lies inside the picture and otherwise returns a fixed result: 0,
 * 255 or an empty Shift.
 */
#include "E2ePicture.h"

#include <cairo.h>

#include <cstdlib>
#include <unordered_set>

RgbPicture ReadPng(const std::string& path) {
    RgbPicture picture;
    // cairo returns a surface object even when loading fails, so the status has to be checked, and
    // the destroy below is right in both cases.
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const cairo_format_t format = cairo_image_surface_get_format(image);
        if (format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32) {
            picture.width = cairo_image_surface_get_width(image);
            picture.height = cairo_image_surface_get_height(image);
            const int stride = cairo_image_surface_get_stride(image);
            const unsigned char* data = cairo_image_surface_get_data(image);
            picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
            for (int y = 0; y < picture.height; ++y) {
                // Rows are found by the stride, since cairo may pad them beyond width * 4 bytes.
                const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
                // Our PNGs are opaque, so the premultiplied colour is the colour.
                for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(row[x] & 0xFFFFFF);
            }
        }
    }
    cairo_surface_destroy(image);
    return picture;
}

namespace {

bool Inside(const RgbPicture& picture, const PixelRect& rect) {
    return rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
           rect.x + rect.width <= picture.width && rect.y + rect.height <= picture.height;
}

int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

}  // namespace

int CountPixels(const RgbPicture& picture, const PixelRect& rect,
                const std::function<bool(std::uint32_t)>& wanted) {
    if (!Inside(picture, rect)) return 0;
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) count += wanted(picture.At(x, y));
    }
    return count;
}

int DistinctColours(const RgbPicture& picture, const PixelRect& rect) {
    if (!Inside(picture, rect)) return 0;
    std::unordered_set<std::uint32_t> colours;
    // The limit is tested once per row, so the result can pass 10000 by the new colours of one
    // row.
    for (int y = rect.y; y < rect.y + rect.height && colours.size() < 10000; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) colours.insert(picture.At(x, y));
    }
    return static_cast<int>(colours.size());
}

double MeanDifference(const RgbPicture& a, const RgbPicture& b, const PixelRect& rect,
                      const std::function<bool(int x, int y)>& use) {
    // 255 is the largest possible difference, so pictures that cannot be compared never look
    // alike.
    if (a.width != b.width || a.height != b.height || !Inside(a, rect)) return 255;
    double sum = 0;
    long used = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            if (use && !use(x, y)) continue;
            for (int shift : {0, 8, 16}) {
                sum += std::abs(Channel(a.At(x, y), shift) - Channel(b.At(x, y), shift));
            }
            ++used;
        }
    }
    // Averages over the three channels: a single pixel that differs by 255 in blue alone gives 255
    // / 3 = 85.
    return used == 0 ? 255 : sum / (3.0 * used);
}

Shift BestHorizontalShift(const RgbPicture& before, const RgbPicture& after, const PixelRect& rect,
                          const std::function<bool(std::uint32_t)>& mark, int maxShift) {
    Shift best;
    if (before.width != after.width || before.height != after.height || !Inside(before, rect)) {
        return best;
    }
    // Marks present in both pictures go into neither mask, so text that stands still does not pull
    // the result towards 0. A mark at x = 10 before and x = 7 after sets gone[10] and come[7],
    // which meet at dx = -3.
    std::vector<char> gone(static_cast<std::size_t>(rect.width) * rect.height);
    std::vector<char> come(gone.size());
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const bool wasMarked = mark(before.At(rect.x + x, rect.y + y));
            const bool isMarked = mark(after.At(rect.x + x, rect.y + y));
            gone[static_cast<std::size_t>(y) * rect.width + x] = wasMarked && !isMarked;
            come[static_cast<std::size_t>(y) * rect.width + x] = isMarked && !wasMarked;
        }
    }
    for (int dx = -maxShift; dx <= maxShift; ++dx) {
        int overlap = 0;
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) {
                const int moved = x + dx;
                if (moved < 0 || moved >= rect.width) continue;
                overlap += gone[static_cast<std::size_t>(y) * rect.width + x] &&
                           come[static_cast<std::size_t>(y) * rect.width + moved];
            }
        }
        // With equal overlaps the first shift tried wins, the most negative one. When nothing
        // overlaps, best stays {0, 0}, so an overlap of 0 means no movement was found.
        if (overlap > best.overlap) best = {dx, overlap};
    }
    return best;
}
