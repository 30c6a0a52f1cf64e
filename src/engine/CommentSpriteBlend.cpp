/*
 * Blends a sprite's runs, or one plain span, of premultiplied pixels over an image with the widest
 * loop the processor can run. BlendRuns settles clipping once as a template argument; the loop it
 * picks turns each run into a Span with RunSpan and blends it eight, four or one pixel at a time,
 * a wider step leaving its remainder to a narrower one. g_width holds the choice, set at start-up
 * and changed by LimitBlendWidth. The SSE2 and AVX2 functions use instructions a processor may
 * lack, so they may be entered only after g_width has been checked.
 */
#include "engine/CommentSpriteBlend.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TELVO_BLEND_X86 1
#endif

namespace {

// Counted in runs, not pixels.
constexpr std::ptrdiff_t kPrefetchAhead = 4;

// Where a run lands and how many of its pixels are inside the picture (none: count <= 0).
struct Span {
    std::uint32_t* dst;
    const std::uint32_t* src;
    long count;
};

template <bool kClipped>
inline Span RunSpan(const BlendRun& run, const std::uint32_t* pixels, const BlendPlace& place) {
    // The origin is negative when the sprite starts above the picture, and the row term brings it
    // back inside: with stride 100, origin -195 and row 2 the offset is 5.
    const long offset = place.origin + run.row * place.stride;
    if (!kClipped) return {place.pixels + offset + run.column, pixels + run.first, run.length};
    const long begin = std::max<long>(run.column, place.from);
    const long end = std::min<long>(run.column + run.length, place.to);
    // The source skips as many pixels as were cut off on the left. A run at column 10 of length 8,
    // with from 12 and to 100, gives begin 12 and end 18: six pixels, read from first + 2.
    return {place.pixels + offset + begin, pixels + run.first + (begin - run.column), end - begin};
}

// Runs lie a picture row apart, too far for the hardware to guess: fetch a later one's pixels.
template <bool kClipped>
inline void Prefetch(const BlendRun& run, const BlendPlace& place) {
    // A run that starts left of from is fetched at from, where its blending begins.
    const long column =
        kClipped ? std::clamp<long>(run.column, place.from, place.to - 1) : run.column;
    // The 1 announces a write, as the pixels are stored back after being read. This is a hint and
    // changes no pixel.
    __builtin_prefetch(place.pixels + place.origin + run.row * place.stride + column, 1);
}

void BlendOverPixels(std::uint32_t* dst, const std::uint32_t* src, long count) {
    for (long i = 0; i < count; ++i) dst[i] = BlendOverPixel(dst[i], src[i]);
}

template <bool kClipped>
void RunsByPixel(const BlendRun* first, const BlendRun* last, const std::uint32_t* pixels,
                 const BlendPlace& place) {
    for (const BlendRun* run = first; run != last; ++run) {
        const Span span = RunSpan<kClipped>(*run, pixels, place);
        BlendOverPixels(span.dst, span.src, span.count);
    }
}

#if defined(TELVO_BLEND_X86)

// Four pixels at once: 16-bit lanes, the same rounding as BlendOverPixel; (v * 257) >> 16 is
// (v + (v >> 8)) >> 8 for every 16-bit v.
__attribute__((target("sse2"))) inline __m128i BlendFour(__m128i dst, __m128i src) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(0x80);
    const __m128i round = _mm_set1_epi16(257);
    const __m128i all = _mm_set1_epi16(0xFF);
    // Inverse alpha of each pixel in all four of its lanes.
    __m128i alpha = _mm_srli_epi32(src, 24);
    // Copies alpha into both halves of the pixel: 0x00000080 becomes 0x00800080. Unpacking that
    // with itself fills the pixel's four 16-bit lanes, and the subtraction leaves 127 in each.
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    const __m128i alphaLo = _mm_sub_epi16(all, _mm_unpacklo_epi32(alpha, alpha));
    const __m128i alphaHi = _mm_sub_epi16(all, _mm_unpackhi_epi32(alpha, alpha));

    // The largest sum, 255 * 255 + 128 = 65153, still fits an unsigned lane, so the low half of
    // the multiply loses nothing.
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), alphaLo), bias);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), alphaHi), bias);
    // For a channel of 200 under inverse alpha 127: 25400 + 128 is 25528, and (25528 * 257) >> 16
    // is 100, which is 200 * 127 / 255 rounded.
    lo = _mm_mulhi_epu16(lo, round);
    hi = _mm_mulhi_epu16(hi, round);
    return _mm_adds_epu8(_mm_packus_epi16(lo, hi), src);
}

__attribute__((target("sse2"))) inline void BlendFours(std::uint32_t* dst, const std::uint32_t* src,
                                                       long count) {
    long i = 0;
    for (; i + 4 <= count; i += 4) {
        // Unaligned access is needed because a run may start at any column and anywhere in the
        // sprite's pixels.
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(out, BlendFour(_mm_loadu_si128(out), s));
    }
    // Clipping can leave up to three pixels over; a whole run is padded to a multiple of four and
    // skips this.
    for (; i < count; ++i) dst[i] = BlendOverPixel(dst[i], src[i]);
}

