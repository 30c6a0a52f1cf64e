#pragma once
// Fixture movies for drawing faults seen in movies from other authoring tools: gradient forms
// and spread modes, bitmap fills in animated clips, stage colour, line style flags, quality.
// Positions are stage pixels.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SwfTestWriter.h"

// One gradient-filled 40x40 px rectangle with its top-left corner at (x, y); shape twips are
// stage twips. Stops: red at 0, blue at 255.
struct GradientFixtureCase {
    const char* what;
    std::uint8_t type;  // 0x10 linear, 0x12 radial, 0x13 focal
    SwfMatrix matrix;   // gradient square -> stage twips
    double focal;
    int spread;  // 0 pad, 1 reflect, 2 repeat
    int x, y;
};
const std::vector<GradientFixtureCase>& GradientCases();

// 250x110, white. Two DefineShape4 shapes of five gradient fills each, laid out by
// GradientCases(): the first row radial forms (even, uneven, rotated, skewed, focal 0.996), all
// padding out to the rectangle's corners; the second row reflect and repeat spreads.
Bytes GradientsMovie();

// 40x30, two frames, nothing placed. A SetBackgroundColor with a cut-off body, then green, a
// sprite that sets red, and red again on frame 1: the stage stays green.
Bytes BackgroundColorsMovie();

// 100x100, grey (128). A sprite holds a 32x32 px rectangle centred on its origin, filled
// (clipped, smoothed) with an 8x8 DefineBitsLossless2: left half opaque red, right half green at
// alpha 128. The sprite sits at (50, 50); on each frame its matrix is AnimatedClipMatrices()[f].
const std::vector<SwfMatrix>& AnimatedClipMatrices();
Bytes BitmapInAnimatedClipMovie();

// A black DefineShape4 line style on a horizontal and a vertical segment, each 20 px long once
// placed, the object scaled by (sx, sy): the horizontal one centred on (x, y), the vertical one
// on (x + 30, y).
struct LineFixtureCase {
    const char* what;
    double widthPx;  // the style's width, before any scaling
    unsigned flags;  // ShapeBuilder::kNoHScale, kNoVScale, kPixelHinting
    double sx, sy;
    double x, y;
    double expectPx;  // the thickness both segments should show
};
const std::vector<LineFixtureCase>& LineCases();
// 400x200, white: every case of LineCases().
Bytes LineStylesMovie();

// 200x100, white. Two black polylines 10 px wide (40 degree corner at their vertex, miter
// limit 3) with square caps, scaled by 0.5 and by 3, and the same with bevel joins and no caps:
// see JoinCases().
struct JoinFixtureCase {
    const char* what;
    double scale;
    bool miterAndSquare;  // else bevel joins and no caps
    double x, y;          // where the vertex is placed
};
const std::vector<JoinFixtureCase>& JoinCases();
constexpr double kJoinAngleDegrees = 40;
constexpr double kJoinWidthPx = 10;
constexpr double kJoinArmPx = 12;  // each arm's length before scaling
Bytes JoinsMovie();

// 100x50, white. Left half: a black square turned by 30 degrees around (25, 25). Right half:
// 50..90 x 5..45 filled with a smoothed 2x2 bitmap (black, white / white, black) at 20 px a
// pixel. `scriptQuality`, when given, is what a frame script sets _quality to.
Bytes QualityMovie(const std::string& scriptQuality = "");

// 150x40, white. Backdrop rect (200, 100, 50) over 0..150 x 0..20; for blend mode m (1..14)
// a 10 px square (100, 150, 250) at x = 10 * (m - 1), y 5..15 placed with that mode, and in
// the lower half (y 25..35) the same square inside a clip drawn as a layer over a backdrop
// square of its own. Modes 11 (alpha) and 12 (erase) act on that layer.
constexpr SwfRgba kBlendBackdrop{200, 100, 50, 255};
constexpr SwfRgba kBlendSource{100, 150, 250, 255};
Bytes BlendModesMovie();

// 200x60, white. Three 20x20 px red squares with filters: a blur of 10 px, 1 pass at (10, 20);
// a black drop shadow (blur 2, 45 degrees, 10 px away) at (80, 20); a strength 1 green outer
// glow of 10 px at (150, 20).
Bytes FiltersMovie();

// 200x100, white. Black 10 px DefineShape4 lines whose start and end caps differ (cap numbers
// as ShapeBuilder::Line2 takes them): horizontal ones from x 40 to 140 at y 10, 30, 50, 70 with
// (start, end) caps (none, round), (round, none), (none, square), (square, round); a vertical
// one from (170, 80) up to (170, 20), start none, end square.
struct EndCapCase {
    double x0, y0, x1, y1;
    int startCap, endCap;
};
std::vector<EndCapCase> EndCapCases();
Bytes EndCapsMovie();

// 200x120, white. A clip of a blue 40x40 px square with a red 10x10 px square on its top-left
// corner, with a scaling grid 10..30 x 10..30, placed at (10, 10) scaled 3x across and 2x down
// (120x80 px); the same clip without a grid at (140, 10) scaled 2x down.
Bytes ScalingGridMovie();

// 320x60, white. Five 20x20 px red squares at y 20 with the other filters: a colour matrix that
// swaps red and blue at (10, 20); a 3x1 convolution [0 0 1] (each pixel takes its right
// neighbour's colour and alpha) at (70, 20); an inner bevel, black shadow, white highlight,
// blur 4, 45 degrees, 4 px, at (130, 20); an outer gradient glow (green, alpha 0 to 255) of
// 10 px at (190, 20); an inner gradient bevel (white, clear at 128, black) like the bevel at
// (250, 20).
Bytes MoreFiltersMovie();

// Every drawing fixture by a file-friendly name.
std::vector<std::pair<std::string, Bytes>> DrawingFixtures();
