/*
 * Builds small SWF movies in memory, each aimed at one part of drawing: gradients, line styles,
 * joins, caps, blend modes, filters, scaling grids and the like. A builder writes the background,
 * then definitions, then placements that refer to them by id, and closes each frame with ShowFrame
 * before Build returns the bytes. Several builders draw from a case table returned by a function
 * of its own, so a caller can look up the very positions and matrices the movie was made from.
 * Positions are thought of in pixels and written in twips, so moving anything here moves the
 * pixels that tests probe.
 */
#include "SwfDrawingFixtures.h"

#include "SwfActionWriter.h"

#include <cmath>

namespace {

constexpr SwfRgba kWhite{255, 255, 255, 255};
constexpr SwfRgba kRed{255, 0, 0, 255};
constexpr SwfRgba kBlue{0, 0, 255, 255};
// The blend mode that draws a clip into a layer of its own before it meets the stage; alpha and
// erase need such a layer to act on.
constexpr int kLayerBlend = 2;

// Turns pixels into twips, 20 to a pixel. The cast drops the fraction toward zero: 10 / 3 px is
// 66.67 twips and becomes 66.
constexpr std::int32_t Tw(double px) {
    return static_cast<std::int32_t>(px * 20);
}

// The gradient square (-16384..16384) onto an ellipse of radii rx, ry px turned by `degrees`,
// sheared by `shear` (x += shear * y) and centred on (cx, cy) px.
SwfMatrix GradientMatrix(double cx, double cy, double rx, double ry, double degrees = 0,
                         double shear = 0) {
    // Scales the gradient's half side of 16384 units to the radius in twips: for 16 px, 16 x 20 /
    // 16384 = 0.01953125.
    const double a = degrees * M_PI / 180, sx = rx * 20 / 16384, sy = ry * 20 / 16384;
    SwfMatrix m;
    m.xx = std::cos(a) * sx;
    m.yx = std::sin(a) * sx;
    // The cases use either a turn or a shear, not both. With no turn, the shear term moves x by
    // shear times y: at a radius of 10 px and a shear of 0.8, the lower end of the ellipse shifts
    // 8 px right.
    m.xy = -std::sin(a) * sy + shear * sy;
    m.yy = std::cos(a) * sy;
    m.x0 = Tw(cx);
    m.y0 = Tw(cy);
    return m;
}

GradientFixtureCase Case(const char* what, std::uint8_t type, int column, int row, double rx,
                         double ry, double degrees = 0, double shear = 0, double focal = 0,
                         int spread = 0) {
    // Cells are 50 px apart and hold a 40 px square, with the gradient centred 20 px in. Column 4,
    // row 1 puts the corner at (205, 60) and the centre at (225, 80).
    const int x = 5 + 50 * column, y = 10 + 50 * row;
    return {what, type, GradientMatrix(x + 20, y + 20, rx, ry, degrees, shear), focal, spread,
            x,    y};
}

}  // namespace

const std::vector<GradientFixtureCase>& GradientCases() {
    // GradientsMovie reads this list as two rows of five, so it must keep ten entries in row
    // order. The second row uses radii of 8 px or less, which leaves room in a 40 px square for
    // the reflected or repeated colours to show.
    static const std::vector<GradientFixtureCase> cases = {
        Case("even radial", 0x12, 0, 0, 16, 16),
        Case("uneven radial", 0x12, 1, 0, 18, 8),
        Case("rotated radial", 0x12, 2, 0, 18, 7, 45),
        Case("skewed radial", 0x12, 3, 0, 14, 10, 0, 0.8),
        Case("focal 0.996", 0x13, 4, 0, 16, 16, 0, 0, 0.996),
        Case("radial reflect", 0x12, 0, 1, 7, 7, 0, 0, 0, 1),
        Case("radial repeat", 0x12, 1, 1, 7, 7, 0, 0, 0, 2),
        Case("linear reflect", 0x10, 2, 1, 6, 6, 30, 0, 0, 1),
        Case("linear repeat", 0x10, 3, 1, 6, 6, 30, 0, 0, 2),
        Case("focal repeat", 0x13, 4, 1, 8, 5, 20, 0, -0.5, 2),
    };
    return cases;
}

