/*
 * Turns filter bytes into SwfFilter values and runs them over a Cairo ARGB32 image.
 * ApplySwfFilters finds the object's ink, widens that rectangle by the reach of the filters, and
 * copies it into four premultiplied float planes with Read; each filter then works on the result
 * of the one before, and Write puts the planes back. Shadows, glows and bevels blur a copy of the
 * alpha plane and composite the colour made from it with the object, while the matrix filters work
 * on unpremultiplied values and go back through Store.
 */
#include "media/swf/SwfFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "media/swf/SwfReader.h"

namespace {

// One box blur pass of width `box` (odd) along rows (`across`) or columns, on one channel
// plane of w x h values.
void BoxPass(std::vector<float>& plane, int w, int h, int box, bool across) {
    // A width of 1 would average each value with nothing else, so the plane stays as it is.
    if (box <= 1) return;
    const int radius = box / 2;
    const int lines = across ? h : w, length = across ? w : h;
    const std::size_t step = across ? 1 : static_cast<std::size_t>(w);
    // The line is copied first because the loop overwrites the plane while the running sum still
    // has to subtract the old values.
    std::vector<float> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const std::size_t start = across ? static_cast<std::size_t>(l) * w : l;
        for (int i = 0; i < length; ++i) line[i] = plane[start + i * step];
        // Running sum over [i - radius, i + radius]; outside the image counts as empty.
        double sum = 0;
        // The window of the first value: its right half only, as nothing lies left of the edge.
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
    // Setting the lowest bit makes the width odd, so the box has a centre: 4 becomes 5, and 0
    // becomes 1, which BoxPass skips.
    return static_cast<int>(std::lround(device)) | 1;
}

void Blur(std::vector<float>& plane, int w, int h, const SwfFilter& f, double scale) {
    const int bx = BoxWidth(f.blurX, scale), by = BoxWidth(f.blurY, scale);
    // Repeated box passes come close to a Gaussian blur; the clamp bounds the time a file can ask
    // for.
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
        // The stride is in bytes, so the row is found on the byte pointer before the cast, and
        // left is then added in whole pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + (y + top) * stride) + left;
        for (int x = 0; x < p.w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * p.w + x;
            // An ARGB32 pixel is one native-endian word with alpha on top, so k from 0 to 3 shifts
            // by 24, 16, 8 and 0.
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
            // Cairo expects no colour channel above alpha, so alpha is clamped first and becomes
            // the upper limit for the others. With alpha 0.5, a red of 0.7 is stored as 128, the
            // same as alpha.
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
    // An inner shadow is cast by what surrounds the object, so it starts from the inverse of the
    // alpha.
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = f.inner ? 1 - p.c[0][i] : p.c[0][i];
    Blur(alpha, w, h, f, scale);
    // A glow stays centred on the object, whatever distance the filter carries.
    const double distance = f.type == SwfFilter::Type::DropShadow ? f.distance * scale : 0;
    const int dx = static_cast<int>(std::lround(std::cos(f.angle) * distance));
    const int dy = static_cast<int>(std::lround(std::sin(f.angle) * distance));
    const float tint[4] = {f.color.a / 255.0f, f.color.r / 255.0f, f.color.g / 255.0f,
                           f.color.b / 255.0f};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            // Moving the shadow by (dx, dy) means reading from the opposite side: with dx 4, pixel
            // 10 takes the blurred alpha of pixel 6.
            const int sx = x - dx, sy = y - dy;
            // Outside the rectangle there is no object, which is 0 for an outer shadow and 1 for
            // the inverse an inner one uses.
            float s = sx >= 0 && sy >= 0 && sx < w && sy < h
                          ? alpha[static_cast<std::size_t>(sy) * w + sx]
                          : (f.inner ? 1.0f : 0.0f);
            // Strength is applied and clamped before the colour's alpha, so a high strength
            // hardens the shadow but never makes it more opaque than its colour.
            s = std::clamp(static_cast<float>(s * f.strength), 0.0f, 1.0f) * tint[0];
            const float objectAlpha = p.c[0][i];
            // Shadow coverage as it lands: inner shadows only on the object, knocked-out outer
            // ones only off it.
            float shadow = f.inner ? s * objectAlpha : s;
            if (f.knockout && !f.inner) shadow *= 1 - objectAlpha;
            const bool showObject = f.compositeSource && !f.knockout;
            float out[4];
            for (int k = 0; k < 4; ++k) {
                // The tint is not premultiplied, so its colour channels are scaled by the
                // coverage; channel 0 is the coverage itself.
                const float shadowChannel = shadow * (k == 0 ? 1 : tint[k]);
                const float object = showObject ? p.c[k][i] : 0;
                // Inner: shadow over the object; outer: object over the shadow.
                out[k] = f.inner ? shadowChannel + object * (1 - shadow)
                                 : object + shadowChannel * (1 - (showObject ? objectAlpha : 0));
            }
            for (int k = 0; k < 4; ++k) p.c[k][i] = out[k];
        }
}

// Where a bevel or gradient effect goes and how it meets the object: on the object only (inner),
// around it only (outer, under the object), or both (on top); knockout leaves the object out.
// `effect` holds premultiplied a, r, g, b per pixel.
void Compose(Planes& p, const std::vector<std::array<float, 4>>& effect, const SwfFilter& f) {
    const bool showObject = f.compositeSource && !f.knockout;
    for (std::size_t i = 0; i < effect.size(); ++i) {
        // Kept in a local because the channel loop overwrites the alpha plane in its first round
        // while later rounds still need the old alpha.
        const float objectAlpha = p.c[0][i];
        // An outer effect without knockout keeps the full mask, since a shown object is composited
        // over it anyway.
        float mask = 1;
        if (f.inner && !f.onTop)
            mask = objectAlpha;
        else if (!f.onTop && f.knockout)
            mask = 1 - objectAlpha;
        // Only an outer effect goes below the object; the other two kinds are composited over it.
        const bool under = !f.inner && !f.onTop;
        const float ea = effect[i][0] * mask;
        for (int k = 0; k < 4; ++k) {
            const float e = effect[i][k] * mask;
            const float object = showObject ? p.c[k][i] : 0;
            p.c[k][i] =
                under ? object + e * (1 - (showObject ? objectAlpha : 0)) : e + object * (1 - ea);
        }
    }
}

// The gradient's premultiplied colour at `ratio` (0..255).
std::array<float, 4> GradientAt(const SwfFilter& f, float ratio) {
    // Needs at least one colour, which ParseSwfFilters ensures by dropping gradient filters that
    // have none. The search stops at the first stop not below the ratio: for stops 0 and 255 and
    // ratio 51, hi is 1 and t is 0.2.
    const auto& colors = f.gradientColors;
    const auto& ratios = f.gradientRatios;
    std::size_t hi = 0;
    while (hi < ratios.size() && ratios[hi] < ratio) ++hi;
    // Before the first stop both colours are the first one, and past the last stop both are the
    // last, so the ends of the gradient extend flat.
    SwfRgba a = colors[hi == 0 ? 0 : hi - 1], b = colors[std::min(hi, colors.size() - 1)];
    float t = 0;
    if (hi > 0 && hi < ratios.size() && ratios[hi] > ratios[hi - 1])
        t = (ratio - ratios[hi - 1]) / static_cast<float>(ratios[hi] - ratios[hi - 1]);
    // Colours are interpolated unpremultiplied and multiplied by the interpolated alpha
    // afterwards.
    const float alpha = ((1 - t) * a.a + t * b.a) / 255.0f;
    return {alpha, alpha * ((1 - t) * a.r + t * b.r) / 255.0f,
            alpha * ((1 - t) * a.g + t * b.g) / 255.0f, alpha * ((1 - t) * a.b + t * b.b) / 255.0f};
}

// Bevels and gradient glows: the object's alpha blurred; a bevel compares it a distance
// against the light with a distance along it (positive: the shadow side), a gradient glow
// takes it as it is.
void Bevel(Planes& p, const SwfFilter& f, double scale) {
    const int w = p.w, h = p.h;
    const bool glow = f.type == SwfFilter::Type::GradientGlow;
    std::vector<float> alpha(p.c[0].size());
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = glow && f.inner ? 1 - p.c[0][i] : p.c[0][i];
    Blur(alpha, w, h, f, scale);
    const double distance = f.distance * scale;
    const int dx = static_cast<int>(std::lround(std::cos(f.angle) * distance));
    const int dy = static_cast<int>(std::lround(std::sin(f.angle) * distance));
    // Reads the blurred alpha with the same rule for the outside as in Shadow: empty, or full
    // where the inverse is used.
    auto at = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return glow && f.inner ? 1.0f : 0.0f;
        return alpha[static_cast<std::size_t>(y) * w + x];
    };
    const float shadow[4] = {f.color.a / 255.0f, f.color.r / 255.0f, f.color.g / 255.0f,
                             f.color.b / 255.0f};
    const float light[4] = {f.highlight.a / 255.0f, f.highlight.r / 255.0f, f.highlight.g / 255.0f,
                            f.highlight.b / 255.0f};
    // The effect is gathered in a buffer of its own and meets the object in Compose, which applies
    // the inner, outer and knockout rules.
    std::vector<std::array<float, 4>> effect(alpha.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto& e = effect[static_cast<std::size_t>(y) * w + x];
            if (glow) {
                const float g =
                    std::clamp(static_cast<float>(at(x - dx, y - dy) * f.strength), 0.0f, 1.0f);
                e = GradientAt(f, g * 255);
                continue;
            }
            // Flat areas cancel out and edges remain. With angle 0, distance 2, strength 1 and no
            // blur, an object over columns 10 to 19 gives 1 - 0 = 1 at column 19, the shadow side,
            // and 0 - 1 = -1 at column 10, the highlight.
            const float side = std::clamp(
                static_cast<float>((at(x - dx, y - dy) - at(x + dx, y + dy)) * f.strength), -1.0f,
                1.0f);
            if (f.type == SwfFilter::Type::GradientBevel) {
                // Maps -1..1 onto the ratios 0..255, so flat areas take the colour at the middle
                // of the gradient, 127.5.
                e = GradientAt(f, 127.5f + 127.5f * side);
                continue;
            }
            const float* color = side > 0 ? shadow : light;
            // This is the effect's alpha; the colour channels are multiplied by it to be
            // premultiplied.
            const float amount = std::fabs(side) * color[0];
            e = {amount, amount * color[1], amount * color[2], amount * color[3]};
        }
    Compose(p, effect, f);
}

