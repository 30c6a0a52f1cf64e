#include "engine/CommentSpriteBlend.h"

#if defined(__SSE2__)

void BlendOver(std::uint32_t* dst, const std::uint32_t* src, int count) {
    // No shortcut for transparent or opaque blocks: glyph edges mix them so finely that the
    // branches cost more than the blend they save.
    const int blocks = count & ~3;
    BlendOverBlocks(dst, src, blocks);
    for (int i = blocks; i < count; ++i) dst[i] = BlendOverPixel(dst[i], src[i]);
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