Bytes GradientsMovie() {
    SwfTestMovie m(250, 110, 12);
    m.Background(kWhite);
    const auto& cases = GradientCases();
    for (int row = 0; row < 2; ++row) {
        // Each row is one shape with five fills. They are all added before the first edge, since
        // the format stores the style list ahead of the edges, and are then chosen by a number
        // that starts at 1, hence i + 1.
        ShapeBuilder s(4);
        for (int i = 0; i < 5; ++i) {
            const auto& c = cases[row * 5 + i];
            s.Gradient(c.type, c.matrix, {{0, kRed}, {255, kBlue}}, c.focal, c.spread);
        }
        for (int i = 0; i < 5; ++i) {
            const auto& c = cases[row * 5 + i];
            s.Style(-1, i + 1, -1);
            s.Rectangle(Tw(c.x), Tw(c.y), Tw(c.x + 40), Tw(c.y + 40));
        }
        // One number serves as both character id and depth, which keeps the two rows at different
        // depths.
        const auto id = static_cast<std::uint16_t>(1 + row);
        m.DefineShape(id, 4, {0, Tw(250), 0, Tw(110)}, s);
        SwfTestMovie::Place p;
        p.depth = id;
        p.character = id;
        m.PlaceObject(p);
    }
    m.ShowFrame();
    return m.Build();
}

Bytes BackgroundColorsMovie() {
    SwfTestMovie m(40, 30, 12);
    // A background colour takes three bytes and this tag has two, so it must not count as the
    // first colour.
    m.Tag(9, {0x10, 0x20});  // one byte short
    m.Background(SwfRgba{0, 200, 0, 255});
    BitWriter red;
    red.Rgb(kRed);
    // A background tag among a sprite's own tags. The sprite is not placed, and its red must not
    // reach the stage.
    m.DefineSprite(1, {SwfTestMovie::TagBytes(9, red.Take())});
    m.ShowFrame();
    // Comes after the first ShowFrame, so it belongs to frame 1 and would show only there if a
    // later colour could win.
    m.Background(kRed);
    m.ShowFrame();
    return m.Build();
}

const std::vector<SwfMatrix>& AnimatedClipMatrices() {
    // Built once, on the first call. There are six matrices, one for each frame of the clip movie,
    // so the index of an entry is its frame number.
    static const std::vector<SwfMatrix> matrices = [] {
        std::vector<SwfMatrix> out;
        out.push_back(Translate(Tw(50), Tw(50)));
        out.push_back(ScaleTranslate(1.5, 1.5, Tw(50), Tw(50)));
        // At 90 degrees xx and yy round to 0 and the whole size sits in the skew terms; at 200
        // degrees both are negative. Code that takes the scale from xx and yy alone would fail on
        // these frames.
        for (double degrees : {30.0, 90.0, 200.0}) {
            const double a = degrees * M_PI / 180;
            SwfMatrix m = ScaleTranslate(0.8 * std::cos(a), 0.8 * std::cos(a), Tw(50), Tw(50));
            m.yx = 0.8 * std::sin(a);
            m.xy = -0.8 * std::sin(a);
            out.push_back(m);
        }
        SwfMatrix skew = ScaleTranslate(1, 0.7, Tw(50), Tw(50));
        skew.xy = 0.6;
        out.push_back(skew);
        // The writer stores 16.16 fixed point: round so the test's matrices are the file's.
        for (SwfMatrix& m : out)
            for (double* v : {&m.xx, &m.yx, &m.xy, &m.yy}) *v = std::round(*v * 65536) / 65536;
        return out;
    }();
    return matrices;
}

