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

// Every drawing fixture by a file-friendly name.
std::vector<std::pair<std::string, Bytes>> DrawingFixtures();
