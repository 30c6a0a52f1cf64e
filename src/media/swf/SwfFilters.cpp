#include "media/swf/SwfFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/swf/SwfReader.h"

namespace {

// One box blur pass of width `box` (odd) along rows (`across`) or columns, on one channel
// plane of w x h values.
void BoxPass(std::vector<float>& plane, int w, int h, int box, bool across) {
    if (box <= 1) return;
    const int radius = box / 2;
    const int lines = across ? h : w, length = across ? w : h;
    const std::size_t step = across ? 1 : static_cast<std::size_t>(w);
    std::vector<float> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const std::size_t start = across ? static_cast<std::size_t>(l) * w : l;
        for (int i = 0; i < length; ++i) line[i] = plane[start + i * step];
        // Running sum over [i - radius, i + radius]; outside the image counts as empty.
        double sum = 0;
        for (int i = 0; i <= radius && i < length; ++i) sum += line[i];
        for (int i = 0; i < length; ++i) {
            plane[start + i * step] = static_cast<float>(sum / box);
            const int enter = i + radius + 1, leave = i - radius;
            if (enter < length) sum += line[enter];
            if (leave >= 0) sum -= line[leave];
        }
    }
}

int BoxWidth(double stagePixels, double scale) {
    const double device = std::clamp(stagePixels * scale, 0.0, kSwfMaxBlurPixels);
    return static_cast<int>(std::lround(device)) | 1;
}

void Blur(std::vector<float>& plane, int w, int h, const SwfFilter& f, double scale) {
    const int bx = BoxWidth(f.blurX, scale), by = BoxWidth(f.blurY, scale);
    const int passes = std::clamp(f.passes, 1, kSwfMaxBlurPasses);
    for (int p = 0; p < passes; ++p) {
        BoxPass(plane, w, h, bx, true);
        BoxPass(plane, w, h, by, false);
    }
}

// A rectangle of the image as float planes.
struct Planes {
    int left = 0, top = 0, w = 0, h = 0;
    std::vector<float> c[4];  // a, r, g, b premultiplied, 0..1
};

Planes Read(cairo_surface_t* image, int left, int top, int w, int h) {
    Planes p;
    p.left = left;
    p.top = top;
    p.w = w;
    p.h = h;
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    for (auto& plane : p.c) plane.resize(static_cast<std::size_t>(p.w) * p.h);
    for (int y = 0; y < p.h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + (y + top) * stride) + left;
        for (int x = 0; x < p.w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * p.w + x;
            for (int k = 0; k < 4; ++k) p.c[k][i] = ((row[x] >> (24 - 8 * k)) & 255) / 255.0f;
        }
    }
    return p;
}

void Write(const Planes& p, cairo_surface_t* image) {
    const int stride = cairo_image_surface_get_stride(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    for (int y = 0; y < p.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + (y + p.top) * stride) + p.left;
        for (int x = 0; x < p.w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * p.w + x;
            const float a = std::clamp(p.c[0][i], 0.0f, 1.0f);
            std::uint32_t v = static_cast<std::uint32_t>(std::lround(a * 255)) << 24;
            for (int k = 1; k < 4; ++k)
                v |= static_cast<std::uint32_t>(std::lround(std::clamp(p.c[k][i], 0.0f, a) * 255))
                     << (24 - 8 * k);
            row[x] = v;
        }
    }
}

// Drop shadow and glow: the object's alpha (or, inner, its inverse) blurred, moved, tinted and
// put behind the object (or, inner, on it).
void Shadow(Planes& p, const SwfFilter& f, double scale) {
    const int w = p.w, h = p.h;
    std::vector<float> alpha(p.c[0].size());
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = f.inner ? 1 - p.c[0][i] : p.c[0][i];
    Blur(alpha, w, h, f, scale);
    const double distance = f.type == SwfFilter::Type::DropShadow ? f.distance * scale : 0;
    const int dx = static_cast<int>(std::lround(std::cos(f.angle) * distance));
    const int dy = static_cast<int>(std::lround(std::sin(f.angle) * distance));
    const float tint[4] = {f.color.a / 255.0f, f.color.r / 255.0f, f.color.g / 255.0f,
                           f.color.b / 255.0f};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            const int sx = x - dx, sy = y - dy;
            float s = sx >= 0 && sy >= 0 && sx < w && sy < h
                          ? alpha[static_cast<std::size_t>(sy) * w + sx]
                          : (f.inner ? 1.0f : 0.0f);
            s = std::clamp(static_cast<float>(s * f.strength), 0.0f, 1.0f) * tint[0];
            const float objectAlpha = p.c[0][i];
            // Shadow coverage as it lands: inner shadows only on the object, knocked-out outer
            // ones only off it.
            float shadow = f.inner ? s * objectAlpha : s;
            if (f.knockout && !f.inner) shadow *= 1 - objectAlpha;
            const bool showObject = f.compositeSource && !f.knockout;
            float out[4];
            for (int k = 0; k < 4; ++k) {
                const float shadowChannel = shadow * (k == 0 ? 1 : tint[k]);
                const float object = showObject ? p.c[k][i] : 0;
                // Inner: shadow over the object; outer: object over the shadow.
                out[k] = f.inner ? shadowChannel + object * (1 - shadow)
                                 : object + shadowChannel * (1 - (showObject ? objectAlpha : 0));
            }
            for (int k = 0; k < 4; ++k) p.c[k][i] = out[k];
        }
}

}  // namespace