// Unpremultiplied 0..255 values of one pixel, a r g b.
std::array<float, 4> Straight(const Planes& p, std::size_t i) {
    const float a = p.c[0][i];
    // A transparent pixel has no colour to recover, and dividing by its alpha would give NaN or
    // infinity.
    if (a <= 0) return {0, 0, 0, 0};
    return {a * 255, p.c[1][i] / a * 255, p.c[2][i] / a * 255, p.c[3][i] / a * 255};
}

// A channel value 0..255 from what a matrix made of it: NaN (cells of opposite sign and huge
// size meeting) counts as nothing, infinities as the ends.
float ChannelValue(double v) {
    // NaN is tested first because clamp would pass it through.
    return std::isnan(v) ? 0.0f : static_cast<float>(std::clamp(v, 0.0, 255.0));
}

void Store(Planes& p, std::size_t i, const std::array<double, 4>& v) {
    // The colours are premultiplied with the new alpha, so that is settled before them.
    const float a = ChannelValue(v[0]) / 255.0f;
    p.c[0][i] = a;
    for (int k = 1; k < 4; ++k) p.c[k][i] = a * ChannelValue(v[k]) / 255.0f;
}

void ColorMatrix(Planes& p, const SwfFilter& f) {
    // Has to hold 20 cells, four rows of five; the parser drops the filter if it cannot read them.
    const std::vector<float>& m = f.matrix;
    for (std::size_t i = 0; i < p.c[0].size(); ++i) {
        const auto s = Straight(p, i);                  // a r g b
        const double in[4] = {s[1], s[2], s[3], s[0]};  // the matrix's order: r g b a
        // In double: finite float cells times 0..255 cannot overflow there, so the largest
        // cells still sum to a finite value instead of inf - inf.
        double out[4];
        // The fifth cell of a row is a constant in 0..255 units: 51 in the first row adds a fifth
        // of full red.
        for (int row = 0; row < 4; ++row)
            out[row] = m[row * 5] * in[0] + m[row * 5 + 1] * in[1] + m[row * 5 + 2] * in[2] +
                       m[row * 5 + 3] * in[3] + m[row * 5 + 4];
        // Back from the matrix's r g b a to the a r g b order of the planes.
        Store(p, i, {out[3], out[0], out[1], out[2]});
    }
}

