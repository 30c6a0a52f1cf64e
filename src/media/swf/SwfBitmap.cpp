/*
 * Turns a stored bitmap into premultiplied ARGB pixels. DecodeSwfBitmap clears the output and
 * takes one of three paths: zlib pixel data, a PNG known by its signature and read through Cairo,
 * or a JPEG read through libjpeg, over which a separate alpha plane may be laid. Dimensions come
 * from the file, so each path checks them before it allocates pixel storage. A failed decode can
 * leave a size and some pixels in the output, so callers must go by the return value.
 */
#include "media/swf/SwfBitmap.h"

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "media/swf/SwfLimits.h"

namespace {

// The sides are tested first, so the product is formed only from two positive numbers within the
// side limit.
bool SizeAllowed(long width, long height) {
    return width > 0 && height > 0 && width <= kSwfMaxBitmapSide && height <= kSwfMaxBitmapSide &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <=
               kSwfMaxBitmapPixels;
}

// Adding 127 before dividing by 255 rounds to the nearest value: colour 200 at alpha 128 gives
// 25727 / 255 = 100. Alpha 255 leaves the colour unchanged. The channels must be 0..255 for the
// packed bytes not to overlap.
std::uint32_t Premultiply(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    r = (r * a + 127) / 255;
    g = (g * a + 127) / 255;
    b = (b * a + 127) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Inflates exactly `size` bytes; false when the stream holds fewer.
bool InflateExactly(const std::vector<std::uint8_t>& in, std::size_t size,
                    std::vector<std::uint8_t>& out) {
    out.assign(size, 0);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(size);
    // The loop ends when the output is full or when inflate reports the end, damage or no
    // progress, so a truncated stream cannot spin here. Data beyond the requested size is ignored.
    int rc = Z_OK;
    while (zs.avail_out > 0 && rc == Z_OK) rc = inflate(&zs, Z_NO_FLUSH);
    bool full = zs.avail_out == 0;
    inflateEnd(&zs);
    return full;
}

bool DecodeLossless(const SwfBitmapSource& s, SwfImage& out) {
    if (!SizeAllowed(s.width, s.height)) return false;
    const std::size_t w = s.width, h = s.height;
    std::vector<std::uint8_t> raw;
    out.width = s.width;
    out.height = s.height;
    out.pixels.assign(w * h, 0);
    if (s.format == 3) {
        const std::size_t entry = s.withAlpha ? 4 : 3;
        const std::size_t palette = s.paletteSize;
        // Index rows are padded to a multiple of four bytes, so width 5 gives stride 8. The colour
        // table and the rows lie in one zlib stream, table first, and are inflated together.
        const std::size_t stride = (w + 3) & ~std::size_t{3};
        if (!InflateExactly(s.data, palette * entry + stride * h, raw)) return false;
        std::vector<std::uint32_t> colors(256, 0);  // indices past the palette are transparent
        for (std::size_t i = 0; i < palette; ++i) {
            const std::uint8_t* p = &raw[i * entry];
            colors[i] = s.withAlpha ? Premultiply(p[3], p[0], p[1], p[2])
                                    : Premultiply(255, p[0], p[1], p[2]);
        }
        const std::uint8_t* rows = raw.data() + palette * entry;
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x)
                out.pixels[y * w + x] = colors[rows[y * stride + x]];
        return true;
    }
    if (s.format == 4) {
        // Two bytes a pixel, again padded to four: width 3 needs 6 bytes and takes 8.
        const std::size_t stride = (w * 2 + 3) & ~std::size_t{3};
        if (!InflateExactly(s.data, stride * h, raw)) return false;
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint8_t* p = &raw[y * stride + x * 2];
                std::uint32_t v = (p[0] << 8) | p[1];  // 0RRRRRGG GGGBBBBB, big-endian
                // Each 5-bit channel is widened to 8 bits by repeating its top bits below, so that
                // 31 becomes 255 rather than 248, and 16 becomes 132.
                std::uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                out.pixels[y * w + x] =
                    Premultiply(255, (r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
            }
        return true;
    }
    if (s.format == 5) {
        // Rows of four-byte pixels need no padding, so the picture is read as one run. The first
        // byte of each pixel is alpha, and is ignored when the format carries none.
        if (!InflateExactly(s.data, w * h * 4, raw)) return false;
        for (std::size_t i = 0; i < w * h; ++i) {
            const std::uint8_t* p = &raw[i * 4];
            if (!s.withAlpha) {
                out.pixels[i] = Premultiply(255, p[1], p[2], p[3]);
                continue;
            }
            // Stored premultiplied; clamp so a bad file cannot make colour exceed alpha.
            std::uint32_t a = p[0];
            std::uint32_t r = std::min<std::uint32_t>(p[1], a);
            std::uint32_t g = std::min<std::uint32_t>(p[2], a);
            std::uint32_t b = std::min<std::uint32_t>(p[3], a);
            out.pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
        return true;
    }
    return false;
}

// libjpeg knows only the base part. It must stay the first member, because JpegErrorExit casts the
// base pointer back to the whole struct to reach the jump buffer.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that this handler never returns, and its default one ends the process. The jump
// lands in DecodeJpeg, whose call must still be active.
void JpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Replaces the handler for warnings and trace messages, so nothing is printed and decoding carries
// on after a warning.
void JpegSilence(j_common_ptr, int) {}

// The image may come as a tables-only datastream followed by the image datastream (DefineBits
// with the movie's tables; some writers also put an empty SOI+EOI stream in front), and old
// writers put a stray EOI+SOI pair first. Both streams are read by one decompressor.
std::vector<std::uint8_t> JpegStream(const SwfBitmapSource& s,
                                     const std::vector<std::uint8_t>& tables) {
    auto strip = [](const std::vector<std::uint8_t>& v) {
        std::size_t start = 0;
        if (v.size() >= 4 && v[0] == 0xFF && v[1] == 0xD9 && v[2] == 0xFF && v[3] == 0xD8)
            start = 4;
        return std::vector<std::uint8_t>(v.begin() + start, v.end());
    };
    std::vector<std::uint8_t> image = strip(s.data);
    // With tables, the result is two complete streams end to end, which DecodeJpeg reads one
    // header at a time.
    if (!s.usesJpegTables || tables.empty()) return image;
    std::vector<std::uint8_t> stream = strip(tables);
    stream.insert(stream.end(), image.begin(), image.end());
    return stream;
}

bool DecodeJpeg(const std::vector<std::uint8_t>& stream, SwfImage& out) {
    if (stream.size() < 4) return false;
    jpeg_decompress_struct info;
    JpegErrorManager err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegErrorExit;
    err.base.emit_message = JpegSilence;
    // Declared before setjmp because longjmp runs no destructors: a vector created after it would
    // leak its memory on an error.
    std::vector<std::uint8_t> row;
    // Zero on the direct call; nonzero when JpegErrorExit jumps back, and then only libjpeg's own
    // memory has to be released.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, stream.data(), static_cast<unsigned long>(stream.size()));
    // FALSE lets a tables-only stream return normally instead of raising an error. Its tables stay
    // in the decompressor for the image that follows, and at most four further headers are read in
    // search of one.
    int header = jpeg_read_header(&info, FALSE);
    for (int streams = 0; header == JPEG_HEADER_TABLES_ONLY && streams < 4; ++streams)
        header = jpeg_read_header(&info, FALSE);
    if (header != JPEG_HEADER_OK || !SizeAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Must be set between reading the header and starting decompression. A conversion libjpeg does
    // not support ends in JpegErrorExit, so the decode returns false.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0xFF000000u);
    row.resize(static_cast<std::size_t>(out.width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, since jpeg_read_scanlines advances output_scanline.
        std::size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        std::uint32_t* dst = &out.pixels[y * out.width];
        for (int x = 0; x < out.width; ++x) {
            const std::uint8_t* p = &row[static_cast<std::size_t>(x) * info.output_components];
            dst[x] = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

struct PngInput {
    const std::vector<std::uint8_t>* data;
    std::size_t pos;
};

// Cairo expects exactly the requested bytes, so a short remainder is an error rather than a
// partial read. The position never passes the end, which keeps the subtraction from wrapping.
cairo_status_t ReadPngBytes(void* closure, unsigned char* dst, unsigned int length) {
    auto* in = static_cast<PngInput*>(closure);
    if (in->data->size() - in->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(dst, in->data->data() + in->pos, length);
    in->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Looks at the size before Cairo allocates a surface for it. The signature, chunk length and chunk
// type take 16 bytes, then come width and height, big-endian: 00 00 01 2C is 300.
bool PngSizeAllowed(const std::vector<std::uint8_t>& d) {
    if (d.size() < 24) return false;
    auto be32 = [&](std::size_t o) {
        return (static_cast<long>(d[o]) << 24) | (d[o + 1] << 16) | (d[o + 2] << 8) | d[o + 3];
    };
    return SizeAllowed(be32(16), be32(20));  // IHDR width and height
}

bool DecodePng(const std::vector<std::uint8_t>& data, SwfImage& out) {
    if (!PngSizeAllowed(data)) return false;
    PngInput in{&data, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPngBytes, &in);
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_surface_flush(s);
        out.width = cairo_image_surface_get_width(s);
        out.height = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        // Cairo leaves the top byte of RGB24 pixels undefined, so those are made opaque below;
        // ARGB32 pixels are already premultiplied and are copied as they are.
        bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
        const unsigned char* base = cairo_image_surface_get_data(s);
        out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
        for (int y = 0; y < out.height; ++y) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(base + y * stride);
            for (int x = 0; x < out.width; ++x)
                out.pixels[static_cast<std::size_t>(y) * out.width + x] =
                    alpha ? src[x] : (src[x] | 0xFF000000u);
        }
    }
    cairo_surface_destroy(s);
    return ok;
}

// Needs one alpha byte for each pixel; if the plane holds fewer, the image stays as it was. Alpha
// 128 turns 0xFFC86432 into 0x80643219.
void ApplyAlphaPlane(const std::vector<std::uint8_t>& alphaZlib, SwfImage& img) {
    std::vector<std::uint8_t> alpha;
    if (!InflateExactly(alphaZlib, img.pixels.size(), alpha)) return;
    for (std::size_t i = 0; i < img.pixels.size(); ++i) {
        std::uint32_t p = img.pixels[i];
        img.pixels[i] = Premultiply(alpha[i], (p >> 16) & 255, (p >> 8) & 255, p & 255);
    }
}

}  // namespace

bool DecodeSwfBitmap(const SwfBitmapSource& source, const std::vector<std::uint8_t>& jpegTables,
                     SwfImage& out) {
    out = SwfImage{};
    if (source.kind == SwfBitmapSource::Kind::Lossless) return DecodeLossless(source, out);
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (source.data.size() >= 8 && std::memcmp(source.data.data(), kPngSignature, 8) == 0)
        return DecodePng(source.data, out);
    if (!DecodeJpeg(JpegStream(source, jpegTables), out)) return false;
    if (!source.alphaZlib.empty()) ApplyAlphaPlane(source.alphaZlib, out);
    return true;
}
