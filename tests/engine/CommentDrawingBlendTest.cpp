// Sprite blending: the four-pixel path equals the one-pixel reference, the reference equals
// Cairo's own compositing, and sprites land right on every kind of target a pass may get.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "CommentDrawingTestImages.h"
#include "engine/CommentSprite.h"
#include "engine/CommentSpriteBlend.h"
#include "platform/Fonts.h"

namespace {

// Premultiplied pixels as glyph edges give them: runs of transparent, opaque and partial ones.
std::vector<std::uint32_t> SpritePixels(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> pixels(count);
    for (std::uint32_t& pixel : pixels) {
        const unsigned kind = random() % 3;
        const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
        std::uint32_t value = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8) value |= (random() % (alpha + 1)) << shift;
        pixel = value;
    }
    return pixels;
}

std::vector<std::uint32_t> FramePixels(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> pixels(count);
    for (std::uint32_t& pixel : pixels) pixel = random();
    return pixels;
}

// Every blend this machine has (eight, four and one pixels at a time), each in turn.
std::vector<int> BlendWidths() {
    std::vector<int> widths;
    for (int width : {8, 4, 1}) {
        if (LimitBlendWidth(width) == width) widths.push_back(width);
    }
    return widths;
}

// Puts the widest blend back when a test ends.
struct WidestBlendAfter {
    ~WidestBlendAfter() { LimitBlendWidth(8); }
};

TEST(SpriteBlendTest, SpanBlendEqualsThePixelReferenceAtEveryLengthAndOffset) {
    const WidestBlendAfter restore;
    // Every channel value against every alpha, in both operands.
    std::vector<std::uint32_t> source = SpritePixels(300, 1);
    std::vector<std::uint32_t> frame = FramePixels(300, 2);
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (std::uint32_t value = 0; value < 256; ++value) {
            const std::uint32_t colour = value * alpha / 255;
            source.push_back(alpha << 24 | colour << 16 | (alpha - colour) << 8 | colour);
            frame.push_back(value << 24 | value << 16 | (255 - value) << 8 | alpha);
        }
    }
    std::vector<std::uint32_t> blended = frame;
    for (int width : BlendWidths()) {
        LimitBlendWidth(width);
        blended = frame;
        BlendOver(blended.data() + 300, source.data() + 300, 256 * 256);
        for (std::size_t i = 300; i < frame.size(); ++i) {
            ASSERT_EQ(blended[i], BlendOverPixel(frame[i], source[i])) << "width " << width;
        }
    }
    for (int width : BlendWidths()) {
        LimitBlendWidth(width);
        for (int offset : {0, 1, 2, 3}) {
            for (int count : {0, 1, 3, 4, 5, 8, 12, 13, 16, 17, 23, 64, 255}) {
                blended = frame;
                BlendOver(blended.data() + offset, source.data() + offset, count);
                for (int i = 0; i < 300; ++i) {
                    const bool inside = i >= offset && i < offset + count;
                    const std::uint32_t expected =
                        inside ? BlendOverPixel(frame[i], source[i]) : frame[i];
                    ASSERT_EQ(blended[i], expected) << "width " << width << " offset " << offset
                                                    << " count " << count << " pixel " << i;
                }
            }
        }
    }
}

// The reference rounds as Cairo does: painting a premultiplied image over another gives the
// same bytes.
TEST(SpriteBlendTest, PixelReferenceEqualsCairoPainting) {
    constexpr int kCount = 4096;
    const std::vector<std::uint32_t> source = SpritePixels(kCount, 3);
    const std::vector<std::uint32_t> frame = FramePixels(kCount, 4);
    for (cairo_format_t format : {CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24}) {
        cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCount, 1);
        cairo_surface_t* dst = cairo_image_surface_create(format, kCount, 1);
        cairo_surface_flush(src);
        cairo_surface_flush(dst);
        auto* srcData = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(src));
        auto* dstData = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(dst));
        std::copy(source.begin(), source.end(), srcData);
        std::vector<std::uint32_t> start = frame;
        // A premultiplied ARGB32 frame needs colour no larger than its alpha.
        if (format == CAIRO_FORMAT_ARGB32) {
            start = SpritePixels(kCount, 5);
        }
        std::copy(start.begin(), start.end(), dstData);
        cairo_surface_mark_dirty(src);
        cairo_surface_mark_dirty(dst);

        cairo_t* cr = cairo_create(dst);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(dst);

        const std::uint32_t colourMask = format == CAIRO_FORMAT_RGB24 ? 0x00FFFFFF : 0xFFFFFFFF;
        for (int i = 0; i < kCount; ++i) {
            ASSERT_EQ(dstData[i] & colourMask, BlendOverPixel(start[i], source[i]) & colourMask)
                << "format " << format << " pixel " << i;
        }
        cairo_surface_destroy(src);
        cairo_surface_destroy(dst);
    }
}

