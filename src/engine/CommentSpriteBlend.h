#pragma once
// Blending premultiplied ARGB32 pixels over 32-bit image pixels (Cairo's ARGB32 or RGB24), with
// the rounding Cairo's own compositing uses, so a blit looks like Cairo painting the sprite.
// Comment opacity needs nothing here: sprites carry it in their premultiplied alpha, which the
// one multiply by the inverse alpha below already applies. Eight pixels at a time where the
// processor has AVX2 (chosen once at run time), four with SSE2, one otherwise; all give the
// same bytes.

#include <cstddef>
#include <cstdint>

// dst[i] := src[i] + dst[i] x (255 - alpha(src[i])) / 255, per channel, for count pixels.
void BlendOver(std::uint32_t* dst, const std::uint32_t* src, int count);

// The same for one pixel; the reference the span version must equal.
inline std::uint32_t BlendOverPixel(std::uint32_t dst, std::uint32_t src) {
    const std::uint32_t inverse = 255 - (src >> 24);
    // Two channels per multiply, each rounded as (t + 128 + ((t + 128) >> 8)) >> 8.
    std::uint32_t rb = (dst & 0x00FF00FF) * inverse + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    std::uint32_t ag = ((dst >> 8) & 0x00FF00FF) * inverse + 0x00800080;
    ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
    // Per-channel saturating add (a premultiplied source never needs it; other input stays
    // defined), two channels at a time.
    std::uint32_t sumRb = rb + (src & 0x00FF00FF);
    sumRb |= 0x01000100 - ((sumRb >> 8) & 0x00010001);
    std::uint32_t sumAg = (ag >> 8) + ((src >> 8) & 0x00FF00FF);
    sumAg |= 0x01000100 - ((sumAg >> 8) & 0x00010001);
    return (sumRb & 0x00FF00FF) | ((sumAg & 0x00FF00FF) << 8);
}

// One row's stretch of a sprite: length pixels from pixels[first], to land at (column, row) of
// the sprite. Runs come in row order.
struct BlendRun {
    std::int32_t row;
    std::int32_t column;
    std::int32_t length;
    std::uint32_t first;
};

// Where a sprite lands: its top-left pixel is pixels[origin] (perhaps outside the picture,
// so only ever added to), and its columns from..to - 1 are inside the picture.
struct BlendPlace {
    std::uint32_t* pixels;
    long origin;
    long stride;
    long from;
    long to;
};

// Blends runs first..last - 1 of a sprite whose pixels are `pixels`, every run in a row inside
// the picture. Unless clipped, every run lies inside from..to and its length is a multiple of
// four.
void BlendRuns(const BlendRun* first, const BlendRun* last, const std::uint32_t* pixels,
               const BlendPlace& place, bool clipped);

// Which blend the calls above use: 8 (AVX2), 4 (SSE2) or 1 pixels at a time.
int BlendWidth();
// Makes them use at most `width` pixels at a time, so tests and benches can compare the blends
// on one machine; returns the width now used.
int LimitBlendWidth(int width);
