#include "SkinArt.h"

#include <cmath>

namespace {

constexpr int kTransportSize = 52;  // play, pause, stop: the tall buttons left of the status
constexpr int kToolSize = 24;       // the four small buttons beside the status line

struct Rgb {
    double r, g, b;
};

// Colours chosen to read on light and dark desktop themes alike: mid-dark fills with white
// glyphs, and a thin light rim so the shape stays visible on a dark background.
constexpr Rgb kAccentTop{0.30, 0.58, 0.86};
constexpr Rgb kAccentBottom{0.15, 0.40, 0.70};
constexpr Rgb kAccentHoverTop{0.45, 0.71, 0.95};
constexpr Rgb kAccentHoverBottom{0.24, 0.52, 0.82};
constexpr Rgb kSlateTop{0.38, 0.43, 0.50};
constexpr Rgb kSlateBottom{0.25, 0.29, 0.35};
constexpr Rgb kSlateHoverTop{0.50, 0.56, 0.64};
constexpr Rgb kSlateHoverBottom{0.35, 0.40, 0.47};

constexpr double kPi = 3.14159265358979323846;

struct Fill {
    Rgb top;
    Rgb bottom;
};

constexpr Fill kAccent{kAccentTop, kAccentBottom};
constexpr Fill kAccentHover{kAccentHoverTop, kAccentHoverBottom};
constexpr Fill kSlate{kSlateTop, kSlateBottom};
constexpr Fill kSlateHover{kSlateHoverTop, kSlateHoverBottom};

void SetGradient(cairo_t* cr, const Fill& fill, double top, double bottom) {
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(gradient, 0, fill.top.r, fill.top.g, fill.top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, fill.bottom.r, fill.bottom.g, fill.bottom.b);
    cairo_set_source(cr, gradient);
    cairo_pattern_destroy(gradient);
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// The shared body: a soft drop shadow, the gradient fill, a light rim and a dark outline.
void Body(cairo_t* cr, const Fill& fill, bool round) {
    auto path = [&](double inset, double dy) {
        if (round) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0.5, 0.5 + dy, 0.5 - inset, 0, 2 * kPi);
        } else {
            RoundedRectPath(cr, inset, inset + dy, 1 - 2 * inset, 1 - 2 * inset, 0.22 - inset);
        }
    };
    path(0.06, 0.025);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
    cairo_fill(cr);

    path(0.06, 0);
    SetGradient(cr, fill, 0.06, 0.94);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_set_line_width(cr, 0.025);
    cairo_stroke(cr);

    path(0.085, 0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_set_line_width(cr, 0.02);
    cairo_stroke(cr);
}

// The small tiles are only 24 pixels: their glyphs are drawn larger so they stay legible.
template <typename Draw>
void Enlarged(cairo_t* cr, Draw draw) {
    cairo_save(cr);
    cairo_translate(cr, 0.5, 0.5);
    cairo_scale(cr, 1.2, 1.2);
    cairo_translate(cr, -0.5, -0.5);
    draw();
    cairo_restore(cr);
}

void GlyphInk(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
}

// A faint dark copy under a glyph so white shapes keep their edge on the lighter hover fills.
template <typename Draw>
void WithGlyphShadow(cairo_t* cr, Draw draw) {
    cairo_save(cr);
    cairo_translate(cr, 0, 0.018);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.30);
    draw(false);
    cairo_restore(cr);
    GlyphInk(cr);
    draw(true);
}

void PlayGlyph(cairo_t* cr) {
    WithGlyphShadow(cr, [&](bool) {
        cairo_move_to(cr, 0.41, 0.31);
        cairo_line_to(cr, 0.71, 0.50);
        cairo_line_to(cr, 0.41, 0.69);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 0.05);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    });
}

void PauseGlyph(cairo_t* cr) {
    WithGlyphShadow(cr, [&](bool) {
        RoundedRectPath(cr, 0.35, 0.31, 0.11, 0.38, 0.03);
        RoundedRectPath(cr, 0.54, 0.31, 0.11, 0.38, 0.03);
        cairo_fill(cr);
    });
}

void StopGlyph(cairo_t* cr) {
    WithGlyphShadow(cr, [&](bool) {
        RoundedRectPath(cr, 0.335, 0.335, 0.33, 0.33, 0.04);
        cairo_fill(cr);
    });
}

// A speech bubble with two lines of text in it.
void CommentGlyph(cairo_t* cr) {
    WithGlyphShadow(cr, [&](bool ink) {
        RoundedRectPath(cr, 0.22, 0.26, 0.56, 0.38, 0.08);
        cairo_move_to(cr, 0.34, 0.62);
        cairo_line_to(cr, 0.30, 0.78);
        cairo_line_to(cr, 0.48, 0.62);
        cairo_close_path(cr);
        cairo_fill(cr);
        if (!ink) return;
        cairo_set_source_rgb(cr, kSlateBottom.r, kSlateBottom.g, kSlateBottom.b);
        cairo_set_line_width(cr, 0.06);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 0.32, 0.39);
        cairo_line_to(cr, 0.68, 0.39);
        cairo_move_to(cr, 0.32, 0.51);
        cairo_line_to(cr, 0.56, 0.51);
        cairo_stroke(cr);
    });
}

