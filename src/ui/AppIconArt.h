#pragma once
// telvo's own icon, drawn with Cairo: a dark screen with a play mark and comments streaming
// across it. Shared by the main window and the skin-art tool.

#include <cairo.h>

// Fills a size x size ARGB32 picture of the icon; the caller owns the surface.
cairo_surface_t* RenderAppIcon(int size);

// Writes the icon as a scalable SVG picture (the large icon's drawing) to path; false when the
// file cannot be written.
bool WriteAppIconSvg(const char* path);

// The icon sizes the window offers to the desktop.
constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The sizes installed into the desktop's icon theme beside the SVG.
constexpr int kInstalledIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