std::vector<SwfFilter> ParseSwfFilters(const std::vector<std::uint8_t>& bytes) {
    std::vector<SwfFilter> out;
    SwfReader r(bytes.data(), bytes.size());
    const unsigned count = r.U8();
    for (unsigned n = 0; n < count && !r.Failed(); ++n) {
        const std::uint8_t id = r.U8();
        SwfFilter f;
        switch (id) {
            case 0:  // drop shadow
            case 2:  // glow
                f.type = id == 0 ? SwfFilter::Type::DropShadow : SwfFilter::Type::Glow;
                f.color = r.Rgba();
                f.blurX = r.Fixed();
                f.blurY = r.Fixed();
                if (id == 0) {
                    f.angle = r.Fixed();
                    f.distance = r.Fixed();
                }
                f.strength = r.Fixed8();
                f.inner = r.UB(1);
                f.knockout = r.UB(1);
                f.compositeSource = r.UB(1);
                f.passes = static_cast<int>(r.UB(5));
                break;
            case 1:  // blur
                f.blurX = r.Fixed();
                f.blurY = r.Fixed();
                f.passes = static_cast<int>(r.UB(5));
                r.UB(3);
                break;
            case 3:  // bevel
                r.Skip(4 + 4 + 4 * 4 + 2 + 1);
                continue;
            case 4:    // gradient glow
            case 7: {  // gradient bevel
                const unsigned colors = r.U8();
                r.Skip(colors * 5 + 4 * 4 + 2 + 1);
                continue;
            }
            case 5: {  // convolution
                const unsigned mx = r.U8(), my = r.U8();
                r.Skip(4 + 4 + static_cast<std::size_t>(mx) * my * 4 + 4 + 1);
                continue;
            }
            case 6:  // colour matrix
                r.Skip(20 * 4);
                continue;
            default:
                return out;  // unknown size: nothing after it can be read
        }
        if (r.Failed()) break;
        if (!std::isfinite(f.blurX) || !std::isfinite(f.blurY)) continue;
        f.blurX = std::max(0.0, f.blurX);
        f.blurY = std::max(0.0, f.blurY);
        out.push_back(f);
    }
    return out;
}

void ApplySwfFilters(cairo_surface_t* image, const std::vector<SwfFilter>& filters, double scale) {
    if (filters.empty() || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32)
        return;
    cairo_surface_flush(image);
    // Only the object's ink and as far as the filters spread it are worked on.
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) return;
    double spread = 0;
    for (const SwfFilter& f : filters)
        spread +=
            kSwfMaxBlurPasses * std::min(kSwfMaxBlurPixels, std::max(f.blurX, f.blurY) * scale) +
            std::min(f.distance * scale, 1000.0) + 2;
    const int margin = static_cast<int>(std::ceil(spread));
    x0 = std::max(0, x0 - margin);
    y0 = std::max(0, y0 - margin);
    x1 = std::min(width - 1, x1 + margin);
    y1 = std::min(height - 1, y1 + margin);
    const double pixels = static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1);
    if (pixels > kSwfMaxFilterPixels) return;  // drawn unfiltered rather than slowly
    Planes p = Read(image, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    for (const SwfFilter& f : filters) {
        if (f.type == SwfFilter::Type::Blur) {
            for (auto& plane : p.c) Blur(plane, p.w, p.h, f, scale);
        } else {
            Shadow(p, f, scale);
        }
    }
    Write(p, image);
    cairo_surface_mark_dirty(image);
}
