// Comment and shadow opacity: the pixel values a pass gives over a flat picture, the sprites
// equal to drawing the text at the same opacity, and the original look at 100 %.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

#include "CommentDrawingTestImages.h"
#include "platform/Fonts.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 80;
constexpr std::int64_t kAt = 500;

// A centred comment of solid blocks, so many pixels lie wholly inside the text or the shadow.
const std::vector<SceneComment> kScene = {
    {0, "■■■■", CommentColourId::White, CommentPosition::Top, CommentSize::Big}};

void Paint(cairo_surface_t* surface, double grey) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

// The picture of one pass at kAt over a flat grey, with the given opacities.
Surface Draw(DrawPath path, int textPercent, int shadowPercent, double grey) {
    CommentEngine engine;
    CommentChoices choices;
    choices.opacityPercent = textPercent;
    choices.shadowOpacityPercent = shadowPercent;
    engine.SetChoices(choices);
    LoadScene(engine, kWidth, kHeight, 1.0, kScene);
    Surface picture = MakeSurface(kWidth, kHeight);
    Paint(picture.get(), grey);
    cairo_surface_mark_dirty(picture.get());
    cairo_t* cr = cairo_create(picture.get());
    RunPass(engine, path, kAt, cr);
    cairo_destroy(cr);
    cairo_surface_flush(picture.get());
    return picture;
}

// Pixels whose red channel has exactly value in picture.
std::vector<std::pair<int, int>> PixelsOf(cairo_surface_t* picture, int value) {
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (PixelAt(picture, x, y).red == value) found.emplace_back(x, y);
        }
    }
    return found;
}

struct OpacityCase {
    int textPercent;
    int shadowPercent;
    double grey;   // the picture under the comment
    int inText;    // expected red of a pixel wholly inside the text
    int inShadow;  // ... of a pixel wholly inside the shadow and outside the text
};

void PrintTo(const OpacityCase& c, std::ostream* os) {
    *os << "text " << c.textPercent << "% shadow " << c.shadowPercent << "% over " << c.grey;
}

class OpacityTest : public ::testing::TestWithParam<OpacityCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(InstallFontAliases()); }
};

// White text over a grey g at opacity o gives 255 o + g (1 - o); the black shadow gives
// g (1 - s). Inside the text the shadow lies under it, so it counts there too.
TEST_P(OpacityTest, PixelsInsideTheTextAndTheShadow) {
    const OpacityCase& c = GetParam();
    // Where the pixels lie: full-opacity pictures over black (text 255) and over white
    // (shadow 0 where no text covers it).
    const Surface textMap = Draw(DrawPath::Sprites, 100, 100, 0.0);
    const Surface shadowMap = Draw(DrawPath::Sprites, 0, 100, 1.0);
    // Inside the text with the shadow wholly under it: the pixel up-left is text too.
    std::vector<std::pair<int, int>> inText;
    for (const auto& [x, y] : PixelsOf(textMap.get(), 255)) {
        if (x > 0 && y > 0 && PixelAt(textMap.get(), x - 1, y - 1).red == 255) {
            inText.emplace_back(x, y);
        }
    }
    const auto inShadow = PixelsOf(shadowMap.get(), 0);
    ASSERT_GT(inText.size(), 100u);
    ASSERT_GT(inShadow.size(), 10u);

    const Surface picture = Draw(DrawPath::Sprites, c.textPercent, c.shadowPercent, c.grey);
    for (const auto& [x, y] : inText) {
        ASSERT_LE(std::abs(PixelAt(picture.get(), x, y).red - c.inText), 1) << x << "," << y;
    }
    for (const auto& [x, y] : inShadow) {
        if (PixelAt(textMap.get(), x, y).red != 0) continue;  // reached by the text's edge
        ASSERT_LE(std::abs(PixelAt(picture.get(), x, y).red - c.inShadow), 1) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpacityTest,
    ::testing::Values(
        // 255 o + g (1 - o) (1 - s) inside the text; g (1 - s) in the shadow alone.
        OpacityCase{100, 100, 0.5, 255, 0}, OpacityCase{50, 100, 0.0, 128, 0},
        OpacityCase{50, 100, 1.0, 128, 0}, OpacityCase{0, 0, 0.6, 153, 153},
        OpacityCase{100, 40, 1.0, 255, 153}, OpacityCase{25, 0, 0.0, 64, 0},
        OpacityCase{50, 50, 1.0, 191, 128}));

// Sprites keep the opacity in their alpha, so a blit equals drawing the text at that opacity.
TEST(OpacityDrawingTest, SpritesEqualTextDrawnAtTheSameOpacity) {
    ASSERT_TRUE(InstallFontAliases());
    for (const auto& [text, shadow] : {std::pair{60, 30}, std::pair{15, 90}}) {
        const Surface sprites = Draw(DrawPath::Sprites, text, shadow, 0.4);
        const Surface drawn = Draw(DrawPath::Text, text, shadow, 0.4);
        EXPECT_LE(CompareImages(sprites.get(), drawn.get(), 1).maxChannelDiff, 1)
            << text << "/" << shadow;
    }
}

// A changed opacity reaches the next pass: the sprites are rendered again once.
TEST(OpacityDrawingTest, AChangeTakesEffectAtTheNextPass) {
    ASSERT_TRUE(InstallFontAliases());
    CommentEngine engine;
    LoadScene(engine, kWidth, kHeight, 1.0, kScene);
    Surface picture = MakeSurface(kWidth, kHeight);
    cairo_t* cr = cairo_create(picture.get());
    PaintBlack(picture.get());
    RunPass(engine, DrawPath::Sprites, kAt, cr);
    const auto inText = PixelsOf(picture.get(), 255);
    ASSERT_FALSE(inText.empty());
    EXPECT_EQ(engine.Sprites().RenderCount(), 1u);

    CommentChoices half;
    half.opacityPercent = 50;
    engine.SetChoices(half);
    PaintBlack(picture.get());
    cairo_surface_mark_dirty(picture.get());
    RunPass(engine, DrawPath::Sprites, kAt + 16, cr);
    cairo_destroy(cr);
    EXPECT_EQ(engine.Sprites().RenderCount(), 2u);
    for (const auto& [x, y] : inText) {
        ASSERT_LE(std::abs(PixelAt(picture.get(), x, y).red - 128), 1) << x << "," << y;
    }
}

}  // namespace
