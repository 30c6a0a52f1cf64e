#pragma once
// Blend modes of PlaceObject3 and button records, composited with Cairo operators: an object
// with a mode other than normal is drawn into a group of its own, then put onto what lies below
// it by CompositeBlended.

#include <cairo.h>

#include <cstdint>

enum SwfBlendMode : std::uint8_t {
    kSwfBlendNormal = 1,
    kSwfBlendLayer = 2,
    kSwfBlendMultiply = 3,
    kSwfBlendScreen = 4,
    kSwfBlendLighten = 5,
    kSwfBlendDarken = 6,
    kSwfBlendDifference = 7,
    kSwfBlendAdd = 8,
    kSwfBlendSubtract = 9,
    kSwfBlendInvert = 10,
    kSwfBlendAlpha = 11,
    kSwfBlendErase = 12,
    kSwfBlendOverlay = 13,
    kSwfBlendHardlight = 14,
};

// True for the modes that need the object drawn into a group first (not 0 or normal, nor an
// unknown value, which draws as normal).
bool SwfBlendNeedsGroup(std::uint8_t mode);

// Puts `layer` (the object's group, in device space like the context's target) onto the target
// in `mode`. Alpha and erase act on the layer the object belongs to, so they only take effect
// inside a clip drawn as a layer (`insideLayer`); elsewhere the object shows nothing. Subtract
// and invert assume an opaque backdrop, as the stage is.
void CompositeBlended(cairo_t* cr, cairo_pattern_t* layer, std::uint8_t mode, bool insideLayer);