Bytes BitmapInAnimatedClipMovie() {
    SwfTestMovie m(100, 100, 12);
    m.Background(SwfRgba{128, 128, 128, 255});
    std::vector<std::uint32_t> pixels(64);
    // Pixels are ARGB, row by row: the left four columns opaque red, the right four green at alpha
    // 0x80. The green is written at full strength, not multiplied by its alpha.
    for (int i = 0; i < 64; ++i) pixels[i] = (i % 8) < 4 ? 0xFFFF0000u : 0x8000FF00u;
    m.DefineLossless(1, 8, 8, pixels, true);
    ShapeBuilder s(3);
    // The matrix takes bitmap pixels to twips: each becomes 4 px wide, so 8 of them cover 32 px,
    // from -16 to 16, exactly the rectangle drawn below.
    s.Bitmap(1, ScaleTranslate(Tw(4), Tw(4), -Tw(16), -Tw(16)), false, true);
    s.Style(-1, 1, -1).Rectangle(-Tw(16), -Tw(16), Tw(16), Tw(16));
    m.DefineShape(2, 3, {-Tw(16), Tw(16), -Tw(16), Tw(16)}, s);
    SwfTestMovie::Place inner;
    inner.character = 2;
    m.DefineSprite(3, {SwfTestMovie::PlaceObject2Tag(inner)});
    bool first = true;
    for (const SwfMatrix& matrix : AnimatedClipMatrices()) {
        SwfTestMovie::Place p;
        // Only the first frame places the clip. Later ones carry no character and set move, so the
        // same instance stays on the stage and just gets a new matrix.
        p.character = first ? 3 : -1;
        p.move = !first;
        p.hasMatrix = true;
        p.matrix = matrix;
        m.PlaceObject(p).ShowFrame();
        first = false;
    }
    return m.Build();
}

const std::vector<LineFixtureCase>& LineCases() {
    // The last number of a case is the thickness in pixels the line should have on the stage. With
    // the no-scale flag for one axis, the other axis sets it: 4 px with no horizontal scale gives
    // 4 when stretched across by 3 and 12 when stretched up by 3. Results under one pixel are
    // raised to 1, as for 4 x 0.1, and hinting makes 3 x 0.9 = 2.7 a full 3.
    constexpr unsigned kH = ShapeBuilder::kNoHScale, kV = ShapeBuilder::kNoVScale;
    constexpr unsigned kHint = ShapeBuilder::kPixelHinting;
    static const std::vector<LineFixtureCase> cases = {
        {"unscaled", 4, 0, 1, 1, 30, 30, 4},
        {"scaled by 3", 4, 0, 3, 3, 100, 30, 12},
        {"no scale, scaled by 3", 4, kH | kV, 3, 3, 170, 30, 4},
        {"no scale, scaled by 0.5", 4, kH | kV, 0.5, 0.5, 240, 30, 4},
        {"no horizontal scale, stretched across", 4, kH, 3, 1, 310, 30, 4},
        {"no horizontal scale, stretched up", 4, kH, 1, 3, 30, 90, 12},
        {"no vertical scale, stretched up", 4, kV, 1, 3, 100, 90, 4},
        {"no vertical scale, stretched across", 4, kV, 3, 1, 170, 90, 12},
        {"scaled down to a tenth", 4, 0, 0.1, 0.1, 240, 90, 1},
        {"hairline scaled by 5", 0, 0, 5, 5, 310, 90, 1},
        {"hinted 1 px line between pixels", 1, kHint, 1, 1, 30.4, 150.4, 1},
        {"hinted 3 px line scaled by 0.9", 3, kHint, 0.9, 0.9, 100.3, 150.3, 3},
    };
    return cases;
}

Bytes LineStylesMovie() {
    SwfTestMovie m(400, 200, 12);
    m.Background(kWhite);
    std::uint16_t id = 1;
    for (const auto& c : LineCases()) {
        // Segments 20 px long once scaled.
        const std::int32_t hx = Tw(10 / c.sx), vy = Tw(10 / c.sy), off = Tw(30 / c.sx);
        // Lengths are divided by the scale that the placement applies again, up to the twip Tw
        // drops: at scale 3 the half length is 66 twips and shows as 9.9 px. This keeps the probed
        // points in place whatever the scale.
        ShapeBuilder s(4);
        // Cap code 1 means no cap, so the segments end at their own length and only the thickness
        // varies between cases.
        s.Line2(static_cast<std::uint16_t>(Tw(c.widthPx)), SwfRgba{0, 0, 0, 255}, 1, 1, c.flags);
        // One horizontal and one vertical segment, about 30 px apart on the stage, because a scale
        // that differs by axis can affect the two differently.
        s.Style(-1, -1, 1).MoveTo(-hx, 0).LineTo(hx, 0).MoveTo(off, -vy).LineTo(off, vy);
        m.DefineShape(id, 4, {-hx, off, -vy, vy}, s);
        SwfTestMovie::Place p =
            SwfTestMovie::Place::At(id, id, ScaleTranslate(c.sx, c.sy, c.x * 20, c.y * 20));
        m.PlaceObject(p);
        ++id;
    }
    m.ShowFrame();
    return m.Build();
}

