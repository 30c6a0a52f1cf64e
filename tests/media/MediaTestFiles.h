#pragma once
// Helpers for tests that decode the demo media made by tools/make-demo.sh into
// $TELVO_BINARY_DIR/media, compare drawn frames with the generator's own pattern, and count the
// process's threads and open files.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TelvoPaths.h"

// Full path of a demo file; empty (with a test failure saying how to make it) when missing.
std::string DemoMedia(const std::string& name);

// A BGRx picture, rows of 4 * width bytes.
struct RawPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

// Frames first .. first + count - 1 of the demo's test pattern (the ffmpeg source the demo media
// were encoded from) at width x height, rendered by ffmpeg and, when scaledWidth is positive,
// scaled by it to scaledWidth x scaledHeight; empty when ffmpeg fails.
std::vector<RawPicture> PatternFrames(int first, int count, int width, int height,
                                      int scaledWidth = 0, int scaledHeight = 0);

// The top-left width x height pixels of an RGB24/ARGB32 surface as BGRx.
RawPicture SurfacePicture(cairo_surface_t* surface, int width, int height);

// Mean absolute difference of the colour bytes of two pictures of one size (0..255).
double MeanDifference(const RawPicture& a, const RawPicture& b);

// Copies for negative controls: upside down, and with red and blue swapped.
RawPicture Flipped(const RawPicture& p);
RawPicture RedBlueSwapped(const RawPicture& p);

// Entries of /proc/self/task and /proc/self/fd.
int ThreadCount();
int OpenFileCount();

// A fresh folder for files a test writes; removed by nobody (the system's temp cleaner).
std::string FreshTempFolder(const std::string& tag);

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
