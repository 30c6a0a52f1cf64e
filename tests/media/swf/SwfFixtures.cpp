/*
 * Builds small SWF movies in memory, each returned as the bytes of a whole file. A builder defines
 * shapes, bitmaps, fonts or clips under ids, places them at depths and ends each frame with
 * ShowFrame; whatever is added between two ShowFrame calls belongs to one frame, and an id is
 * defined before it is placed. Ids and depths are local to a movie, so builders may reuse them.
 * Scripts are assembled from numeric action codes for a stack machine, which makes the order of
 * pushes part of their meaning. AllFixtures runs the builders and names the results.
 */
#include "SwfFixtures.h"

#include "SwfActionWriter.h"

#include <cmath>

#include "SwfDrawingFixtures.h"

namespace {

constexpr SwfRgba kWhite{255, 255, 255, 255};
constexpr SwfRgba kRed{255, 0, 0, 255};
constexpr SwfRgba kGreen{0, 255, 0, 255};
constexpr SwfRgba kBlue{0, 0, 255, 255};
constexpr SwfRgba kYellow{255, 255, 0, 255};
constexpr SwfRgba kBlack{0, 0, 0, 255};

// There are 20 twips to a pixel. The cast drops any fraction of a twip, so 0.5 px gives 10 and
// 0.99 px gives 19.
constexpr int Tw(double px) {
    return static_cast<int>(px * 20);
}

SwfTestMovie::Place At(std::uint16_t depth, int character, double xPx, double yPx) {
    return SwfTestMovie::Place::At(depth, character, Translate(Tw(xPx), Tw(yPx)));
}

// A circle-like outline of radius r around (cx, cy) from eight quadratic curves.
ShapeBuilder& Disc(ShapeBuilder& s, int cx, int cy, int r) {
    // The caller selects the fill and line styles beforehand; only edges are added here.
    s.MoveTo(cx + r, cy);
    for (int i = 0; i < 8; ++i) {
        double a0 = i * M_PI / 4, a1 = (i + 1) * M_PI / 4, am = (a0 + a1) / 2;
        // The control point sits where the tangents at both ends of a 45 degree arc meet, at r /
        // cos(22.5 degrees). For r = 300 that is about 325, which makes neighbouring curves join
        // without a corner.
        double cr = r / std::cos(M_PI / 8);
        // Each point is rounded from its absolute position, so rounding errors do not add up, and
        // the eighth curve ends exactly on the starting point.
        s.CurveTo(static_cast<int>(std::lround(cx + cr * std::cos(am))),
                  static_cast<int>(std::lround(cy + cr * std::sin(am))),
                  static_cast<int>(std::lround(cx + r * std::cos(a1))),
                  static_cast<int>(std::lround(cy + r * std::sin(a1))));
    }
    return s;
}

std::vector<std::uint32_t> Quadrants(int n) {
    // Pixels are 0xAARRGGBB, row by row from the top: red and green above, blue and yellow below,
    // all opaque. Four distinct corners reveal a flipped or transposed bitmap.
    std::vector<std::uint32_t> px(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            px[y * n + x] = 0xFF000000u | (y < n / 2 ? (x < n / 2 ? 0xFF0000u : 0x00FF00u)
                                                     : (x < n / 2 ? 0x0000FFu : 0xFFFF00u));
    return px;
}

// A rectangle w x h px filled with bitmap `id` scaled by `scale` screen px per bitmap px.
ShapeBuilder BitmapRect(std::uint16_t id, double wPx, double hPx, double scale, bool repeat) {
    ShapeBuilder s(3);
    // The fill matrix maps bitmap pixels to twips, hence the factor 20. At scale 4 one bitmap
    // pixel spans 80 twips, so an 8 px bitmap covers 32 px.
    s.Bitmap(id, ScaleTranslate(scale * 20, scale * 20, 0, 0), repeat, false);
    s.Style(-1, 1, -1).Rectangle(0, 0, Tw(wPx), Tw(hPx));
    return s;
}

}  // namespace

Bytes ShapesMovie(Compression compression) {
    SwfTestMovie m(160, 120, 12);
    m.Background(kWhite);
    ShapeBuilder red(1);
    red.Solid(kRed).Style(-1, 1, -1).Rectangle(0, 0, Tw(40), Tw(30));
    m.DefineShape(1, 1, {0, Tw(40), 0, Tw(30)}, red);

    ShapeBuilder gradient(3);
    // A gradient is defined on a square from -16384 to 16384. Scaling by 800 / 32768 and moving by
    // 400 puts its left edge at 0 and its right edge at 800 twips, the width of the rectangle.
    gradient.Gradient(0x10, ScaleTranslate(Tw(40) / 32768.0, Tw(30) / 32768.0, Tw(20), Tw(15)),
                      {{0, kGreen}, {255, kBlue}});
    gradient.Style(-1, 1, -1).Rectangle(0, 0, Tw(40), Tw(30));
    m.DefineShape(2, 3, {0, Tw(40), 0, Tw(30)}, gradient);

    ShapeBuilder disc(3);
    // For a radial gradient the last stop lies at radius 16384, so dividing by that number, not
    // 32768, makes it land on the disc's 15 px edge.
    disc.Gradient(0x12, ScaleTranslate(Tw(15) / 16384.0, Tw(15) / 16384.0, Tw(15), Tw(15)),
                  {{0, kYellow}, {255, SwfRgba{255, 0, 255, 255}}});
    disc.Style(-1, 1, -1);
    Disc(disc, Tw(15), Tw(15), Tw(15));
    m.DefineShape(3, 3, {0, Tw(30), 0, Tw(30)}, disc);

    ShapeBuilder line(4);
    line.Line2(Tw(4), kBlack, 1, 2).Style(-1, -1, 1).MoveTo(0, 0).LineTo(Tw(50), 0);
    // The line runs along y = 0, so the bounds reach half its 4 px width above and below.
    m.DefineShape(4, 4, {0, Tw(50), -Tw(2), Tw(2)}, line);

    ShapeBuilder groups(2);
    groups.Solid(SwfRgba{0, 255, 255, 255}).Style(-1, 1, -1).Rectangle(0, 0, Tw(20), Tw(20));
    // New style lists restart the numbering: fill 1 is cyan for the first square and orange for
    // the second, within one shape.
    groups.NewStyles().Solid(SwfRgba{255, 128, 0, 255});
    groups.Style(0, 1, -1).Rectangle(Tw(20), 0, Tw(40), Tw(20));
    m.DefineShape(5, 2, {0, Tw(40), 0, Tw(20)}, groups);

    ShapeBuilder ring(1);
    ring.Solid(SwfRgba{128, 0, 128, 255}).Style(-1, 1, -1).Rectangle(0, 0, Tw(30), Tw(30));
    // The hole runs the other way round, keeping the fill on its right.
    ring.MoveTo(Tw(10), Tw(10))
        .LineTo(Tw(10), Tw(20))
        .LineTo(Tw(20), Tw(20))
        .LineTo(Tw(20), Tw(10))
        .LineTo(Tw(10), Tw(10));
    m.DefineShape(6, 1, {0, Tw(30), 0, Tw(30)}, ring);

    m.PlaceObject(At(1, 1, 10, 10));
    m.PlaceObject(At(2, 2, 60, 10));
    m.PlaceObject(At(3, 3, 110, 10));
    m.PlaceObject(At(4, 4, 10, 60));
    m.PlaceObject(At(5, 5, 80, 60));
    m.PlaceObject(At(6, 6, 125, 60));
    m.ShowFrame();
    return m.Build(compression);
}

Bytes BitmapsMovie() {
    SwfTestMovie m(160, 120, 12);
    m.Background(SwfRgba{128, 128, 128, 255});
    m.DefineLossless(10, 8, 8, Quadrants(8), false);
    m.DefineShape(11, 3, {0, Tw(32), 0, Tw(32)}, BitmapRect(10, 32, 32, 4, false));

    std::vector<std::uint32_t> half(64);
    // The left half has alpha 0 but red colour bits, so a decoder that ignores alpha shows red
    // where the grey stage belongs.
    for (int i = 0; i < 64; ++i) half[i] = (i % 8) < 4 ? 0x00FF0000u : 0xFFFFFFFFu;
    m.DefineLossless(12, 8, 8, half, true);
    m.DefineShape(13, 3, {0, Tw(32), 0, Tw(32)}, BitmapRect(12, 32, 32, 4, false));

    std::vector<std::uint8_t> stripes(16);
    // With four pixels to a row, the first eight indices are the top two rows (red) and the rest
    // the bottom two (blue).
    for (int i = 0; i < 16; ++i) stripes[i] = i < 8 ? 0 : 1;
    m.DefineLosslessPalette(14, 4, 4, {kRed, kBlue}, stripes, false);
    m.DefineShape(15, 3, {0, Tw(32), 0, Tw(32)}, BitmapRect(14, 32, 32, 8, false));

    std::vector<std::uint32_t> leftRight(256), topBottom(256), red(256, 0xFF0000u);
    std::vector<std::uint8_t> alpha(256);
    for (int i = 0; i < 256; ++i) {
        // The colours change at pixel 8 of 16, which is the edge of an 8x8 JPEG block, so no block
        // has to code the jump between them.
        leftRight[i] = (i % 16) < 8 ? 0xFF8000u : 0x000080u;
        topBottom[i] = i < 128 ? 0x00C000u : 0xFF00FFu;
        alpha[i] = (i % 16) < 8 ? 0 : 255;
    }
    m.DefineJpeg(16, 16, 16, leftRight);
    m.DefineShape(17, 3, {0, Tw(32), 0, Tw(32)}, BitmapRect(16, 32, 32, 2, false));
    m.DefineJpegWithTables(18, 16, 16, topBottom);
    m.DefineShape(19, 3, {0, Tw(32), 0, Tw(32)}, BitmapRect(18, 32, 32, 2, false));
    // The colour data is red throughout; the halves differ only through the separate alpha values,
    // 0 on the left and 255 on the right.
    m.DefineJpeg(20, 16, 16, red, alpha);
    m.DefineShape(21, 3, {0, Tw(32), 0, Tw(32)}, BitmapRect(20, 32, 32, 2, false));
    // At scale 2 the 8 px bitmap makes a 16 px tile, so the 64x16 rectangle shows it four times in
    // a row.
    m.DefineShape(22, 3, {0, Tw(64), 0, Tw(16)}, BitmapRect(10, 64, 16, 2, true));

    m.PlaceObject(At(1, 11, 4, 4));
    m.PlaceObject(At(2, 13, 40, 4));
    m.PlaceObject(At(3, 15, 76, 4));
    m.PlaceObject(At(4, 17, 112, 4));
    m.PlaceObject(At(5, 19, 4, 44));
    m.PlaceObject(At(6, 21, 40, 44));
    m.PlaceObject(At(7, 22, 76, 44));
    m.ShowFrame();
    return m.Build();
}

Bytes MaskMovie(bool withMask) {
    SwfTestMovie m(160, 120, 12);
    m.Background(kWhite);
    ShapeBuilder mask(1);
    mask.Solid(kBlack).Style(-1, 1, -1).Rectangle(Tw(40), Tw(20), Tw(80), Tw(60));
    m.DefineShape(30, 1, {Tw(40), Tw(80), Tw(20), Tw(60)}, mask);
    ShapeBuilder blue(1);
    blue.Solid(kBlue).Style(-1, 1, -1).Rectangle(0, 0, Tw(160), Tw(120));
    m.DefineShape(31, 1, {0, Tw(160), 0, Tw(120)}, blue);
    ShapeBuilder red(1);
    red.Solid(kRed).Style(-1, 1, -1).Rectangle(Tw(100), Tw(80), Tw(140), Tw(110));
    m.DefineShape(32, 1, {Tw(100), Tw(140), Tw(80), Tw(110)}, red);
    if (withMask) {
        SwfTestMovie::Place clip = At(1, 30, 0, 0);
        // Depth 1 clips the depths above it up to and including 2. The blue sheet then shows only
        // in 40..80 x 20..60, while the red rectangle at depth 3 stays visible although it lies
        // outside the mask. Without the clip the blue covers the stage.
        clip.clipDepth = 2;
        m.PlaceObject(clip);
    }
    m.PlaceObject(At(2, 31, 0, 0));
    m.PlaceObject(At(3, 32, 0, 0));
    m.ShowFrame();
    return m.Build();
}

namespace {

// White stage with clip 41 at depth 1: a green square that moves 20 px right on each of the clip's
// three frames.
void AddMovingSquareClip(SwfTestMovie& m) {
    m.Background(kWhite);
    ShapeBuilder square(1);
    square.Solid(kGreen).Style(-1, 1, -1).Rectangle(0, 0, Tw(20), Tw(20));
    m.DefineShape(40, 1, {0, Tw(20), 0, Tw(20)}, square);
    SwfTestMovie::Place move;
    move.depth = 1;
    // A move keeps the character already at this depth and replaces its matrix. The offsets
    // therefore count from the clip's origin and not from the previous frame: 20, then 40.
    move.move = true;
    move.hasMatrix = true;
    move.matrix = Translate(Tw(20), 0);
    Bytes frame1 = SwfTestMovie::PlaceObject2Tag(move);
    move.matrix = Translate(Tw(40), 0);
    Bytes frame2 = SwfTestMovie::PlaceObject2Tag(move);
    // Depth 1 inside the clip is separate from depth 1 on the main timeline, where the clip itself
    // is placed below.
    m.DefineSprite(41, {SwfTestMovie::PlaceObject2Tag(At(1, 40, 0, 0)), frame1, frame2});
    m.PlaceObject(At(1, 41, 20, 50));
}

}  // namespace

Bytes SpriteMovie() {
    SwfTestMovie m(160, 120, 12);
    AddMovingSquareClip(m);
    m.ShowFrame();
    // The second instance arrives one frame later and runs its own timeline. On main frame 3 the
    // first square is at x = 60 and this one at 40; on frame 4 the first has looped back to 20.
    SwfTestMovie::Place blue = At(2, 41, 20, 80);
    blue.hasColor = true;
    // Zeroing the colour factors and adding 255 to blue turns the green square (0, 255, 0) into
    // (0, 0, 255); the alpha factor is left alone.
    blue.color.mult[0] = blue.color.mult[1] = blue.color.mult[2] = 0;
    blue.color.add[2] = 255;
    m.PlaceObject(blue);
    m.ShowFrame().ShowFrame().ShowFrame();
    return m.Build();
}

Bytes OneFrameClipMovie() {
    SwfTestMovie m(160, 120, 12);
    // The main timeline has a single frame, so any movement has to come from the clip's own three
    // frames.
    AddMovingSquareClip(m);
    m.ShowFrame();
    return m.Build();
}

Bytes ButtonStartsClipMovie() {
    SwfTestMovie m(160, 120, 12);
    m.Background(SwfRgba{64, 64, 64, 255});
    ShapeBuilder up(1), down(1), square(1);
    up.Solid(kRed).Style(-1, 1, -1).Rectangle(0, 0, Tw(40), Tw(40));
    down.Solid(SwfRgba{128, 0, 0, 255}).Style(-1, 1, -1).Rectangle(0, 0, Tw(40), Tw(40));
    square.Solid(kBlue).Style(-1, 1, -1).Rectangle(0, 0, Tw(20), Tw(20));
    m.DefineShape(60, 1, {0, Tw(40), 0, Tw(40)}, up);
    m.DefineShape(61, 1, {0, Tw(40), 0, Tw(40)}, down);
    m.DefineShape(62, 1, {0, Tw(20), 0, Tw(20)}, square);

    // Frames 1..3 of the clip: 110, 130, then back to frame 1 (the script runs before that frame
    // is shown, so the square alternates between 110 and 130).
    SwfTestMovie::Place move;
    move.depth = 1;
    move.move = true;
    move.hasMatrix = true;
    move.matrix = Translate(Tw(20), 0);
    Bytes second = SwfTestMovie::PlaceObject2Tag(move);
    move.matrix = Translate(Tw(40), 0);
    Bytes third = SwfTestMovie::PlaceObject2Tag(move);
    Bytes first = SwfTestMovie::PlaceObject2Tag(At(1, 62, 0, 0));
    const Bytes stop = SwfTestMovie::DoActionTag(ActionWriter().Op(0x07).Take());
    // The stop belongs to the clip's first frame, so the clip rests at x = 90 until the button
    // plays it.
    first.insert(first.end(), stop.begin(), stop.end());
    // Frame numbers in this action count from 0, so 1 is the second frame, past the one with the
    // stop. The jump itself halts the clip, hence the play action (0x06) after it.
    const Bytes loop = SwfTestMovie::DoActionTag(ActionWriter().GotoFrame(1).Op(0x06).Take());
    m.DefineSprite(63, {first, second, third, loop});

    constexpr std::uint16_t kRelease = 0x8;       // over-down to over-up
    constexpr std::uint16_t kEnterKey = 13 << 9;  // a key condition names its key here
    // The first SetTarget directs the play action at the clip instead of the button's timeline,
    // and the empty one restores the target. The name must match the instance name given below.
    const Bytes playSpin = ActionWriter().SetTarget("spin").Op(0x06).SetTarget("").Take();
    // State bits are 1 up, 2 over, 4 down and 8 hit area. Shape 60 also carries the hit bit, which
    // is what lets the pointer find the button; shape 61 replaces it while pressed.
    m.DefineButton2(64, {{0x1 | 0x2 | 0x8, 60, 1, SwfMatrix{}}, {0x4, 61, 1, SwfMatrix{}}},
                    {{kRelease, playSpin}, {kEnterKey, playSpin}});
    m.PlaceObject(At(1, 64, 20, 40));
    SwfTestMovie::Place spin = At(2, 63, 90, 50);
    spin.name = "spin";
    m.PlaceObject(spin);
    m.ShowFrame();
    return m.Build();
}

Bytes PreloaderScenesMovie() {
    SwfTestMovie m(160, 120, 10);
    m.Background(SwfRgba{64, 64, 64, 255});
    ShapeBuilder bar(1), square(1);
    bar.Solid(kYellow).Style(-1, 1, -1).Rectangle(0, 0, Tw(120), Tw(10));
    square.Solid(kRed).Style(-1, 1, -1).Rectangle(0, 0, Tw(20), Tw(20));
    m.DefineShape(70, 1, {0, Tw(120), 0, Tw(10)}, bar);
    m.DefineShape(71, 1, {0, Tw(20), 0, Tw(20)}, square);
    BitWriter scenes;  // every count and frame here fits one byte of the encoded numbers
    scenes.U8(2);
    scenes.U8(0);
    scenes.String("Preloader");
    // Scene offsets count frames from 0, so Main begins at the third frame. This has to agree with
    // the two Preloader frames written below.
    scenes.U8(2);
    scenes.String("Main");
    scenes.U8(0);  // no frame labels
    m.Tag(86, scenes.Take());

    // Preloader frame 1: ifFrameLoaded(5) { loaded = true; }
    m.PlaceObject(At(1, 70, 20, 20));
    ActionWriter waitFor;
    // The record holds frame 4 (the fifth, counted from 0) as two bytes, low byte first, then how
    // many actions to skip while that frame is not loaded. The 3 covers the two pushes and the
    // assignment, so it must change along with them.
    waitFor.Record(0x8A, {4, 0, 3}).Push("loaded").PushBool(true).Op(0x1D);
    m.Raw(SwfTestMovie::DoActionTag(waitFor.Take())).ShowFrame();
    // Preloader frame 2: if (loaded && _framesloaded >= _totalframes) gotoAndPlay("Main", 1);
    // else gotoAndPlay(1);
    ActionWriter check;
    check.Get("loaded").Op(0x12).If("wait");
    // Properties 12 and 5 are _framesloaded and _totalframes. The test is the inverse of the one
    // in the comment: it branches to "wait" when loaded < total.
    check.Push("").PushInt(12).Op(0x22).Push("").PushInt(5).Op(0x22).Op(0x48).If("wait");
    // Arguments are pushed last to first, then their count, the object and the method name. The
    // call leaves a result on the stack, which 0x17 drops.
    check.PushInt(1).Push("Main").PushInt(2).Push("_root").Op(0x1C).Push("gotoAndPlay");
    check.Op(0x52).Op(0x17).Jump("end");
    check.Label("wait").GotoFrame(0).Op(0x06).Label("end");
    m.Raw(SwfTestMovie::DoActionTag(check.Take())).ShowFrame();

    // Main, labelled "spin": the square at 20, 60 and 100; the frame after jumps back.
    m.Label("spin").Raw(SwfTestMovie::RemoveObject2Tag(1)).PlaceObject(At(2, 71, 20, 60));
    m.ShowFrame();
    for (double x : {60.0, 100.0}) {
        SwfTestMovie::Place move = At(2, -1, x, 60);
        // Character -1 with the move flag shifts the square already at depth 2 instead of placing
        // a new one.
        move.move = true;
        m.PlaceObject(move).ShowFrame();
    }
    ActionWriter back;  // gotoAndPlay("spin") by a label the script computes
    // The flag byte 1 means play on after the jump; with 0 the movie would stop at the label.
    back.Push("spin").Record(0x9F, {1});
    m.Raw(SwfTestMovie::DoActionTag(back.Take())).ShowFrame();
    return m.Build();
}

Bytes MorphMovie() {
    SwfTestMovie m(160, 120, 12);
    m.Background(kWhite);
    ShapeBuilder start(1), end(1);
    start.Style(-1, 1, -1).Rectangle(0, 0, Tw(20), Tw(20));
    // Morph edges pair up in order, so the end outline has to keep as many edges as the start
    // square. It has no style of its own, since the colours of both ends are passed to
    // DefineMorphShape.
    end.MoveTo(0, 0).LineTo(Tw(60), 0).LineTo(Tw(60), Tw(60)).LineTo(0, Tw(60)).LineTo(0, 0);
    m.DefineMorphShape(50, {0, Tw(60), 0, Tw(60)}, kRed, kBlue, start, end);
    SwfTestMovie::Place p = At(1, 50, 20, 20);
    p.ratio = 0;
    m.PlaceObject(p).ShowFrame();
    SwfTestMovie::Place r;
    r.depth = 1;
    r.move = true;
    // Ratios run from 0 to 65535, so this is the midpoint: a square of about 40 px in an even mix
    // of red and blue. No matrix is set, so the object keeps its place at (20, 20).
    r.ratio = 32768;
    m.PlaceObject(r).ShowFrame();
    r.ratio = 65535;
    m.PlaceObject(r).ShowFrame();
    return m.Build();
}

Bytes GlyphTextMovie() {
    SwfTestMovie m(160, 120, 12);
    m.Background(kWhite);
    for (int font3 = 0; font3 < 2; ++font3) {
        int em = font3 ? 20 : 1;  // DefineFont3 glyphs are in 1/20 units
        ShapeBuilder square(1), triangle(1);
        // Glyphs stand on a baseline at y = 0 with y growing downwards, hence the negative top. At
        // 20 px text size, 700 of 1024 units come to about 13.7 px, and multiplying all by 20 for
        // the second font leaves that unchanged.
        square.Style(-1, 1, -1).Rectangle(0, -700 * em, 700 * em, 0);
        triangle.Style(-1, 1, -1)
            .MoveTo(0, 0)
            .LineTo(350 * em, -700 * em)
            .LineTo(700 * em, 0)
            .LineTo(0, 0);
        std::uint16_t font = static_cast<std::uint16_t>(60 + font3);
        m.DefineFont(font, "Fixture", {square, triangle}, {'A', 'B'},
                     {static_cast<std::int16_t>(1024 * em), static_cast<std::int16_t>(1024 * em)},
                     font3 != 0);
        std::uint16_t text = static_cast<std::uint16_t>(62 + font3);
        // The pairs are glyph index and advance: square, triangle, square, 20 px apart, which
        // fills the 60 px bounds. The indices refer to the font's glyph list, not to character
        // codes.
        m.DefineText(text, {0, Tw(60), 0, Tw(20)}, font, Tw(20), font3 ? kBlue : kRed, 0, Tw(20),
                     {{0, Tw(20)}, {1, Tw(20)}, {0, Tw(20)}});
        m.PlaceObject(At(static_cast<std::uint16_t>(1 + font3), text, 10, font3 ? 50 : 10));
    }
    m.ShowFrame();
    return m.Build();
}

Bytes EditTextMovie() {
    SwfTestMovie m(160, 120, 12);
    m.Background(kWhite);
    // The movie defines no font, so it offers no embedded glyphs for this text.
    m.DefineEditText(70, {0, Tw(100), 0, Tw(30)}, 0, Tw(20), kBlack, "Hello");
    m.PlaceObject(At(1, 70, 10, 80));
    m.ShowFrame();
    return m.Build();
}

Bytes ManyShapesMovie(int count, int width, int height) {
    SwfTestMovie m(width, height, 30);
    m.Background(kWhite);
    std::vector<std::uint32_t> tile(64 * 64);
    // Dividing row and column by 8 and adding them gives a checkerboard of 8 px squares: pixel (8,
    // 0) is odd and blue, (8, 8) even and cream.
    for (int i = 0; i < 64 * 64; ++i)
        tile[i] = ((i / 64 / 8 + i % 64 / 8) % 2) ? 0xFF3060C0u : 0xFFF0E0A0u;
    m.DefineLossless(999, 64, 64, tile, false);
    for (int i = 0; i < count; ++i) {
        // Shape ids start at 1000, clear of bitmap 999, and have to fit 16 bits.
        std::uint16_t id = static_cast<std::uint16_t>(1000 + i);
        ShapeBuilder s(3);
        // The casts wrap at 256, spreading the colours: for i = 7, 7 * 37 = 259 becomes 3.
        SwfRgba a{static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 91), 200, 220};
        SwfRgba b{40, static_cast<std::uint8_t>(i * 13), static_cast<std::uint8_t>(i * 57), 255};
        if (i == 0)
            s.Bitmap(999, ScaleTranslate(20, 20, 0, 0), true, true);
        else if (i % 2)
            s.Gradient(0x10, ScaleTranslate(Tw(60) / 32768.0, Tw(60) / 32768.0, Tw(30), Tw(30)),
                       {{0, a}, {255, b}});
        else
            s.Gradient(0x12, ScaleTranslate(Tw(30) / 16384.0, Tw(30) / 16384.0, Tw(30), Tw(30)),
                       {{0, a}, {128, b}, {255, a}});
        s.Line(Tw(1), SwfRgba{0, 0, 0, 255});
        s.Style(-1, 1, 1);
        Disc(s, Tw(30), Tw(30), Tw(30));
        m.DefineShape(id, 3, {0, Tw(60), 0, Tw(60)}, s);
        // The remainder keeps each 60 px disc's origin within the stage less one disc, so width
        // and height must exceed 60. At width 640, i = 11 gives 583 % 580 = 3.
        m.PlaceObject(At(static_cast<std::uint16_t>(i + 1), id, (i * 53) % (width - 60),
                         (i * 97) % (height - 60)));
    }
    m.ShowFrame();
    return m.Build();
}