const std::vector<JoinFixtureCase>& JoinCases() {
    // Each pair of cap and join is drawn at half size and at three times the size, so its shape
    // can be checked against the scaled line width.
    static const std::vector<JoinFixtureCase> cases = {
        {"miter and square caps at 0.5", 0.5, true, 30, 60},
        {"miter and square caps at 3", 3, true, 80, 55},
        {"bevel and no caps at 0.5", 0.5, false, 130, 60},
        {"bevel and no caps at 3", 3, false, 165, 55},
    };
    return cases;
}

Bytes JoinsMovie() {
    SwfTestMovie m(200, 100, 12);
    m.Background(kWhite);
    std::uint16_t id = 1;
    for (const auto& c : JoinCases()) {
        // Arms go down-left and down-right from the vertex, kJoinAngleDegrees apart.
        const double half = kJoinAngleDegrees / 2 * M_PI / 180;
        // Half the angle lies on each side of the vertical, which makes the arms mirror images.
        // Since y grows downward, a positive dy puts their ends below the vertex.
        const std::int32_t dx = Tw(kJoinArmPx * std::sin(half)),
                           dy = Tw(kJoinArmPx * std::cos(half));
        ShapeBuilder s(4);
        // Code 2 is a square cap and a miter join, code 1 no cap and a bevel join; one flag
        // switches both.
        s.Line2(static_cast<std::uint16_t>(Tw(kJoinWidthPx)), SwfRgba{0, 0, 0, 255},
                c.miterAndSquare ? 2 : 1, c.miterAndSquare ? 2 : 1);
        // The path runs through the vertex without a second MoveTo. Two separate segments would
        // end in caps there and no join would be drawn.
        s.Style(-1, -1, 1).MoveTo(-dx, dy).LineTo(0, 0).LineTo(dx, dy);
        m.DefineShape(id, 4, {-dx, dx, 0, dy}, s);
        SwfTestMovie::Place p =
            SwfTestMovie::Place::At(id, id, ScaleTranslate(c.scale, c.scale, c.x * 20, c.y * 20));
        m.PlaceObject(p);
        ++id;
    }
    m.ShowFrame();
    return m.Build();
}

Bytes QualityMovie(const std::string& scriptQuality) {
    SwfTestMovie m(100, 50, 12);
    m.Background(kWhite);
    // With an empty argument no action tag is written and the requested quality stands. Otherwise
    // target, property number and value are pushed in that order, because the setting action takes
    // them off in reverse. The tag precedes the first ShowFrame, so it belongs to frame 0, the one
    // drawn.
    if (!scriptQuality.empty())  // _quality = scriptQuality (property 19 of this clip)
        m.Raw(SwfTestMovie::DoActionTag(
            ActionWriter().Push("").PushInt(19).Push(scriptQuality).Op(0x23).Take()));
    ShapeBuilder square(1);
    square.Solid(SwfRgba{0, 0, 0, 255})
        .Style(-1, 1, -1)
        .Rectangle(-Tw(12), -Tw(12), Tw(12), Tw(12));
    m.DefineShape(1, 1, {-Tw(12), Tw(12), -Tw(12), Tw(12)}, square);
    // Pixels run row by row: black, white, then white, black. Enlarged to 20 px each they fill
    // 50..90 x 5..45, with a hard vertical edge at x 70 where smoothing shows.
    m.DefineLossless(2, 2, 2, {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}, false);
    ShapeBuilder checker(3);
    checker.Bitmap(2, ScaleTranslate(Tw(20), Tw(20), Tw(50), Tw(5)), false, true);
    checker.Style(-1, 1, -1).Rectangle(Tw(50), Tw(5), Tw(90), Tw(45));
    m.DefineShape(3, 3, {Tw(50), Tw(90), Tw(5), Tw(45)}, checker);
    SwfTestMovie::Place p;
    p.character = 1;
    p.hasMatrix = true;
    // Turned 30 degrees so that no edge follows the pixel grid; upright, its edges would fall on
    // whole pixels and look the same at any quality. Its corners reach about 16.4 px from (25,
    // 25), which stays clear of the checker.
    const double a = 30 * M_PI / 180;
    p.matrix = ScaleTranslate(std::cos(a), std::cos(a), Tw(25), Tw(25));
    p.matrix.yx = std::sin(a);
    p.matrix.xy = -std::sin(a);
    m.PlaceObject(p);
    SwfTestMovie::Place q;
    q.depth = 2;
    q.character = 3;
    m.PlaceObject(q).ShowFrame();
    return m.Build();
}

