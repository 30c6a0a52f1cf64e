#pragma once
// What a person would see of a window: its pixels as the X server shows them now.

#include <wx/image.h>
#include <wx/window.h>

#include <cairo.h>

// Brings pending drawing to the screen, then reads the window's screen rectangle back from the
// X server (the root window, as a screenshot would). An invalid image when it cannot be read.
wxImage GrabWindow(wxWindow* window);

// Repaints window now: invalidates it without erasing and runs its paint handler before
// returning, then waits until the X server has drawn the result.
void PaintNow(wxWindow* window);

// Share of pixels in rect (of image) whose channels all lie within tolerance of colour.
double ShareOfColour(const wxImage& image, const wxRect& rect, const wxColour& colour,
                     int tolerance = 8);

// Number of distinct colours in rect (capped at 10000); a video picture has many, a fill one.
int DistinctColours(const wxImage& image, const wxRect& rect);

// Mean absolute difference (0..255) between the top-left of a screenshot and an RGB24 picture
// of the same or smaller size; 255 when the screenshot is too small.
double MeanDifference(const wxImage& shot, cairo_surface_t* picture);