Bytes ScriptedClipsMovie(int count, int width, int height) {
    SwfTestMovie m(width, height, 30);
    m.Background(kWhite);
    ShapeBuilder square(1);
    square.Solid(kGreen).Style(-1, 1, -1).Rectangle(0, 0, Tw(8), Tw(8));
    m.DefineShape(1, 1, {0, Tw(8), 0, Tw(8)}, square);
    SwfTestMovie::Place move = At(1, 1, 0, 0);
    move.character = -1;
    move.move = true;
    move.matrix = Translate(Tw(2), 0);
    // The third frame is empty, so the square stays 2 px to the right there until the loop sets it
    // back.
    m.DefineSprite(
        2,
        {SwfTestMovie::PlaceObject2Tag(At(1, 1, 0, 0)), SwfTestMovie::PlaceObject2Tag(move), {}});
    // onClipEvent(enterFrame) { _x = _x + 1; if (_x > width - 40) _x = 0; _rotation += 3; }
    ActionWriter tick;
    // The target and property number pushed first wait beneath the computed value, because the set
    // action (0x23) pops value, property and target in that order. Property 0 is _x.
    tick.Push("").PushInt(0).Push("").PushInt(0).Op(0x22).Push(1.0).Op(0x47).Op(0x23);
    // The comparison is negated so that the branch skips the reset while _x is still within the
    // limit.
    tick.Push("").PushInt(0).Op(0x22).Push(width - 40.0).Op(0x67).Op(0x12).If("inside");
    tick.Push("").PushInt(0).Push(0.0).Op(0x23).Label("inside");
    tick.Push("").PushInt(10).Push("").PushInt(10).Op(0x22).Push(3.0).Op(0x47).Op(0x23);
    for (int i = 0; i < count; ++i) {
        SwfTestMovie::Place p = At(static_cast<std::uint16_t>(i + 1), 2, (i * 37) % (width - 40),
                                   (i * 53) % (height - 40));
        // Event flag 0x2 is enterFrame, so every clip runs the script on its own _x and _rotation.
        p.clipActions.push_back({0x2, tick.Take()});
        m.PlaceObject(p);
    }
    ActionWriter frame;
    ActionWriter body;
    body.Get("a").Get("b").Op(0x47).Op(0x3E);
    frame.DefineFunction("sum", {"a", "b"}, body);
    // The array action takes its count and then the elements from the top of the stack, so pushing
    // 3, 2, 1 gives [1, 2, 3]. The swap (0x4D) then puts the name beneath the array, as the
    // assignment expects.
    frame.Push(3.0).Push(2.0).Push(1.0).PushInt(3).Op(0x42).Push("list").Op(0x4D).Op(0x1D);
    m.Raw(SwfTestMovie::DoActionTag(frame.Take())).ShowFrame();
    return m.Build();
}