Bytes BlendModesMovie() {
    SwfTestMovie m(150, 40, 12);
    m.Background(kWhite);
    ShapeBuilder backdrop(1), square(1), small(1);
    // The backdrop covers only the upper 20 px. The lower half stays white, so a layer clip there
    // has nothing beneath it but the background, and white appears where erase clears it.
    backdrop.Solid(kBlendBackdrop).Style(-1, 1, -1).Rectangle(0, 0, Tw(150), Tw(20));
    square.Solid(kBlendSource).Style(-1, 1, -1).Rectangle(0, 0, Tw(10), Tw(10));
    small.Solid(kBlendBackdrop).Style(-1, 1, -1).Rectangle(0, 0, Tw(10), Tw(10));
    m.DefineShape(1, 1, {0, Tw(150), 0, Tw(20)}, backdrop);
    m.DefineShape(2, 1, {0, Tw(10), 0, Tw(10)}, square);
    m.DefineShape(3, 1, {0, Tw(10), 0, Tw(10)}, small);
    SwfTestMovie::Place back;
    back.character = 1;
    m.PlaceObject(back);
    // Mode n takes the column from 10 x (n - 1) px, so multiply, mode 3, lies at 20..30: on the
    // stage at y 5..15 and in its layer clip at y 25..35.
    for (int mode = 1; mode <= 14; ++mode) {
        SwfTestMovie::Place p = SwfTestMovie::Place::At(static_cast<std::uint16_t>(1 + mode), 2,
                                                        Translate(Tw(10 * (mode - 1)), Tw(5)));
        p.blendMode = mode;
        m.Raw(SwfTestMovie::PlaceObject3Tag(p));
        // The same inside a layer clip that holds a backdrop square of its own.
        SwfTestMovie::Place own;
        own.character = 3;
        // Same shape and blend mode as on the stage, but without a matrix, so it lies exactly over
        // the clip's own backdrop square, and at depth 2 to be drawn after it.
        SwfTestMovie::Place blended = p;
        blended.depth = 2;
        blended.hasMatrix = false;
        // Clip ids 101 to 114 stay clear of shapes 1 to 3. On the stage, the blended squares use
        // depths 2 to 15 and the layers 21 to 34, so no placement meets another's depth.
        const auto clip = static_cast<std::uint16_t>(100 + mode);
        Bytes frame = SwfTestMovie::PlaceObject2Tag(own);
        const Bytes top = SwfTestMovie::PlaceObject3Tag(blended);
        // Both placements are joined into one byte run because the sprite takes one entry per
        // frame; as two entries they would land in different frames.
        frame.insert(frame.end(), top.begin(), top.end());
        m.DefineSprite(clip, {frame});
        SwfTestMovie::Place layer;
        layer.depth = static_cast<std::uint16_t>(20 + mode);
        layer.character = clip;
        layer.hasMatrix = true;
        layer.matrix = Translate(Tw(10 * (mode - 1)), Tw(25));
        // Without this mode the clip would be no layer, and alpha and erase inside it would have
        // nothing of their own to work on.
        layer.blendMode = kLayerBlend;
        m.Raw(SwfTestMovie::PlaceObject3Tag(layer));
    }
    m.ShowFrame();
    return m.Build();
}

