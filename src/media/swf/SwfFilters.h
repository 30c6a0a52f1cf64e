#pragma once
// Display-object filters of PlaceObject3 (and button records): blur, drop shadow and glow are
// drawn; the others (bevel, gradient glow and bevel, convolution, colour matrix) are read past
// and ignored. Filters run on the object's device pixels after it is drawn. Blurs are the
// format's box blurs, run `passes` times across then down; sizes and passes are capped
// (kSwfMaxBlurPixels, kSwfMaxBlurPasses) so a movie cannot make a frame arbitrarily slow.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "media/swf/SwfTypes.h"

constexpr double kSwfMaxBlurPixels = 128;  // box width on the device
constexpr int kSwfMaxBlurPasses = 3;
constexpr double kSwfMaxFilterPixels = 4096.0 * 2048;  // larger filtered areas stay unfiltered

struct SwfFilter {
    enum class Type { DropShadow, Blur, Glow };
    Type type = Type::Blur;
    SwfRgba color;                   // shadow and glow
    double blurX = 0, blurY = 0;     // stage pixels
    double angle = 0, distance = 0;  // drop shadow: radians, stage pixels
    double strength = 1;
    bool inner = false, knockout = false, compositeSource = true;
    int passes = 1;
};

// The filters that are drawn, from FILTERLIST bytes (count first); reading stops at damage.
std::vector<SwfFilter> ParseSwfFilters(const std::vector<std::uint8_t>& bytes);

// Applies the filters in order to a premultiplied ARGB32 image surface in place. `scale`:
// device pixels per stage pixel.
void ApplySwfFilters(cairo_surface_t* image, const std::vector<SwfFilter>& filters, double scale);