void Convolve(Planes& p, const SwfFilter& f) {
    const int w = p.w, h = p.h, mx = f.matrixX, my = f.matrixY;
    // The cost is one step per pixel and matrix cell, computed in double so that the product
    // cannot overflow. Above the cap this filter is left out and the later ones still run.
    if (static_cast<double>(w) * h * mx * my > kSwfMaxConvolutionWork) return;
    // Neighbours must be read as they were before the filter, so the source is a copy and the
    // results go into the planes.
    std::vector<std::array<float, 4>> straight(p.c[0].size());
    for (std::size_t i = 0; i < straight.size(); ++i) straight[i] = Straight(p, i);
    const std::array<float, 4> outside = {
        static_cast<float>(f.defaultColor.a), static_cast<float>(f.defaultColor.r),
        static_cast<float>(f.defaultColor.g), static_cast<float>(f.defaultColor.b)};
    // A divisor of 0 counts as 1, which keeps the division below defined.
    const double divisor = f.divisor != 0 ? f.divisor : 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::array<double, 4> sum = {0, 0, 0, 0};
            for (int j = 0; j < my; ++j)
                for (int i = 0; i < mx; ++i) {
                    // The matrix is centred on the pixel: width 3 reaches columns -1 to 1, width 4
                    // reaches -2 to 1.
                    int sx = x + i - mx / 2, sy = y + j - my / 2;
                    const bool in = sx >= 0 && sy >= 0 && sx < w && sy < h;
                    if (!in && f.clamp) {
                        // With clamp set, positions outside take the nearest edge pixel; otherwise
                        // they count as the default colour.
                        sx = std::clamp(sx, 0, w - 1);
                        sy = std::clamp(sy, 0, h - 1);
                    }
                    const auto& v =
                        in || f.clamp ? straight[static_cast<std::size_t>(sy) * w + sx] : outside;
                    const double cell = f.matrix[static_cast<std::size_t>(j) * mx + i];
                    for (int k = 0; k < 4; ++k) sum[k] += cell * v[k];
                }
            const std::size_t at = static_cast<std::size_t>(y) * w + x;
            std::array<double, 4> out;
            for (int k = 0; k < 4; ++k) out[k] = sum[k] / divisor + f.bias;
            // Only the colours are filtered then; Store premultiplies them with the pixel's old
            // alpha.
            if (f.preserveAlpha) out[0] = straight[at][0];
            Store(p, at, out);
        }
}

}  // namespace