struct TargetCase {
    const char* name;
    cairo_format_t format;
    void (*prepare)(cairo_t*, cairo_surface_t*);
};

// Whatever the target, sprites draw what text drawing draws: blended directly into a plain
// image, through Cairo where the context asks for it.
TEST(SpriteBlendTest, SpritesMatchTextOnEveryKindOfTarget) {
    ASSERT_TRUE(InstallFontAliases());
    const TargetCase cases[] = {
        {"rgb24", CAIRO_FORMAT_RGB24, [](cairo_t*, cairo_surface_t*) {}},
        {"argb32", CAIRO_FORMAT_ARGB32, [](cairo_t*, cairo_surface_t*) {}},
        {"translated", CAIRO_FORMAT_RGB24,
         [](cairo_t* cr, cairo_surface_t*) { cairo_translate(cr, 37, -11); }},
        {"device offset", CAIRO_FORMAT_RGB24,
         [](cairo_t*, cairo_surface_t* s) { cairo_surface_set_device_offset(s, -20, 9); }},
        {"clipped", CAIRO_FORMAT_RGB24,
         [](cairo_t* cr, cairo_surface_t*) {
             cairo_rectangle(cr, 30, 20, 150, 60);
             cairo_clip(cr);
         }},
        // Cairo adds the shadow's alpha apart from the text's; RGB24 keeps the colours alone.
        {"other operator", CAIRO_FORMAT_RGB24,
         [](cairo_t* cr, cairo_surface_t*) { cairo_set_operator(cr, CAIRO_OPERATOR_ADD); }},
    };
    const std::vector<SceneComment> scene = {
        {0, "流れる white", CommentColourId::White, CommentPosition::Scroll, CommentSize::Big},
        {100, "上 red", CommentColourId::Red, CommentPosition::Top, CommentSize::Medium},
        {200, "下 black", CommentColourId::Black, CommentPosition::Bottom, CommentSize::Small},
    };
    for (const TargetCase& c : cases) {
        Surface pictures[2];
        for (int i = 0; i < 2; ++i) {
            CommentEngine engine;
            LoadScene(engine, 240, 120, 1.0, scene);
            pictures[i] = Surface(cairo_image_surface_create(c.format, 240, 120));
            cairo_t* cr = cairo_create(pictures[i].get());
            c.prepare(cr, pictures[i].get());
            const DrawPath path = i == 0 ? DrawPath::Sprites : DrawPath::Text;
            for (std::int64_t t = 0; t < 1500; t += 16) RunPass(engine, path, t, cr);
            PaintBackground(pictures[i].get());
            // A transparent quarter shows that alpha is blended right too.
            cairo_t* clear = cairo_create(pictures[i].get());
            cairo_set_operator(clear, CAIRO_OPERATOR_CLEAR);
            cairo_rectangle(clear, 0, 0, 120, 60);
            cairo_fill(clear);
            cairo_destroy(clear);
            RunPass(engine, path, 1500, cr);
            cairo_destroy(cr);
            cairo_surface_flush(pictures[i].get());
        }
        EXPECT_LE(CompareImages(pictures[0].get(), pictures[1].get(), 1).maxChannelDiff, 1)
            << c.name;
        Surface background(cairo_image_surface_create(c.format, 240, 120));
        PaintBackground(background.get());
        EXPECT_GT(CompareImages(pictures[0].get(), background.get(), 24).pixelsOverThreshold, 50)
            << c.name;
        if (c.format == CAIRO_FORMAT_ARGB32) {
            cairo_surface_flush(pictures[0].get());
            cairo_surface_flush(pictures[1].get());
            const auto* pa = cairo_image_surface_get_data(pictures[0].get());
            const auto* pb = cairo_image_surface_get_data(pictures[1].get());
            const int stride = cairo_image_surface_get_stride(pictures[0].get());
            int worstAlpha = 0;
            for (int y = 0; y < 120; ++y) {
                for (int x = 0; x < 240; ++x) {
                    const int ia = pa[y * stride + x * 4 + 3];
                    const int ib = pb[y * stride + x * 4 + 3];
                    worstAlpha = std::max(worstAlpha, std::abs(ia - ib));
                }
            }
            EXPECT_LE(worstAlpha, 1) << c.name;
        }
    }
}