Bytes LongScriptedMovie(int frames) {
    SwfTestMovie m(640, 480, 30);
    m.Background(kWhite);
    ShapeBuilder square(1);
    square.Solid(kBlue).Style(-1, 1, -1).Rectangle(0, 0, Tw(20), Tw(20));
    m.DefineShape(1, 1, {0, Tw(20), 0, Tw(20)}, square);
    SwfTestMovie::Place move = At(1, 1, 0, 0);
    move.character = -1;
    move.move = true;
    std::vector<Bytes> spriteFrames;
    for (int f = 0; f < 12; ++f) {
        move.matrix = Translate(Tw(f * 3), 0);
        // The first frame places the square and the others move it by 3 px steps, up to 33 px,
        // before the clip loops.
        spriteFrames.push_back(f == 0 ? SwfTestMovie::PlaceObject2Tag(At(1, 1, 0, 0))
                                      : SwfTestMovie::PlaceObject2Tag(move));
    }
    m.DefineSprite(2, spriteFrames);
    m.PlaceObject(At(2, 2, 300, 200));
    for (int f = 0; f < frames; ++f) {
        // The walker advances 1 px a frame and starts again at 0 after 599, so its 20 px square
        // stays inside the 640 px stage.
        SwfTestMovie::Place walker = At(1, 1, f % 600, 100);
        if (f > 0) {
            walker.character = -1;
            walker.move = true;
        }
        m.PlaceObject(walker);
        // Frame 0 counts too, so even a movie of 24 frames gets one script, which adds 1 to `n`.
        if (f % 100 == 0) {
            ActionWriter count;
            count.Push("n").Get("n").Op(0x50).Op(0x1D);
            m.Raw(SwfTestMovie::DoActionTag(count.Take()));
        }
        m.ShowFrame();
    }
    return m.Build();
}

std::vector<std::pair<std::string, Bytes>> AllFixtures() {
    std::vector<std::pair<std::string, Bytes>> all = {
        {"shapes", ShapesMovie()},
        {"bitmaps", BitmapsMovie()},
        {"mask", MaskMovie()},
        {"sprite", SpriteMovie()},
        {"one-frame-clip", OneFrameClipMovie()},
        {"button-starts-clip", ButtonStartsClipMovie()},
        {"preloader-scenes", PreloaderScenesMovie()},
        {"scripted-clips", ScriptedClipsMovie(3)},
        {"long-scripted", LongScriptedMovie(24)},
        {"morph", MorphMovie()},
        {"glyph-text", GlyphTextMovie()},
        {"edit-text", EditTextMovie()},
        {"shapes-cws", ShapesMovie(Compression::Zlib)},
        {"shapes-zws", ShapesMovie(Compression::Lzma)}};
    // The drawing fixtures come after the ones above; their bytes are moved out of the temporary
    // list, not copied.
    for (auto& fixture : DrawingFixtures()) all.push_back(std::move(fixture));
    return all;
}
