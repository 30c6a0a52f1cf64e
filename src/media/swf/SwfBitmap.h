#pragma once
// Bitmap characters as stored in the file (kept compressed) and their decoding into
// premultiplied ARGB pixels, the layout of a Cairo ARGB32 surface.

#include <cstdint>
#include <vector>

struct SwfBitmapSource {
    enum class Kind {
        Jpeg,      // DefineBits (uses the movie's JPEG tables) or DefineBitsJPEG2; may hold a PNG
        Lossless,  // DefineBitsLossless 1/2
    };
    Kind kind = Kind::Jpeg;
    std::vector<std::uint8_t> data;       // image stream, or zlib pixel data for lossless
    std::vector<std::uint8_t> alphaZlib;  // DefineBitsJPEG3/4: zlib alpha plane, one byte a pixel
    bool usesJpegTables = false;          // DefineBits
    // Lossless only:
    std::uint8_t format = 0;  // 3 palette, 4 15-bit, 5 32-bit
    std::uint16_t width = 0, height = 0;
    std::uint16_t paletteSize = 0;  // entries
    bool withAlpha = false;         // DefineBitsLossless2
};

struct SwfImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB, row-major, no padding
};

// False for damaged or oversized images (more than kSwfMaxBitmapSide a side or
// kSwfMaxBitmapPixels in all). A JPEG whose alpha plane is damaged decodes opaque.
bool DecodeSwfBitmap(const SwfBitmapSource& source, const std::vector<std::uint8_t>& jpegTables,
                     SwfImage& out);
