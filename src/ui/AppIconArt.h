#pragma once
// telvo's own icon, drawn with Cairo: a dark screen with a play mark and comments streaming
// across it. Shared by the main window and the skin-art tool.

#include <cairo.h>

// Fills a size x size ARGB32 picture of the icon; the caller owns the surface.
cairo_surface_t* RenderAppIcon(int size);

// The icon sizes the window offers to the desktop.
constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
