// What frames look like: each tag family drawn into an image and probed at known stage pixels
// (see SwfFixtures.h for where things are).

#include <gtest/gtest.h>

#include "SwfFixtures.h"
#include "SwfRenderProbe.h"

namespace {

// One expected colour at one stage pixel. The position is in unscaled stage pixels, so the same
// numbers serve a picture drawn at another size, and `tolerance` bounds the largest difference of
// the three colour channels; alpha is not compared.
struct Probe {
    const char* what;
    int x, y;
    SwfRgba expect;
    int tolerance;
};

// Multiplies each probe position by `scale` and cuts it to a whole pixel: stage (9, 25) at scale 2
// reads picture pixel (18, 50). It only scales, so a caller whose stage is also shifted adds the
// shift to the probe itself.
void ExpectPixels(const RenderedFrame& frame, const std::vector<Probe>& probes, double scale = 1) {
    for (const Probe& p : probes) {
        int x = static_cast<int>(p.x * scale), y = static_cast<int>(p.y * scale);
        SwfRgba got = frame.At(x, y);
        // EXPECT rather than ASSERT, so one wrong pixel does not hide the results of the probes
        // after it.
        EXPECT_LE(ColorDistance(got, p.expect), p.tolerance)
            << p.what << " at (" << x << ", " << y << "): got " << Describe(got) << ", want "
            << Describe(p.expect);
    }
}

constexpr SwfRgba kWhite{255, 255, 255, 255};
constexpr SwfRgba kGrey{128, 128, 128, 255};
constexpr SwfRgba kRed{255, 0, 0, 255};
constexpr SwfRgba kGreen{0, 255, 0, 255};
constexpr SwfRgba kBlue{0, 0, 255, 255};
constexpr SwfRgba kYellow{255, 255, 0, 255};
constexpr SwfRgba kBlack{0, 0, 0, 255};

TEST(SwfRender, ShapesSolidGradientCurvesLinesStyleGroupsHoles) {
    auto frame = RenderMovie(ShapesMovie(), 0, 160, 120);
    // The linear ramp changes by 255 levels over about 38 pixels (x 61 to 99), near 7 levels a
    // pixel. A tolerance of 20 therefore allows about three pixels of shift at its ends and 12
    // less than two in the middle, while flat fills get 2.
    ExpectPixels(*frame,
                 {
                     {"solid fill", 30, 25, kRed, 2},
                     {"just left of the solid rect", 8, 25, kWhite, 2},
                     {"linear gradient starts green", 61, 25, kGreen, 20},
                     {"linear gradient ends blue", 99, 25, kBlue, 20},
                     {"linear gradient middle", 80, 25, SwfRgba{0, 128, 128, 255}, 12},
                     {"radial gradient centre", 125, 25, kYellow, 20},
                     {"radial gradient near its rim", 125, 11, SwfRgba{255, 0, 255, 255}, 30},
                     {"corner outside the curved disc", 112, 12, kWhite, 2},
                     {"4 px line", 30, 60, kBlack, 2},
                     {"above the 4 px line", 30, 56, kWhite, 2},
                     {"line without caps ends at its end", 62, 60, kWhite, 2},
                     {"first style group", 90, 70, SwfRgba{0, 255, 255, 255}, 2},
                     {"second style group", 110, 70, SwfRgba{255, 128, 0, 255}, 2},
                     {"ring", 128, 63, SwfRgba{128, 0, 128, 255}, 2},
                     {"hole in the ring", 140, 75, kWhite, 2},
                 });
}

TEST(SwfRender, StageScalesIntoTheDrawRectangle) {
    auto frame = RenderMovie(ShapesMovie(), 0, 320, 240);
    // The probes at stage x 9 and 11 land on picture x 18 and 22, on either side of the solid
    // rect's left edge, so a stage drawn at the wrong scale or slightly shifted fails one of them.
    ExpectPixels(*frame,
                 {{"solid fill", 30, 25, kRed, 2},
                  {"hole in the ring", 140, 75, kWhite, 2},
                  {"edge of the solid rect, doubled", 9, 25, kWhite, 2},
                  {"inside the solid rect, doubled", 11, 25, kRed, 2}},
                 2);
    // A wider rectangle than the stage keeps the aspect and centres it: 320x120 shows the
    // stage 160x120 at offset 80.
    auto wide = RenderMovie(ShapesMovie(), 0, 320, 120);
    // The height limits the scale to 1 and the spare 160 pixels are split into 80 on each side.
    // That is why no scale is passed and 80 is added by hand; x 40 lies in the middle of the left
    // border.
    ExpectPixels(*wide, {{"solid fill shifted by 80", 80 + 30, 25, kRed, 2},
                         {"left border filled with background", 40, 25, kWhite, 2}});
}

TEST(SwfRender, BitmapsLosslessPaletteJpegAlphaAndRepeat) {
    auto frame = RenderMovie(BitmapsMovie(), 0, 160, 120);
    // The grey background tells transparent pixels from white opaque ones. JPEG colours get a
    // tolerance of 16 because the compression is lossy. The repeat probes assume 16 px tiles
    // starting at x 76: 78 and 94 are both 2 px into a tile, and 76 + 32 + 12 is 12 px into the
    // third, in its right half.
    ExpectPixels(*frame, {
                             {"lossless top-left", 10, 10, kRed, 2},
                             {"lossless top-right", 30, 10, kGreen, 2},
                             {"lossless bottom-left", 10, 30, kBlue, 2},
                             {"lossless bottom-right", 30, 30, kYellow, 2},
                             {"lossless2 transparent half shows background", 48, 20, kGrey, 2},
                             {"lossless2 opaque half", 64, 20, kWhite, 2},
                             {"palette first rows", 90, 10, kRed, 2},
                             {"palette last rows", 90, 30, kBlue, 2},
                             {"jpeg left", 118, 20, SwfRgba{255, 128, 0, 255}, 16},
                             {"jpeg right", 138, 20, SwfRgba{0, 0, 128, 255}, 16},
                             {"jpeg with tables top", 20, 50, SwfRgba{0, 192, 0, 255}, 16},
                             {"jpeg with tables bottom", 20, 70, SwfRgba{255, 0, 255, 255}, 16},
                             {"jpeg3 alpha 0 shows background", 46, 60, kGrey, 4},
                             {"jpeg3 alpha 255", 66, 60, kRed, 16},
                             {"repeat: first tile", 78, 46, kRed, 2},
                             {"repeat: second tile starts again", 78 + 16, 46, kRed, 2},
                             {"repeat: third tile bottom-right", 76 + 32 + 12, 56, kYellow, 2},
                         });
}

TEST(SwfRender, ClipLayerMasksOnlyItsDepthRange) {
    auto masked = RenderMovie(MaskMovie(true), 0, 160, 120);
    ExpectPixels(*masked, {{"inside the mask", 60, 40, kBlue, 2},
                           {"outside the mask", 20, 40, kWhite, 2},
                           {"right of the mask", 90, 40, kWhite, 2},
                           {"above the clip depth: not clipped", 120, 95, kRed, 2}});
    // The control for the test above: pixel (20, 40) is blue without the clip layer, so its white
    // in the masked picture comes from the mask and not from a rect that never reached there.
    auto open = RenderMovie(MaskMovie(false), 0, 160, 120);
    ExpectPixels(*open, {{"without the clip layer the rect covers the stage", 20, 40, kBlue, 2}});
}

TEST(SwfRender, SpritesAnimateLoopAndTakeTheirParentsColorTransform) {
    struct Case {
        std::uint32_t frame;
        int greenX;  // left edge of the green square
        // The green square returns to 20 on frame 3, so its timeline loops after three frames. The
        // copy appears on frame 1 at 20 and stays one step behind, which shows that each placed
        // instance counts its frames from its own placement.
        int blueX;   // -1: not placed yet
    } cases[] = {{0, 20, -1}, {1, 40, 20}, {2, 60, 40}, {3, 20, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        auto frame = RenderMovie(SpriteMovie(), c.frame, 160, 120);
        std::vector<Probe> probes = {{"green square", c.greenX + 10, 60, kGreen, 2},
                                     {"left of the green square", c.greenX - 3, 60, kWhite, 2}};
        // Before the copy is placed, the probe looks at (30, 90), the very pixel that turns blue
        // on frame 1 (20 + 10).
        if (c.blueX >= 0)
            probes.push_back({"tinted copy", c.blueX + 10, 90, kBlue, 2});
        else
            probes.push_back({"no copy yet", 30, 90, kWhite, 2});
        ExpectPixels(*frame, probes);
    }
}

TEST(SwfRender, MorphShapeFollowsItsRatio) {
    struct Case {
        std::uint32_t frame;
        // Both probes lie on the diagonal, at (n, n), 2 px either side of the shape's corner, so
        // width and height are checked together. The corner moves from 40 to 80 and is at 60
        // halfway, where the colour is also half red and half blue.
        int inside, outside;
        SwfRgba color;
    } cases[] = {{0, 38, 42, kRed}, {1, 58, 62, SwfRgba{128, 0, 127, 255}}, {2, 78, 82, kBlue}};
    for (const auto& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        auto frame = RenderMovie(MorphMovie(), c.frame, 160, 120);
        ExpectPixels(*frame, {{"inside", c.inside, c.inside, c.color, 3},
                              {"outside", c.outside, c.outside, kWhite, 2}});
    }
}

TEST(SwfRender, GlyphTextFromFont2AndFont3) {
    auto frame = RenderMovie(GlyphTextMovie(), 0, 160, 120);
    // Both fonts must give the same layout, one row 40 px below the other. Glyphs advance by 20
    // px, so 10 + 47 is 7 px into the third glyph, just as 10 + 7 is into the first. The white
    // pixel beside the triangle's tip tells it from another square.
    for (int font3 = 0; font3 < 2; ++font3) {
        int y = font3 ? 50 : 10;
        SwfRgba color = font3 ? kBlue : kRed;
        ExpectPixels(*frame, {{"first square glyph", 10 + 7, y + 14, color, 2},
                              {"above the glyph's top", 10 + 7, y + 4, kWhite, 2},
                              {"gap between glyphs", 10 + 17, y + 14, kWhite, 2},
                              {"triangle's middle", 10 + 27, y + 16, color, 2},
                              {"beside the triangle's tip", 10 + 21, y + 8, kWhite, 2},
                              {"third glyph, after two advances", 10 + 47, y + 14, color, 2}});
    }
}

TEST(SwfRender, EditTextDrawsDeviceFontInsideItsBounds) {
    auto frame = RenderMovie(EditTextMovie(), 0, 160, 120);
    int inkInside = 0, inkOutside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            // Counts clearly marked pixels instead of probing fixed ones, since the letter shapes
            // come from a device font. The threshold of 100 leaves out faint antialiased edges,
            // which also keeps them from counting as ink outside the bounds.
            bool ink = ColorDistance(frame->At(x, y), kWhite) > 100;
            bool inside = x >= 10 && x < 110 && y >= 80 && y < 110;
            (inside ? inkInside : inkOutside) += ink;
        }
    EXPECT_GT(inkInside, 60) << "\"Hello\" at 20 px leaves ink";
    EXPECT_EQ(inkOutside, 0);
}

// A 20 px field zoomed in: six times by its placement, ten more by the picture's size. Drawn
// 1200 px tall it covers as much of the picture as it does at 120 px (it drew nothing once the
// zoom passed about 57).
TEST(SwfRender, ZoomedDeviceFontTextKeepsItsShape) {
    SwfTestMovie m(160, 120, 12);
    m.Background(kWhite);
    m.DefineEditText(70, {0, 2000, 0, 600}, 0, 400, kBlack, "Hello");  // 100 x 30 px, 20 px
    // Lengths are in twips, 20 to a pixel, so -240 moves the field by -12 px. Together with the
    // scale of 6, the field's point (2, 2) px lands on the stage's corner, and the enlarged field
    // reaches past the stage on every side.
    m.PlaceObject(SwfTestMovie::Place::At(1, 70, ScaleTranslate(6, 6, -240, -240)));
    m.ShowFrame();
    const Bytes movie = m.Build();
    // Returns a share rather than a count because the large picture has 100 times the pixels of
    // the small one.
    auto inkShare = [&](int width, int height) {
        auto frame = RenderMovie(movie, 0, width, height);
        long ink = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) ink += ColorDistance(frame->At(x, y), kWhite) > 100;
        return static_cast<double>(ink) / (static_cast<double>(width) * height);
    };
    const double small = inkShare(160, 120), large = inkShare(1600, 1200);
    // Without this floor two empty pictures would pass the comparison below, 0 being near 0.
    EXPECT_GT(small, 0.05);
    EXPECT_NEAR(large, small, small * 0.2);
}