Bytes FiltersMovie() {
    SwfTestMovie m(200, 60, 12);
    m.Background(kWhite);
    ShapeBuilder square(1);
    square.Solid(kRed).Style(-1, 1, -1).Rectangle(0, 0, Tw(20), Tw(20));
    m.DefineShape(1, 1, {0, Tw(20), 0, Tw(20)}, square);
    // The shadow lies 10 px away at 45 degrees, about 7 px right and 7 px down, so for the square
    // at 80..100 x 20..40 it covers roughly 87..107 x 27..47. The blur and the glow use a 10 px
    // box, which reaches 5 px past the edge in one pass.
    const std::vector<Bytes> lists = {
        SwfTestMovie::FilterList({SwfTestMovie::BlurFilter(10, 10, 1)}),
        SwfTestMovie::FilterList(
            {SwfTestMovie::DropShadowFilter(SwfRgba{0, 0, 0, 255}, 2, 45, 10, 1, false, false, 1)}),
        SwfTestMovie::FilterList(
            {SwfTestMovie::GlowFilter(SwfRgba{0, 255, 0, 255}, 10, 1, false, false, 1)}),
    };
    // Left edges of the 20 px squares. The 50 px gaps keep one filter's spread out of the next
    // one's probes.
    const double xs[] = {10, 80, 150};
    for (int i = 0; i < 3; ++i) {
        SwfTestMovie::Place p = SwfTestMovie::Place::At(static_cast<std::uint16_t>(i + 1), 1,
                                                        Translate(Tw(xs[i]), Tw(20)));
        p.filterList = lists[i];
        m.Raw(SwfTestMovie::PlaceObject3Tag(p));
    }
    m.ShowFrame();
    return m.Build();
}

std::vector<EndCapCase> EndCapCases() {
    // Cap codes are 0 round, 1 none and 2 square, and the start and end of each line differ, so
    // swapped caps show. On a 10 px line a round or square cap reaches 5 px further, to x 145 for
    // an end at 140. The last line runs upward, so its start is the lower end.
    return {{40, 10, 140, 10, 1, 0},
            {40, 30, 140, 30, 0, 1},
            {40, 50, 140, 50, 1, 2},
            {40, 70, 140, 70, 2, 0},
            {170, 80, 170, 20, 1, 2}};
}

Bytes EndCapsMovie() {
    SwfTestMovie m(200, 100, 12);
    m.Background(kWhite);
    std::uint16_t id = 1;
    for (const EndCapCase& c : EndCapCases()) {
        ShapeBuilder line(4);
        line.Line2(Tw(10), SwfRgba{0, 0, 0, 255}, c.startCap, 0, 0, c.endCap);
        line.Style(-1, -1, 1).MoveTo(Tw(c.x0), Tw(c.y0)).LineTo(Tw(c.x1), Tw(c.y1));
        m.DefineShape(id, 4, {0, Tw(200), 0, Tw(100)}, line);
        SwfTestMovie::Place p;
        p.depth = id;
        p.character = id;
        m.PlaceObject(p);
        ++id;
    }
    m.ShowFrame();
    return m.Build();
}

