#pragma once
// Fixture movies, one per tag family, with their layout documented where tests probe pixels.
// Stage 160x120 px unless said otherwise; positions below are stage pixels.

#include <string>
#include <utility>
#include <vector>

#include "SwfTestWriter.h"

// White background. Red rect 10..50 x 10..40 (DefineShape); green->blue linear gradient
// 60..100 x 10..40 (DefineShape3); radial yellow->magenta disc made of curves centred (125, 25)
// radius 15 (DefineShape3); black 4 px line 10..60 at y 60 (DefineShape4, line style 2, no caps);
// cyan 80..100 x 60..80 then orange 100..120 x 60..80 from a second style group (DefineShape2);
// purple ring 125..155 x 60..90 with a hole 135..145 x 70..80 (DefineShape).
Bytes ShapesMovie(Compression compression = Compression::None);

// Grey background. 8x8 lossless quadrants (red, green / blue, yellow) scaled to 4..36 x 4..36;
// lossless2 with a transparent left half over 40..72 x 4..36 (opaque white right half);
// palette stripes (red rows 0-1, blue rows 2-3) over 76..108 x 4..36; JPEG2 orange left /
// navy right over 112..144 x 4..36; JPEG with tables green top / magenta bottom over
// 4..36 x 44..76; JPEG3 red with alpha 0 left / 255 right over 40..72 x 44..76; the quadrant
// bitmap repeating with a 16 px tile over 76..140 x 44..60.
Bytes BitmapsMovie();

// White background. Clip layer (depth 1, clips to depth 2): rect 40..80 x 20..60. Blue rect over
// the whole stage at depth 2; red rect 100..140 x 80..110 at depth 3, not clipped.
// `withMask` false leaves the clip layer out (the blue rect then covers the stage).
Bytes MaskMovie(bool withMask = true);

// White background, 4 frames. A 3-frame sprite moves a green 20 px square by 20 px a frame;
// placed at (20, 50) on frame 0, and again at (20, 80) on frame 1 with a colour transform that
// makes it blue. On main frame f the first square's left edge is at 20 + 20 * (f % 3).
Bytes SpriteMovie();

// White background, one main frame. The 3-frame sprite of SpriteMovie at (20, 50): its square's
// left edge is at 20 + 20 * (tick % 3) while the main timeline rests on its only frame.
Bytes OneFrameClipMovie();

// Grey (64, 64, 64) background, one main frame: the movie waits for a click. A button over
// 20..60 x 40..80, red when up or under the mouse, dark red (128, 0, 0) while pressed; its
// release, or the Enter key, plays the clip "spin" at (90, 50). The clip rests (stop()) with a blue
// 20 px square at 90..110 x 50..70; once played the square goes to 110 and 130 in turn, never back
// to 90.
Bytes ButtonStartsClipMovie();

// Grey (64, 64, 64) background, 10 fps, two scenes as movies with a preloader have them.
// "Preloader" (frames 0-1): a yellow bar over 20..140 x 20..30; frame 0 sets `loaded` through
// ifFrameLoaded, frame 1 goes to frame 1 of scene "Main" once `loaded` is set and _framesloaded
// reaches _totalframes, else back to frame 0. "Main" (frames 2-5, frame 2 labelled "spin"): the bar
// goes and a red 20 px square stands at (20, 60), (60, 60), (100, 60) in turn; frame 5 goes back to
// "spin" before it shows. Playing, the main frame per tick is 0, 2, 3, 4, 2, 3, 4, ...
Bytes PreloaderScenesMovie();

// White background, 3 frames of one morph shape at (20, 20): ratio 0, 32768, 65535. The square
// grows from 20 px to 60 px and its colour goes from red to blue.
Bytes MorphMovie();

// White background. DefineText2 with a DefineFont2 font at (10, 10): glyphs square, triangle,
// square, 20 px high, red, advancing 20 px; the squares span x 0..13.7 and y 6.3..20 of the
// text. The same with DefineFont3 at (10, 50), blue.
Bytes GlyphTextMovie();

// White background. Edit text "Hello" in a device font, 20 px, black, in 10..110 x 80..110.
Bytes EditTextMovie();

// A stage of `width` x `height` px (640x480 unless given), 30 fps: `count` 60 px discs with curves
// and linear/radial gradients, one of them filled with a 64x64 bitmap, spread over the stage.
Bytes ManyShapesMovie(int count, int width = 640, int height = 480);

// A stage of `width` x `height` px (640x480 unless given), 30 fps, one main frame: `count`
// instances of a 3-frame clip, each moving itself 1 px a tick and turning 3 degrees with
// onClipEvent(enterFrame) and wrapping 40 px before the right edge, plus a frame script that
// defines a function and an array (a scripted load for benchmarks and the fuzz corpus).
Bytes ScriptedClipsMovie(int count, int width = 640, int height = 480);

// 640x480, 30 fps, `frames` main frames: a walker moved every frame, a looping clip, and a frame
// script every 100 frames.
Bytes LongScriptedMovie(int frames);

// Every fixture by a file-friendly name.
std::vector<std::pair<std::string, Bytes>> AllFixtures();