// The same for eight pixels: the alpha byte of each pixel spread over its lanes by a shuffle.
__attribute__((target("avx2"))) inline __m256i BlendEight(__m256i dst, __m256i src) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bias = _mm256_set1_epi16(0x80);
    const __m256i round = _mm256_set1_epi16(257);
    // In each 128-bit half, bytes 3 and 7 are the alphas of the first two pixels, 11 and 15 those
    // of the last two. An index of -1 writes a zero byte, which widens the alpha to 16 bits.
    const __m256i spreadLo =
        _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                         -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i spreadHi =
        _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                         -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    // The colour bytes are flipped too, but the shuffles do not pick them.
    const __m256i inverse = _mm256_xor_si256(src, _mm256_set1_epi32(-1));  // 255 - alpha
    const __m256i alphaLo = _mm256_shuffle_epi8(inverse, spreadLo);
    const __m256i alphaHi = _mm256_shuffle_epi8(inverse, spreadHi);

    // Unpack, shuffle and pack work within each 128-bit half: lo holds pixels 0, 1, 4 and 5, hi
    // holds 2, 3, 6 and 7, and the pack restores their order without a permute.
    __m256i lo =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), alphaLo), bias);
    __m256i hi =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), alphaHi), bias);
    lo = _mm256_mulhi_epu16(lo, round);
    hi = _mm256_mulhi_epu16(hi, round);
    return _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), src);
}

__attribute__((target("avx2"))) inline void BlendEights(std::uint32_t* dst,
                                                        const std::uint32_t* src, long count) {
    long i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(out, BlendEight(_mm256_loadu_si256(out), s));
    }
    // A run of 12 takes one step of eight and then one of four here.
    BlendFours(dst + i, src + i, count - i);
}

template <bool kClipped>
__attribute__((target("sse2"))) void RunsByFour(const BlendRun* first, const BlendRun* last,
                                                const std::uint32_t* pixels,
                                                const BlendPlace& place) {
    const BlendRun* run = first;
    // Goes on only while run[kPrefetchAhead] exists: of ten runs, the first six fetch runs 4 to 9,
    // and the loop below blends the last four.
    for (; last - run > kPrefetchAhead; ++run) {
        Prefetch<kClipped>(run[kPrefetchAhead], place);
        const Span span = RunSpan<kClipped>(*run, pixels, place);
        BlendFours(span.dst, span.src, span.count);
    }
    for (; run != last; ++run) {
        const Span span = RunSpan<kClipped>(*run, pixels, place);
        BlendFours(span.dst, span.src, span.count);
    }
}

template <bool kClipped>
__attribute__((target("avx2"))) void RunsByEight(const BlendRun* first, const BlendRun* last,
                                                 const std::uint32_t* pixels,
                                                 const BlendPlace& place) {
    const BlendRun* run = first;
    for (; last - run > kPrefetchAhead; ++run) {
        Prefetch<kClipped>(run[kPrefetchAhead], place);
        const Span span = RunSpan<kClipped>(*run, pixels, place);
        BlendEights(span.dst, span.src, span.count);
    }
    for (; run != last; ++run) {
        const Span span = RunSpan<kClipped>(*run, pixels, place);
        BlendEights(span.dst, span.src, span.count);
    }
}

int WidestBlend() {
    // Needed before the queries below, because g_width is initialised during static
    // initialisation, perhaps before the runtime has probed the processor itself.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return 8;
    if (__builtin_cpu_supports("sse2")) return 4;
    return 1;
}

#else

int WidestBlend() {
    return 1;
}

#endif

int g_width = WidestBlend();

}  // namespace

int BlendWidth() {
    return g_width;
}

int LimitBlendWidth(int width) {
    // Capped by the processor's width, not the current one, so a later call can widen again: after
    // 4, a call with 8 gives 8 where AVX2 is present.
    g_width = std::min(width, WidestBlend());
    return g_width;
}

void BlendOver(std::uint32_t* dst, const std::uint32_t* src, int count) {
#if defined(TELVO_BLEND_X86)
    if (g_width == 8) return BlendEights(dst, src, count);
    if (g_width == 4) return BlendFours(dst, src, count);
#endif
    BlendOverPixels(dst, src, count);
}

void BlendRuns(const BlendRun* first, const BlendRun* last, const std::uint32_t* pixels,
               const BlendPlace& place, bool clipped) {
#if defined(TELVO_BLEND_X86)
    if (g_width == 8) {
        // The unclipped loops do no bounds work per run, so passing false for a sprite that
        // crosses the picture's side would write outside its row.
        return clipped ? RunsByEight<true>(first, last, pixels, place)
                       : RunsByEight<false>(first, last, pixels, place);
    }
    if (g_width == 4) {
        return clipped ? RunsByFour<true>(first, last, pixels, place)
                       : RunsByFour<false>(first, last, pixels, place);
    }
#endif
    return clipped ? RunsByPixel<true>(first, last, pixels, place)
                   : RunsByPixel<false>(first, last, pixels, place);
}