// A sprite blitted anywhere, inside the picture or over any of its edges, gives the bytes Cairo
// gives painting the same image there. The image has transparent gaps of every width around the
// run cutting (a run keeps gaps shorter than 8 and is padded to whole blocks), opaque stretches
// and every run length, so runs are cut at each place a clip can cut them.
TEST(SpriteBlendTest, BlitAtEveryEdgeEqualsCairoPainting) {
    constexpr int kSpriteWidth = 61;
    constexpr int kSpriteHeight = 9;
    Surface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSpriteWidth, kSpriteHeight));
    cairo_surface_flush(image.get());
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image.get()));
    const int imageStride = cairo_image_surface_get_stride(image.get()) / 4;
    std::mt19937 random(7);
    for (int y = 0; y < kSpriteHeight; ++y) {
        const std::vector<std::uint32_t> ink = SpritePixels(kSpriteWidth, 10 + y);
        int x = y % 3;  // rows start at different columns
        while (x < kSpriteWidth) {
            const int inked = 1 + static_cast<int>(random() % 13);
            for (int i = 0; i < inked && x < kSpriteWidth; ++i, ++x) {
                data[y * imageStride + x] = ink[x] != 0 ? ink[x] : 0xFF102030u;
            }
            x += static_cast<int>(random() % 12);  // a gap of 0 to 11
        }
    }
    cairo_surface_mark_dirty(image.get());
    const CommentSprite sprite(image.get());

    constexpr int kWidth = 50;
    constexpr int kHeight = 20;
    const std::vector<std::uint32_t> frame = FramePixels(kWidth * kHeight, 8);
    const auto fresh = [&frame] {
        Surface picture(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight));
        cairo_surface_flush(picture.get());
        auto* pixels =
            reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(picture.get()));
        const int stride = cairo_image_surface_get_stride(picture.get()) / 4;
        for (int y = 0; y < kHeight; ++y) {
            std::copy(frame.begin() + y * kWidth, frame.begin() + (y + 1) * kWidth,
                      pixels + y * stride);
        }
        cairo_surface_mark_dirty(picture.get());
        return picture;
    };
    const WidestBlendAfter restore;
    const std::vector<int> widths = BlendWidths();
    int compared = 0;
    for (int width : widths) {
        LimitBlendWidth(width);
        for (int y :
             {-kSpriteHeight, -8, -3, 0, 5, kHeight - kSpriteHeight, kHeight - 4, kHeight}) {
            for (int x = -kSpriteWidth - 1; x <= kWidth + 1; ++x) {
                Surface blitted = fresh();
                cairo_t* cr = cairo_create(blitted.get());
                const std::optional<SpriteTarget> target = SpriteTarget::Of(cr);
                ASSERT_TRUE(target.has_value());
                sprite.Blit(*target, x, y);
                cairo_surface_mark_dirty(blitted.get());
                cairo_destroy(cr);

                Surface painted = fresh();
                cr = cairo_create(painted.get());
                cairo_set_source_surface(cr, image.get(), x, y);
                cairo_paint(cr);
                cairo_destroy(cr);
                cairo_surface_flush(painted.get());
                ASSERT_EQ(CompareImages(blitted.get(), painted.get(), 0).maxChannelDiff, 0)
                    << "width " << width << ", sprite at " << x << "," << y;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, static_cast<int>(widths.size()) * 8 * (kWidth + kSpriteWidth + 3));
}

}  // namespace
