#pragma once
// telvo's default button pictures, drawn with Cairo from geometry so that every size comes out
// sharp. Each picture is drawn into the unit square; the caller scales to pixels.

#include <cairo.h>

#include <string>
#include <vector>

struct SkinPicture {
    std::string name;  // file name without ".png", as the player asks for it
    int size;          // pixels at scale 1 (square)
    void (*draw)(cairo_t* cr);
};

// Every picture of the default skin: play, pause, stop, comment, window, lock, shadow, each with
// its "_hover" partner.
const std::vector<SkinPicture>& DefaultSkinPictures();

// Draws picture at scale (1: normal, 2: for high-density screens) into a new ARGB32 surface.
cairo_surface_t* RenderSkinPicture(const SkinPicture& picture, int scale);
