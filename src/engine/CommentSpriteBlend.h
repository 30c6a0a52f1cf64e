#pragma once
// Blending premultiplied ARGB32 pixels over 32-bit image pixels (Cairo's ARGB32 or RGB24), with
// the rounding Cairo's own compositing uses, so a blit looks like Cairo painting the sprite.
// Comment opacity needs nothing here: sprites carry it in their premultiplied alpha, which the
// one multiply by the inverse alpha below already applies.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)

// Four pixels at once: 16-bit lanes, the same rounding as BlendOverPixel.
inline __m128i BlendOverFour(__m128i dst, __m128i src) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(0x80);
    const __m128i all = _mm_set1_epi16(0xFF);
    // Inverse alpha of each pixel in all four of its lanes.
    __m128i alpha = _mm_srli_epi32(src, 24);
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    const __m128i alphaLo = _mm_sub_epi16(all, _mm_unpacklo_epi32(alpha, alpha));
    const __m128i alphaHi = _mm_sub_epi16(all, _mm_unpackhi_epi32(alpha, alpha));

    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), alphaLo), bias);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), alphaHi), bias);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
    return _mm_adds_epu8(_mm_packus_epi16(lo, hi), src);
}

// BlendOver for a count that is a multiple of four; inline, for loops over many short spans.
inline void BlendOverBlocks(std::uint32_t* dst, const std::uint32_t* src, int count) {
    for (int i = 0; i < count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(out, BlendOverFour(_mm_loadu_si128(out), s));
    }
}

#else

inline void BlendOverBlocks(std::uint32_t* dst, const std::uint32_t* src, int count) {
    BlendOver(dst, src, count);
}

#endif
