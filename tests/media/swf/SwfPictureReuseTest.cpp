// What the renderer keeps between frames must never show in the picture: shape rasters kept at
// one scale are drawn anew at another, and a stage picture kept from an earlier frame is shown
// only for a frame that shows the same. Each frame is compared with a fresh renderer's.

#include <gtest/gtest.h>

#include "SwfFixtures.h"
#include "SwfRenderProbe.h"
#include "media/swf/SwfPlayer.h"

namespace {

// Draws the player's current frame with `renderer` into a new picture.
std::unique_ptr<RenderedFrame> DrawWith(SwfRenderer& renderer, const SwfPlayer& player, int width,
                                        int height) {
    auto out = std::make_unique<RenderedFrame>(width, height);
    cairo_t* cr = cairo_create(out->Surface());
    renderer.Draw(cr, player.Stage()->List(), player.Stage()->Frame(), width, height);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    return out;
}

// The width x height part of `picture` that starts at (x, y).
std::unique_ptr<RenderedFrame> Part(const RenderedFrame& picture, int x, int y, int width,
                                    int height) {
    cairo_surface_flush(picture.Surface());
    auto part = std::make_unique<RenderedFrame>(width, height);
    cairo_t* copy = cairo_create(part->Surface());
    cairo_set_source_surface(copy, picture.Surface(), -x, -y);
    cairo_paint(copy);
    cairo_destroy(copy);
    return part;
}

void ExpectSame(const RenderedFrame& got, const RenderedFrame& fresh, const std::string& what) {
    const ImageDifference d = CompareImages(got, fresh, 0);
    EXPECT_TRUE(d.sameSize) << what;
    EXPECT_EQ(d.differingPixels, 0)
        << what << ": first at (" << d.firstX << ", " << d.firstY << ")";
}

TEST(SwfPictureReuse, ShapeRastersAreDrawnAgainAtEachNewScale) {
    // Gradient discs with strokes: all drawn through the raster cache.
    const Bytes movie = ManyShapesMovie(30);
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    SwfRenderer renderer(*player.Movie());
    const struct {
        int width, height;
    } sizes[] = {{320, 240}, {1280, 960}, {640, 480}, {320, 240}, {1000, 750}};
    for (const auto& size : sizes) {
        // A new picture each time, so only the shape rasters can carry over.
        auto got = DrawWith(renderer, player, size.width, size.height);
        auto fresh = RenderMovie(movie, 0, size.width, size.height);
        ExpectSame(*got, *fresh, std::to_string(size.width) + "x" + std::to_string(size.height));
    }
}

TEST(SwfPictureReuse, KeptStagePictureShowsOnlyForTheSameFrame) {
    // On main frame f the sprite's square stands at 20 + 20 * (f % 3): frames 0 and 3 look
    // alike but are different frames, and the second instance appears from frame 1.
    const Bytes movie = SpriteMovie();
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    SwfRenderer renderer(*player.Movie());
    // One picture drawn into again and again, as the frame composer does.
    RenderedFrame picture(160, 120);
    cairo_t* cr = cairo_create(picture.Surface());
    const struct {
        std::uint32_t frame;
        int width, height;
        SwfQuality quality;
        bool reused;  // shown from the kept picture
    } steps[] = {
        {0, 160, 120, SwfQuality::High, false}, {0, 160, 120, SwfQuality::High, false},
        {0, 160, 120, SwfQuality::High, true},  {1, 160, 120, SwfQuality::High, false},
        {1, 160, 120, SwfQuality::High, false}, {1, 160, 120, SwfQuality::High, true},
        {0, 160, 120, SwfQuality::High, false}, {1, 160, 120, SwfQuality::High, true},
        {1, 120, 90, SwfQuality::High, false},  {1, 160, 120, SwfQuality::Low, false},
        {1, 160, 120, SwfQuality::Low, false},  {1, 160, 120, SwfQuality::Low, true},
        {2, 160, 120, SwfQuality::Low, false},
    };
    int step = 0;
    for (const auto& s : steps) {
        const std::string what = "step " + std::to_string(step++);
        player.GotoFrame(s.frame);
        renderer.SetQuality(s.quality);
        const std::uint64_t before = renderer.PicturesReused();
        // The part of the picture outside a smaller frame keeps what was there.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        renderer.Draw(cr, player.Stage()->List(), player.Stage()->Frame(), s.width, s.height);
        EXPECT_EQ(renderer.PicturesReused() - before, s.reused ? 1u : 0u) << what;
        auto fresh = RenderMovie(movie, s.frame, s.width, s.height, s.quality);
        ExpectSame(*Part(picture, 0, 0, s.width, s.height), *fresh, what);
    }
    cairo_destroy(cr);
}

TEST(SwfPictureReuse, TargetsDrawnAtAnOffsetAreAlwaysDrawnAnew) {
    const Bytes movie = ShapesMovie();
    ManualTickSource clock;
    SwfPlayer player(clock);
    ASSERT_EQ(player.LoadBytes(movie.data(), movie.size()), SwfParseStatus::Ok);
    SwfRenderer renderer(*player.Movie());
    RenderedFrame picture(200, 150);
    cairo_t* cr = cairo_create(picture.Surface());
    for (int i = 0; i < 4; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 10 * i, 5 * i);
        renderer.Draw(cr, player.Stage()->List(), player.Stage()->Frame(), 160, 120);
        cairo_restore(cr);
    }
    EXPECT_EQ(renderer.PicturesReused(), 0u);
    cairo_destroy(cr);
    ExpectSame(*Part(picture, 30, 15, 160, 120), *RenderMovie(movie, 0, 160, 120),
               "drawn at (30, 15)");
}

}  // namespace
