#pragma once
// Pictures as the checks read them: 0x00RRGGBB pixels from a PNG file or from the screen, and
// the measures that tell video, comments and movement apart.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // row after row, 0x00RRGGBB

    bool Empty() const { return pixels.empty(); }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    PixelRect Whole() const { return {0, 0, width, height}; }
};

// An empty picture when the file is not a readable PNG.
RgbPicture ReadPng(const std::string& path);

// Pure white: comment text's inside. The demo video (ffmpeg's testsrc2) never has it, so in the
// player's picture it marks comment pixels.
inline bool IsPureWhite(std::uint32_t pixel) {
    return pixel == 0xFFFFFF;
}

int CountPixels(const RgbPicture& picture, const PixelRect& rect,
                const std::function<bool(std::uint32_t)>& wanted);

// How many different colours rect holds (counting stops at 10000): a video picture has
// hundreds, a flat fill one.
int DistinctColours(const RgbPicture& picture, const PixelRect& rect);

// Mean absolute channel difference (0..255) over the pixels of rect where `use` (may be empty)
// says so; 255 when the pictures differ in size or no pixel is used.
double MeanDifference(const RgbPicture& a, const RgbPicture& b, const PixelRect& rect,
                      const std::function<bool(int x, int y)>& use = {});

// Pixels where `mark` holds in `before` but not in `after` (gone) and in `after` but not in
// `before` (come); then the horizontal shift dx in [-maxShift, maxShift] that lays the gone
// pixels best onto the come ones (x + dx), with the number of pixels it lays on each other.
// Comments that scroll right to left give a negative dx.
struct Shift {
    int dx = 0;
    int overlap = 0;
};
Shift BestHorizontalShift(const RgbPicture& before, const RgbPicture& after, const PixelRect& rect,
                          const std::function<bool(std::uint32_t)>& mark, int maxShift);
