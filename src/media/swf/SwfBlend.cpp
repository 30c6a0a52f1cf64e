/*
 * Draws a finished layer onto the target with a given blend mode. Most modes map to one Cairo
 * operator and share the final paint; subtract, invert, alpha and erase do their own drawing and
 * return early. Each way out restores the Cairo state, so operator and source do not leak into
 * later drawing.
 */
#include "media/swf/SwfBlend.h"

namespace {

// Inverts the target where the layer has ink (by its alpha).
void InvertUnder(cairo_t* cr, cairo_pattern_t* layer) {
    // Difference with white gives 1 - backdrop, so 0.3 becomes 0.7; the mask limits this to the
    // layer's alpha.
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_mask(cr, layer);
}

}  // namespace

bool SwfBlendNeedsGroup(std::uint8_t mode) {
    return mode >= kSwfBlendLayer && mode <= kSwfBlendHardlight;
}

void CompositeBlended(cairo_t* cr, cairo_pattern_t* layer, std::uint8_t mode, bool insideLayer) {
    cairo_save(cr);
    switch (mode) {
        case kSwfBlendMultiply:
            cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
            break;
        case kSwfBlendScreen:
            cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN);
            break;
        case kSwfBlendLighten:
            cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN);
            break;
        case kSwfBlendDarken:
            cairo_set_operator(cr, CAIRO_OPERATOR_DARKEN);
            break;
        case kSwfBlendDifference:
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            break;
        case kSwfBlendAdd:
            cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
            break;
        case kSwfBlendOverlay:
            cairo_set_operator(cr, CAIRO_OPERATOR_OVERLAY);
            break;
        case kSwfBlendHardlight:
            cairo_set_operator(cr, CAIRO_OPERATOR_HARD_LIGHT);
            break;
        case kSwfBlendSubtract:
            // backdrop - object = invert(invert(backdrop) + object); the saturating add clamps
            // at black.
            InvertUnder(cr, layer);
            // For an opaque object, 0.8 - 0.3 runs 0.2, 0.5, 0.5, while 0.5 - 0.7 runs 0.5, 1
            // (clamped), 0.
            cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
            cairo_set_source(cr, layer);
            cairo_paint(cr);
            InvertUnder(cr, layer);
            cairo_restore(cr);
            return;
        case kSwfBlendInvert:
            InvertUnder(cr, layer);
            cairo_restore(cr);
            return;
        case kSwfBlendAlpha:
        case kSwfBlendErase:
            // These modes only scale what the enclosing layer already holds: object alpha 0.25
            // keeps a quarter of it for alpha and three quarters for erase. Outside a layer
            // nothing is drawn.
            if (insideLayer) {
                cairo_set_operator(
                    cr, mode == kSwfBlendAlpha ? CAIRO_OPERATOR_DEST_IN : CAIRO_OPERATOR_DEST_OUT);
                cairo_set_source(cr, layer);
                cairo_paint(cr);
            }
            cairo_restore(cr);
            return;
        default:
            break;  // normal and layer
    }
    cairo_set_source(cr, layer);
    cairo_paint(cr);
    cairo_restore(cr);
}
