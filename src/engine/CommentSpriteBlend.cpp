#include "engine/CommentSpriteBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)

namespace {

// Four pixels at once: 16-bit lanes, the same rounding as BlendOverPixel.
inline __m128i BlendFour(__m128i dst, __m128i src) {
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

}  // namespace

void BlendOver(std::uint32_t* dst, const std::uint32_t* src, int count) {
    // No shortcut for transparent or opaque blocks: glyph edges mix them so finely that the
    // branches cost more than the blend they save.
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(out, BlendFour(_mm_loadu_si128(out), s));
    }
    for (; i < count; ++i) dst[i] = BlendOverPixel(dst[i], src[i]);
}

#else

void BlendOver(std::uint32_t* dst, const std::uint32_t* src, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t alpha = src[i] >> 24;
        if (alpha == 0) continue;
        dst[i] = alpha == 255 ? src[i] : BlendOverPixel(dst[i], src[i]);
    }
}

#endif