Bytes ScalingGridMovie() {
    SwfTestMovie m(200, 120, 12);
    m.Background(kWhite);
    ShapeBuilder blue(1), red(1);
    blue.Solid(kBlue).Style(-1, 1, -1).Rectangle(0, 0, Tw(40), Tw(40));
    red.Solid(kRed).Style(-1, 1, -1).Rectangle(0, 0, Tw(10), Tw(10));
    m.DefineShape(1, 1, {0, Tw(40), 0, Tw(40)}, blue);
    m.DefineShape(2, 1, {0, Tw(10), 0, Tw(10)}, red);
    SwfTestMovie::Place square, corner;
    square.depth = 1;
    square.character = 1;
    corner.depth = 2;
    corner.character = 2;
    // Both sprites get the same tags, and only sprite 3 gets a grid below. Any difference in how
    // they scale therefore comes from the grid.
    const Bytes content =
        Joined({SwfTestMovie::PlaceObject2Tag(square), SwfTestMovie::PlaceObject2Tag(corner)});
    m.DefineSprite(3, {content});
    m.DefineSprite(4, {content});
    // The grid tag names the sprite it applies to, then gives the middle cell in the sprite's own
    // twips. The cell 10..30 leaves 10 px borders, just the size of the red corner.
    BitWriter grid;
    grid.U16(3);
    grid.Rect({Tw(10), Tw(30), Tw(10), Tw(30)});
    m.Tag(78, grid.Take());
    SwfTestMovie::Place sliced;
    sliced.depth = 1;
    sliced.character = 3;
    sliced.hasMatrix = true;
    // The 40 px clip becomes 120 x 80. With its borders kept at 10 px, the 20 px middle has to
    // stretch to 100 across and 60 down.
    sliced.matrix = ScaleTranslate(3, 2, Tw(10), Tw(10));
    SwfTestMovie::Place plain = sliced;
    plain.depth = 2;
    plain.character = 4;
    // Covers 140..180 x 10..90, to the right of the gridded clip, with its red corner stretched to
    // 140..150 x 10..30.
    plain.matrix = ScaleTranslate(1, 2, Tw(140), Tw(10));
    m.PlaceObject(sliced).PlaceObject(plain).ShowFrame();
    return m.Build();
}

Bytes MoreFiltersMovie() {
    SwfTestMovie m(320, 60, 12);
    m.Background(kWhite);
    ShapeBuilder square(1);
    square.Solid(kRed).Style(-1, 1, -1).Rectangle(0, 0, Tw(20), Tw(20));
    m.DefineShape(1, 1, {0, Tw(20), 0, Tw(20)}, square);
    const SwfRgba black{0, 0, 0, 255}, clear{0, 0, 0, 0};
    // The colour matrix holds four rows of five in the order red, green, blue, alpha: the red row
    // reads blue and the blue row reads red. The two bevels share angle, distance and blur, so the
    // same probes fit both. In the gradient bevel, the stop at 128 is transparent, which leaves
    // the flat middle of the square as it was.
    const std::vector<Bytes> filters = {
        SwfTestMovie::ColorMatrixFilter(
            {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}),
        SwfTestMovie::ConvolutionFilter(3, 1, {0, 0, 1}, 1, 0, clear, false, false),
        SwfTestMovie::BevelFilter(black, kWhite, 4, 45, 4, 1, true, false, 1),
        SwfTestMovie::GradientFilter(false, {{0, SwfRgba{0, 255, 0, 0}}, {255, {0, 255, 0, 255}}},
                                     10, 0, 0, 1, false, false, 1),
        SwfTestMovie::GradientFilter(true,
                                     {{0, kWhite}, {128, SwfRgba{255, 255, 255, 0}}, {255, black}},
                                     4, 45, 4, 1, true, false, 1),
    };
    for (std::size_t i = 0; i < filters.size(); ++i) {
        // The index fixes both depth and column: squares start at x 10, 70, 130, 190 and 250.
        // Reordering the list moves every filter after the change and breaks the positions probed.
        SwfTestMovie::Place p = SwfTestMovie::Place::At(static_cast<std::uint16_t>(i + 1), 1,
                                                        Translate(Tw(10 + 60.0 * i), Tw(20)));
        p.filterList = SwfTestMovie::FilterList({filters[i]});
        m.Raw(SwfTestMovie::PlaceObject3Tag(p));
    }
    m.ShowFrame();
    return m.Build();
}

// Pairs each movie with a name. The movies are built anew on every call, and a new builder has to
// be added here to be part of the set.
std::vector<std::pair<std::string, Bytes>> DrawingFixtures() {
    return {{"gradients", GradientsMovie()},
            {"background-colors", BackgroundColorsMovie()},
            {"bitmap-in-animated-clip", BitmapInAnimatedClipMovie()},
            {"line-styles", LineStylesMovie()},
            {"joins", JoinsMovie()},
            {"quality", QualityMovie()},
            {"blend-modes", BlendModesMovie()},
            {"filters", FiltersMovie()},
            {"more-filters", MoreFiltersMovie()},
            {"end-caps", EndCapsMovie()},
            {"scaling-grid", ScalingGridMovie()}};
}