std::vector<SwfFilter> ParseSwfFilters(const std::vector<std::uint8_t>& bytes) {
    std::vector<SwfFilter> out;
    SwfReader r(bytes.data(), bytes.size());
    // Entries follow one another without a length, so each case must consume its filter to the
    // last bit, even one that is then dropped.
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
                // The three flags and five bits of pass count fill one byte.
                f.passes = static_cast<int>(r.UB(5));
                break;
            case 1:  // blur
                f.blurX = r.Fixed();
                f.blurY = r.Fixed();
                f.passes = static_cast<int>(r.UB(5));
                // Padding, which brings the reader to the end of the byte.
                r.UB(3);
                break;
            case 3:    // bevel
            case 4:    // gradient glow
            case 7: {  // gradient bevel
                f.type = id == 3   ? SwfFilter::Type::Bevel
                         : id == 4 ? SwfFilter::Type::GradientGlow
                                   : SwfFilter::Type::GradientBevel;
                if (id == 3) {
                    f.color = r.Rgba();
                    f.highlight = r.Rgba();
                } else {
                    const unsigned colors = r.U8();
                    // All the colours come first, then all the ratios, so the two lists need a
                    // loop each.
                    for (unsigned i = 0; i < colors && !r.Failed(); ++i)
                        f.gradientColors.push_back(r.Rgba());
                    for (unsigned i = 0; i < colors && !r.Failed(); ++i)
                        f.gradientRatios.push_back(r.U8());
                }
                f.blurX = r.Fixed();
                f.blurY = r.Fixed();
                f.angle = r.Fixed();
                f.distance = r.Fixed();
                f.strength = r.Fixed8();
                f.inner = r.UB(1);
                f.knockout = r.UB(1);
                f.compositeSource = r.UB(1);
                f.onTop = r.UB(1);
                f.passes = static_cast<int>(r.UB(4));
                // Moves on to the next filter in the list; the fields have all been read by now,
                // so the reader stands at its id.
                if (id != 3 && f.gradientColors.empty()) continue;
                break;
            }
            case 5: {  // convolution
                f.type = SwfFilter::Type::Convolution;
                f.matrixX = r.U8();
                f.matrixY = r.U8();
                f.divisor = r.Float();
                f.bias = r.Float();
                for (int i = 0; i < f.matrixX * f.matrixY && !r.Failed(); ++i)
                    f.matrix.push_back(r.Float());
                f.defaultColor = r.Rgba();
                // Six unused bits come before the two flags.
                r.UB(6);
                f.clamp = r.UB(1);
                f.preserveAlpha = r.UB(1);
                if (f.matrixX == 0 || f.matrixY == 0) continue;
                break;
            }
            case 6:  // colour matrix
                f.type = SwfFilter::Type::ColorMatrix;
                for (int i = 0; i < 20 && !r.Failed(); ++i) f.matrix.push_back(r.Float());
                break;
            default:
                return out;  // unknown size: nothing after it can be read
        }
        // A filter cut off by the end of the data is dropped, while the complete ones before it
        // are kept.
        if (r.Failed()) break;
        if (!std::isfinite(f.blurX) || !std::isfinite(f.blurY)) continue;
        const auto finite = [](float v) { return std::isfinite(v); };
        // One NaN or infinite cell would spread through the sums, so such a filter is left out by
        // itself.
        if (!std::all_of(f.matrix.begin(), f.matrix.end(), finite) || !std::isfinite(f.divisor) ||
            !std::isfinite(f.bias))
            continue;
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
    // Cairo may hold drawing back, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(image);
    // Only the object's ink and as far as the filters spread it are worked on.
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    // The box starts inside out, so the first inked pixel sets all four sides and x1 stays -1 when
    // there is none.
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
    // The reaches add up, because each filter spreads what the one before has already spread. The
    // blur part is generous: it takes the highest number of passes and the full width, though a
    // pass reaches only half its box to each side.
    double spread = 0;
    for (const SwfFilter& f : filters)
        spread +=
            kSwfMaxBlurPasses * std::min(kSwfMaxBlurPixels, std::max(f.blurX, f.blurY) * scale) +
            std::min(f.distance * scale, 1000.0) + std::max(f.matrixX, f.matrixY) / 2 + 2;
    const int margin = static_cast<int>(std::ceil(spread));
    x0 = std::max(0, x0 - margin);
    y0 = std::max(0, y0 - margin);
    x1 = std::min(width - 1, x1 + margin);
    y1 = std::min(height - 1, y1 + margin);
    // Multiplied as double, so a large rectangle cannot overflow an int.
    const double pixels = static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1);
    if (pixels > kSwfMaxFilterPixels) return;  // drawn unfiltered rather than slowly
    Planes p = Read(image, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    for (const SwfFilter& f : filters) {
        switch (f.type) {
            case SwfFilter::Type::Blur:
                // Since the planes are premultiplied, they can be blurred separately without
                // transparent pixels tinting the edges.
                for (auto& plane : p.c) Blur(plane, p.w, p.h, f, scale);
                break;
            case SwfFilter::Type::DropShadow:
            case SwfFilter::Type::Glow:
                Shadow(p, f, scale);
                break;
            case SwfFilter::Type::Bevel:
            case SwfFilter::Type::GradientGlow:
            case SwfFilter::Type::GradientBevel:
                Bevel(p, f, scale);
                break;
            case SwfFilter::Type::Convolution:
                Convolve(p, f);
                break;
            case SwfFilter::Type::ColorMatrix:
                ColorMatrix(p, f);
                break;
        }
    }
    Write(p, image);
    // Tells Cairo that the pixels were changed behind its back, so nothing it has cached from the
    // surface is used again.
    cairo_surface_mark_dirty(image);
}
