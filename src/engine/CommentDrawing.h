#pragma once
// How one comment's text looks when drawn: the glyphs the measurer measured, laid out by Pango
// at 96 dpi, with the text's top-left corner at a point, no background box. Both the sprites
// and the direct text pass draw through this, so they cannot differ. GUI thread only.

#include <cairo.h>
#include <pango/pango.h>

#include "comments/Comment.h"
#include "comments/CommentColour.h"

// How opaque a comment's text and its shadow are drawn, each 0 (not at all) to 1 (the original
// look).
struct CommentOpacity {
    double text = 1.0;
    double shadow = 1.0;
    bool operator==(const CommentOpacity& other) const {
        return text == other.text && shadow == other.shadow;
    }
};

// Draws comment's text on cr with its top-left corner at (x, y) in comment's colour (white
// when it has none), after a copy in shadowColour one pixel right and down when shadow is on,
// each at its opacity. layout comes from CreateCommentLayout(); its font and text are replaced.
// Does nothing for a comment without a font.
void DrawCommentText(cairo_t* cr, PangoLayout* layout, const Comment& comment, double x, double y,
                     bool shadow, const CommentColour& shadowColour,
                     const CommentOpacity& opacity = CommentOpacity{});

// The colour a comment is drawn in.
const CommentColour& CommentTextColour(const Comment& comment);