// A frame with a corner arrow: the picture's size.
void WindowGlyph(cairo_t* cr) {
    WithGlyphShadow(cr, [&](bool) {
        cairo_set_line_width(cr, 0.07);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        RoundedRectPath(cr, 0.24, 0.27, 0.52, 0.46, 0.05);
        cairo_stroke(cr);
        cairo_move_to(cr, 0.40, 0.58);
        cairo_line_to(cr, 0.60, 0.40);
        cairo_move_to(cr, 0.48, 0.40);
        cairo_line_to(cr, 0.60, 0.40);
        cairo_line_to(cr, 0.60, 0.52);
        cairo_stroke(cr);
    });
}

// A padlock; open when the window is free, shut when it is kept on top.
void LockGlyph(cairo_t* cr, bool shut) {
    WithGlyphShadow(cr, [&](bool ink) {
        cairo_set_line_width(cr, 0.075);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        const double lift = shut ? 0.0 : 0.07;
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0.50, 0.40 - lift, 0.12, kPi, 2 * kPi);
        if (shut) {
            cairo_line_to(cr, 0.62, 0.49);
        } else {
            cairo_line_to(cr, 0.62, 0.38);
        }
        cairo_move_to(cr, 0.38, 0.40 - lift);
        cairo_line_to(cr, 0.38, 0.49);
        cairo_stroke(cr);
        RoundedRectPath(cr, 0.30, 0.47, 0.40, 0.28, 0.05);
        cairo_fill(cr);
        if (!ink) return;
        cairo_set_source_rgb(cr, kSlateBottom.r, kSlateBottom.g, kSlateBottom.b);
        cairo_arc(cr, 0.50, 0.60, 0.045, 0, 2 * kPi);
        cairo_fill(cr);
    });
}

// A letter "A" drawn from strokes; with a dark offset copy when the comment shadow is on.
void LetterA(cairo_t* cr) {
    cairo_set_line_width(cr, 0.085);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 0.31, 0.74);
    cairo_line_to(cr, 0.50, 0.26);
    cairo_line_to(cr, 0.69, 0.74);
    cairo_move_to(cr, 0.385, 0.57);
    cairo_line_to(cr, 0.615, 0.57);
    cairo_stroke(cr);
}

void ShadowGlyph(cairo_t* cr, bool shadowOn) {
    if (shadowOn) {
        cairo_save(cr);
        cairo_translate(cr, 0.07, 0.07);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.9);
        LetterA(cr);
        cairo_restore(cr);
        GlyphInk(cr);
        LetterA(cr);
        return;
    }
    // Off: the bare letter, slightly dimmed, with no shadow under it.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
    LetterA(cr);
}

void Play(cairo_t* cr) {
    Body(cr, kAccent, true);
    PlayGlyph(cr);
}
void PlayHover(cairo_t* cr) {
    Body(cr, kAccentHover, true);
    PlayGlyph(cr);
}
void Pause(cairo_t* cr) {
    Body(cr, kAccent, true);
    PauseGlyph(cr);
}
void PauseHover(cairo_t* cr) {
    Body(cr, kAccentHover, true);
    PauseGlyph(cr);
}
void Stop(cairo_t* cr) {
    Body(cr, kSlate, true);
    StopGlyph(cr);
}
void StopHover(cairo_t* cr) {
    Body(cr, kSlateHover, true);
    StopGlyph(cr);
}
void Comment(cairo_t* cr) {
    Body(cr, kSlate, false);
    Enlarged(cr, [&] { CommentGlyph(cr); });
}
void CommentHover(cairo_t* cr) {
    Body(cr, kSlateHover, false);
    Enlarged(cr, [&] { CommentGlyph(cr); });
}
void Window(cairo_t* cr) {
    Body(cr, kSlate, false);
    Enlarged(cr, [&] { WindowGlyph(cr); });
}
void WindowHover(cairo_t* cr) {
    Body(cr, kSlateHover, false);
    Enlarged(cr, [&] { WindowGlyph(cr); });
}
// "lock" is the free window; "lock_hover" doubles as the kept-on-top look, hence the accent.
void Lock(cairo_t* cr) {
    Body(cr, kSlate, false);
    Enlarged(cr, [&] { LockGlyph(cr, false); });
}
void LockHover(cairo_t* cr) {
    Body(cr, kAccent, false);
    Enlarged(cr, [&] { LockGlyph(cr, true); });
}
// "shadow" shows while comment shadows are on; "shadow_hover" doubles as the off look.
void Shadow(cairo_t* cr) {
    Body(cr, kSlate, false);
    Enlarged(cr, [&] { ShadowGlyph(cr, true); });
}
void ShadowHover(cairo_t* cr) {
    Body(cr, kSlateHover, false);
    Enlarged(cr, [&] { ShadowGlyph(cr, false); });
}

}  // namespace

const std::vector<SkinPicture>& DefaultSkinPictures() {
    static const std::vector<SkinPicture> pictures = {
        {"play", kTransportSize, Play},   {"play_hover", kTransportSize, PlayHover},
        {"pause", kTransportSize, Pause}, {"pause_hover", kTransportSize, PauseHover},
        {"stop", kTransportSize, Stop},   {"stop_hover", kTransportSize, StopHover},
        {"comment", kToolSize, Comment},  {"comment_hover", kToolSize, CommentHover},
        {"window", kToolSize, Window},    {"window_hover", kToolSize, WindowHover},
        {"lock", kToolSize, Lock},        {"lock_hover", kToolSize, LockHover},
        {"shadow", kToolSize, Shadow},    {"shadow_hover", kToolSize, ShadowHover},
    };
    return pictures;
}

cairo_surface_t* RenderSkinPicture(const SkinPicture& picture, int scale) {
    const int pixels = picture.size * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    cairo_scale(cr, pixels, pixels);
    picture.draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}