TEST(SwfRender, PlacementCommandsAcrossFrames) {
    // Frame 0: red at depth 1 via PlaceObject 1; frame 1: moved by PlaceObject2; frame 2: a
    // PlaceObject3 hides it; frame 3: shown again with a half-alpha transform; frame 4: removed
    // by RemoveObject 1; frame 5: a blue rect placed at the same depth.
    SwfTestMovie m(100, 100, 12);
    m.Background(kWhite);
    ShapeBuilder red(1), blue(1);
    red.Solid(kRed).Style(-1, 1, -1).Rectangle(0, 0, 400, 400);
    blue.Solid(kBlue).Style(-1, 1, -1).Rectangle(0, 0, 400, 400);
    m.DefineShape(1, 1, {0, 400, 0, 400}, red);
    m.DefineShape(2, 1, {0, 400, 0, 400}, blue);
    m.Raw(SwfTestMovie::PlaceObject1Tag(1, 1, Translate(200, 200))).ShowFrame();
    // No character is given, so the object already at this depth keeps its shape and only its
    // matrix changes. The 20 px square now covers x 50 to 70 and y 10 to 30, with the probe (60,
    // 20) at its centre.
    SwfTestMovie::Place move;
    move.move = true;
    move.hasMatrix = true;
    move.matrix = Translate(1000, 200);
    m.PlaceObject(move).ShowFrame();
    SwfTestMovie::Place hide;
    hide.move = true;
    hide.visible = 0;
    hide.filters = true;
    m.Raw(SwfTestMovie::PlaceObject3Tag(hide)).ShowFrame();
    // Carries no matrix, so finding the square at the moved place on frame 3 shows that its
    // position outlived being hidden.
    SwfTestMovie::Place show;
    show.move = true;
    show.visible = 1;
    show.hasColor = true;
    show.color.mult[3] = 0.5;
    m.Raw(SwfTestMovie::PlaceObject3Tag(show)).ShowFrame();
    m.Raw(SwfTestMovie::RemoveObject1Tag(1, 1)).ShowFrame();
    SwfTestMovie::Place fresh;
    fresh.character = 2;
    m.PlaceObject(fresh).ShowFrame();
    Bytes movie = m.Build();

    // Half-opaque red over white: red stays 255, green and blue become 0 * 0.5 + 255 * 0.5 =
    // 127.5, rounded to 128.
    const SwfRgba pink{255, 128, 128, 255};
    // On frame 5 the blue square has no matrix and covers 0 to 20 px, so (5, 5) is inside while
    // pixel (20, 20) is just past its corner and stays white.
    struct Case {
        std::uint32_t frame;
        SwfRgba atFirst;   // (20, 20)
        SwfRgba atMoved;   // (60, 20)
        SwfRgba atOrigin;  // (5, 5)
    } cases[] = {
        {0, kRed, kWhite, kWhite}, {1, kWhite, kRed, kWhite},   {2, kWhite, kWhite, kWhite},
        {3, kWhite, pink, kWhite}, {4, kWhite, kWhite, kWhite}, {5, kWhite, kWhite, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        auto frame = RenderMovie(movie, c.frame, 100, 100);
        ExpectPixels(*frame, {{"first place", 20, 20, c.atFirst, 3},
                              {"moved place", 60, 20, c.atMoved, 3},
                              {"origin", 5, 5, c.atOrigin, 3}});
    }
}

TEST(SwfRender, ObjectsScaledToNothingAreSkippedAndDrawingGoesOn) {
    SwfTestMovie m(100, 100, 12);
    m.Background(kWhite);
    ShapeBuilder red(1);
    red.Solid(kRed).Style(-1, 1, -1).Rectangle(0, 0, 2000, 2000);
    m.DefineShape(1, 1, {0, 2000, 0, 2000}, red);
    SwfTestMovie::Place flat;
    flat.character = 1;
    flat.hasMatrix = true;
    // A zero x scale makes a matrix that cannot be inverted. Cairo puts a context given such a
    // matrix into an error state in which later drawing does nothing, so a flat object that is not
    // skipped would blank all that follows it.
    flat.matrix = ScaleTranslate(0, 1, 0, 0);
    m.PlaceObject(flat);
    SwfTestMovie::Place normal;
    // The greater depth is drawn later, so this object comes after the flat one. It covers the
    // whole 100 px stage.
    normal.depth = 2;
    normal.character = 1;
    m.PlaceObject(normal).ShowFrame();
    auto frame = RenderMovie(m.Build(), 0, 100, 100);
    ExpectPixels(*frame, {{"the object after the flat one", 50, 50, kRed, 2}});
}

}  // namespace
