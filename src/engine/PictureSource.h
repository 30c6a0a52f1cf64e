#pragma once
// What the frame composer paints under the comments: the newest picture of whatever plays, at
// the size it was last given. The media backends are the sources in the player; the composer
// knows nothing else of them. GUI thread only.

#include <cairo.h>

#include <cstdint>

class PictureSource {
  public:
    virtual ~PictureSource() = default;

    // Paints the newest frame at (0, 0) of cr, at the size last given to SetDrawSize. Returns 0
    // when there is nothing to paint yet (nothing decoded), something else when it painted.
    virtual int DrawFrame(cairo_t* cr) = 0;

    // Size in pixels at which DrawFrame paints from now on.
    virtual void SetDrawSize(int width, int height) = 0;

    // Takes in the newest frame, if any, and returns a number that changes whenever what
    // DrawFrame paints may have changed (a new frame, a new size); equal numbers promise the same
    // picture. 0: the source cannot tell, and its picture is painted every time.
    virtual std::uint64_t UpdatePicture() { return 0; }
};
