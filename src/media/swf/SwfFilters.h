#pragma once
// Display-object filters of PlaceObject3 (and button records): blur, drop shadow, glow, bevel,
// gradient glow and bevel, convolution and colour matrix. Filters run on the object's device
// pixels after it is drawn. Blurs are the format's box blurs, run `passes` times across then
// down; sizes, passes and convolution work are capped (kSwfMaxBlurPixels, kSwfMaxBlurPasses,
// kSwfMaxConvolutionWork) so a movie cannot make a frame arbitrarily slow.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "media/swf/SwfTypes.h"

constexpr double kSwfMaxBlurPixels = 128;  // box width on the device
constexpr int kSwfMaxBlurPasses = 3;
constexpr double kSwfMaxFilterPixels = 4096.0 * 2048;  // larger filtered areas stay unfiltered
constexpr double kSwfMaxConvolutionWork = 64.0e6;      // pixels x matrix cells; beyond: skipped

struct SwfFilter {
    enum class Type {
        DropShadow,
        Blur,
        Glow,
        Bevel,
        GradientGlow,
        GradientBevel,
        Convolution,
        ColorMatrix
    };
    Type type = Type::Blur;
    SwfRgba color;                   // shadow and glow; a bevel's shadow
    SwfRgba highlight;               // bevel
    double blurX = 0, blurY = 0;     // stage pixels
    double angle = 0, distance = 0;  // drop shadow, bevels, gradient glow: radians, stage pixels
    double strength = 1;
    bool inner = false, knockout = false, compositeSource = true;
    bool onTop = false;  // bevels and gradient glow: on the object and around it
    int passes = 1;
    // Gradient glow and bevel: colours at ratios 0..255, ascending.
    std::vector<SwfRgba> gradientColors;
    std::vector<std::uint8_t> gradientRatios;
    // Convolution: matrixX x matrixY cells, row by row; colour matrix: 20 cells, 4 rows of 5
    // (red, green, blue, alpha, offset in 0..255) for red, green, blue and alpha.
    std::vector<float> matrix;
    int matrixX = 0, matrixY = 0;
    float divisor = 1, bias = 0;
    SwfRgba defaultColor;  // convolution: what lies outside the image unless clamped
    bool clamp = true, preserveAlpha = true;
};

// The filters that are drawn, from FILTERLIST bytes (count first); reading stops at damage.
std::vector<SwfFilter> ParseSwfFilters(const std::vector<std::uint8_t>& bytes);

// Applies the filters in order to a premultiplied ARGB32 image surface in place. `scale`:
// device pixels per stage pixel.
void ApplySwfFilters(cairo_surface_t* image, const std::vector<SwfFilter>& filters, double scale);
