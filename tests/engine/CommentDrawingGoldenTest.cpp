// Comments drawn over a fixed background with the IPA font, compared with committed pictures
// (tests/data/engine/comments-*.png), and the sprite path compared with plain text drawing.
// To re-make the pictures after an intended change: TELVO_UPDATE_GOLDEN=1 engine_drawing_tests,
// then look at every picture before committing it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CommentDrawingTestImages.h"
#include "TelvoPaths.h"
#include "platform/Fonts.h"

namespace {

// A pixel counts as different when a channel is off by more than this; a picture matches when
// at most kAllowedPixelsOver pixels differ. Moving one small comment by a pixel changes far more.
constexpr int kChannelThreshold = 24;
constexpr int kAllowedPixelsOver = 4;

struct Scene {
    std::string name;
    int width;
    int height;
    double scale;
    bool shadow;
    std::int64_t t;
    std::vector<SceneComment> comments;
};

using Id = CommentColourId;
using Pos = CommentPosition;
using Size = CommentSize;

std::vector<SceneComment> EveryColour() {
    const std::pair<Id, const char*> colours[] = {
        {Id::White, "white 白"},
        {Id::Black, "black 黒"},
        {Id::Red, "red 赤"},
        {Id::Pink, "pink 桃"},
        {Id::Orange, "orange 橙"},
        {Id::Yellow, "yellow 黄"},
        {Id::Green, "green 緑"},
        {Id::Cyan, "cyan 水色"},
        {Id::Blue, "blue 青"},
        {Id::Purple, "purple 紫"},
        {Id::NiconicoWhite, "white2 白2"},
        {Id::TrueRed, "red2 赤2"},
        {Id::PassionOrange, "orange2 橙2"},
        {Id::MadYellow, "yellow2 黄2"},
        {Id::ElementalGreen, "green2 緑2"},
        {Id::MarineBlue, "blue2 青2"},
        {Id::NobleViolet, "purple2 紫2"},
    };
    std::vector<SceneComment> comments;
    int i = 0;
    for (const auto& [id, text] : colours) {
        comments.push_back(
            {100 + 10 * i, text, id, i % 2 == 0 ? Pos::Top : Pos::Bottom, Size::Medium});
        ++i;
    }
    return comments;
}

// Big, Medium and Small scrolling comments at every stage (leaving at the left edge, in the
// middle, entering at the right edge) with a Top and a Bottom one.
std::vector<SceneComment> Sizes() {
    return {
        {200, "大きいコメント Big", Id::White, Pos::Scroll, Size::Big},
        {1000, "small 小さい", Id::Pink, Pos::Scroll, Size::Small},
        {1500, "中くらい medium", Id::White, Pos::Scroll, Size::Medium},
        {2000, "大 BIG 緑", Id::Green, Pos::Scroll, Size::Big},
        {2500, "きいろ yellow", Id::Yellow, Pos::Scroll, Size::Medium},
        {2900, "入ってくる small text", Id::White, Pos::Scroll, Size::Small},
        {2600, "上 Top", Id::Red, Pos::Top, Size::Big},
        {2600, "下 bottom", Id::Cyan, Pos::Bottom, Size::Small},
    };
}

// More scrolling comments than rows (the rest get seeded fallback rows and overlap), two with
// the same start, a black one with its shadow, a Top one over the scrolling ones.
std::vector<SceneComment> Overlap() {
    std::vector<SceneComment> comments;
    for (int i = 0; i < 10; ++i) {
        comments.push_back({100 + 100 * i, "コメント" + std::to_string(i) + " ｗｗｗ",
                            i % 3 == 0 ? Id::Orange : Id::White, Pos::Scroll, Size::Medium});
    }
    comments.push_back({1500, "同時 first ■■■", Id::White, Pos::Top, Size::Big});
    comments.push_back({1500, "同時 second ■■", Id::Blue, Pos::Scroll, Size::Big});
    comments.push_back({1600, "黒い black", Id::Black, Pos::Top, Size::Medium});
    comments.push_back({1700, "紫 purple over", Id::Purple, Pos::Top, Size::Medium});
    return comments;
}

// Texts wider than the picture in every size and position, drawn with shrunk fonts.
std::vector<SceneComment> Shrink() {
    return {
        {100, "とても長いコメントは画面の幅に合わせて縮められます", Id::White, Pos::Bottom,
         Size::Medium},
        {200, "BIG: a very long comment that has to shrink to fit", Id::Yellow, Pos::Bottom,
         Size::Big},
        {500, "small scrolling text wider than the whole picture, shrunk", Id::Cyan, Pos::Scroll,
         Size::Small},
        {1000, "流れる長いコメントも縮んで同じ速さで流れます", Id::White, Pos::Scroll,
         Size::Medium},
    };
}

const std::vector<Scene>& Scenes() {
    static const std::vector<Scene> scenes = {
        {"colours", 400, 360, 0.75, true, 1000, EveryColour()},
        {"sizes-shadow", 480, 270, 1.0, true, 3000, Sizes()},
        {"sizes-no-shadow", 480, 270, 1.0, false, 3000, Sizes()},
        {"overlap", 320, 180, 1.0, true, 2000, Overlap()},
        {"shrink", 320, 180, 1.0, true, 1500, Shrink()},
    };
    return scenes;
}

std::string GoldenPath(const Scene& scene) {
    return std::string(TELVO_TEST_DATA_DIR) + "/engine/comments-" + scene.name + ".png";
}

Surface Render(const Scene& scene, DrawPath path, CommentEngine& engine) {
    LoadScene(engine, scene.width, scene.height, scene.scale, scene.comments);
    engine.SetShadow(scene.shadow);
    return PlayTo(engine, path, scene.width, scene.height, scene.t);
}

Surface Render(const Scene& scene, DrawPath path) {
    CommentEngine engine;
    return Render(scene, path, engine);
}

// The committed picture; writes it instead when TELVO_UPDATE_GOLDEN is set.
Surface Golden(const Scene& scene, cairo_surface_t* rendered) {
    const std::string path = GoldenPath(scene);
    if (std::getenv("TELVO_UPDATE_GOLDEN") != nullptr) {
        EXPECT_EQ(cairo_surface_write_to_png(rendered, path.c_str()), CAIRO_STATUS_SUCCESS);
    }
    return Surface(cairo_image_surface_create_from_png(path.c_str()));
}

bool Matches(cairo_surface_t* rendered, cairo_surface_t* golden) {
    const ImageDifference diff = CompareImages(rendered, golden, kChannelThreshold);
    return diff.sameSize && diff.pixelsOverThreshold <= kAllowedPixelsOver;
}

class GoldenTest : public testing::TestWithParam<Scene> {
  protected:
    void SetUp() override { ASSERT_TRUE(InstallFontAliases()) << "no font alias file"; }
};

TEST_P(GoldenTest, PictureMatchesTheCommittedOne) {
    const Scene& scene = GetParam();
    Surface rendered = Render(scene, DrawPath::Sprites);
    Surface golden = Golden(scene, rendered.get());
    ASSERT_EQ(cairo_surface_status(golden.get()), CAIRO_STATUS_SUCCESS)
        << "cannot read " << GoldenPath(scene);
    const ImageDifference diff = CompareImages(rendered.get(), golden.get(), kChannelThreshold);
    ASSERT_TRUE(diff.sameSize);
    EXPECT_LE(diff.pixelsOverThreshold, kAllowedPixelsOver)
        << "max channel difference " << diff.maxChannelDiff;
}

TEST_P(GoldenTest, SpritesDrawWhatTextDrawingDraws) {
    const Scene& scene = GetParam();
    Surface sprites = Render(scene, DrawPath::Sprites);
    Surface text = Render(scene, DrawPath::Text);
    const ImageDifference diff = CompareImages(sprites.get(), text.get(), 1);
    ASSERT_TRUE(diff.sameSize);
    EXPECT_LE(diff.maxChannelDiff, 1) << diff.pixelsOverThreshold << " pixels differ by more";
    // The scene is not blank: the pictures differ from the bare background.
    Surface background = MakeSurface(scene.width, scene.height);
    PaintBackground(background.get());
    EXPECT_GT(CompareImages(sprites.get(), background.get(), kChannelThreshold).pixelsOverThreshold,
              100);
}

// The comparison is strict enough: the committed picture moved by one pixel fails it.
TEST_P(GoldenTest, OnePixelShiftOfThePictureFails) {
    const Scene& scene = GetParam();
    Surface golden(cairo_image_surface_create_from_png(GoldenPath(scene).c_str()));
    ASSERT_EQ(cairo_surface_status(golden.get()), CAIRO_STATUS_SUCCESS);
    const std::pair<int, int> shifts[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& [dx, dy] : shifts) {
        Surface moved = Shifted(golden.get(), dx, dy);
        EXPECT_FALSE(Matches(moved.get(), golden.get())) << "shift " << dx << "," << dy;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenTest, testing::ValuesIn(Scenes()),
                         [](const testing::TestParamInfo<Scene>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

// One small comment one pixel off, the rest of the picture right, also fails.
TEST(GoldenShiftTest, OneSmallCommentMovedByOnePixelFails) {
    ASSERT_TRUE(InstallFontAliases());
    const Scene& scene = Scenes()[1];
    ASSERT_EQ(scene.name, "sizes-shadow");
    Surface golden(cairo_image_surface_create_from_png(GoldenPath(scene).c_str()));
    ASSERT_EQ(cairo_surface_status(golden.get()), CAIRO_STATUS_SUCCESS);

    const std::pair<int, int> moves[] = {{1, 0}, {0, 1}};
    for (const auto& [dx, dy] : moves) {
        CommentEngine engine;
        LoadScene(engine, scene.width, scene.height, scene.scale, scene.comments);
        Surface picture = PlayTo(engine, DrawPath::Sprites, scene.width, scene.height, scene.t);
        ASSERT_TRUE(Matches(picture.get(), golden.get()));
        // The Small Bottom comment keeps the x and row it was placed at; move it and redraw.
        Comment* bottom = nullptr;
        for (auto& entry : engine.Comments()) {
            if (entry.second.position == CommentPosition::Bottom) bottom = &entry.second;
        }
        ASSERT_NE(bottom, nullptr);
        bottom->x += dx;
        bottom->row += dy;
        PaintBackground(picture.get());
        cairo_t* cr = cairo_create(picture.get());
        engine.DrawComments(scene.t, cr);
        cairo_destroy(cr);
        EXPECT_FALSE(Matches(picture.get(), golden.get())) << "move " << dx << "," << dy;
    }
}

}  // namespace
