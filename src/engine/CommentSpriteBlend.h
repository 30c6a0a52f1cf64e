#pragma once
// Blending premultiplied ARGB32 pixels over 32-bit image pixels (Cairo's ARGB32 or RGB24), with
// the rounding Cairo's own compositing uses, so a blit looks like Cairo painting the sprite.
// Comment opacity needs nothing here: sprites carry it in their premultiplied alpha, which the
// one multiply by the inverse alpha below already applies.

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
