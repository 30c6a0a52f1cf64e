#include "platform/TextMeasurer.h"

#include <pango/pangocairo.h>

PangoLayout* CreateCommentLayout(cairo_t* cr) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), kCommentFontDpi);
    pango_layout_context_changed(layout);
    // A comment is one line whatever it holds, as the platform's single-line extent measures.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    return layout;
}

void SetCommentLayoutText(PangoLayout* layout, const CommentFont& font, std::string_view text) {
    pango_layout_set_font_description(layout, font.Description());
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        return;
    }
    // Pango warns on invalid UTF-8; replace the bad bytes ourselves.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
}

TextMeasurer::TextMeasurer(Cache cache) : m_cacheMode(cache) {}

TextMeasurer::~TextMeasurer() {
    Close();
}

bool TextMeasurer::Open() {
    if (IsOpen()) return true;
    InstallFontAliases();
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    m_cairo = cairo_create(m_surface);
    if (cairo_status(m_cairo) != CAIRO_STATUS_SUCCESS) {
        Close();
        return false;
    }
    m_layout = CreateCommentLayout(m_cairo);
    return true;
}

TextExtent TextMeasurer::Measure(const CommentFont& font, const std::string& text) {
    if (!Open()) return {};
    if (m_cacheMode == Cache::Off) return MeasureWithPango(font, text);

    // Compared by value: a font object may be freed and another made at the same address.
    if (m_lastFontTexts == nullptr || font.PointSize() != m_lastPointSize ||
        font.Face() != m_lastFace) {
        m_lastFontTexts = &m_cache[{font.Face(), font.PointSize()}];
        m_lastPointSize = font.PointSize();
        m_lastFace = font.Face();
    }
    auto found = m_lastFontTexts->find(text);
    if (found != m_lastFontTexts->end()) return found->second;
    const TextExtent extent = MeasureWithPango(font, text);
    m_lastFontTexts->emplace(text, extent);
    return extent;
}

TextExtent TextMeasurer::MeasureWithPango(const CommentFont& font, const std::string& text) {
    SetCommentLayoutText(m_layout, font, text);
    TextExtent extent;
    pango_layout_get_pixel_size(m_layout, &extent.width, &extent.height);
    return extent;
}

void TextMeasurer::Close() {
    if (m_layout != nullptr) g_object_unref(m_layout);
    if (m_cairo != nullptr) cairo_destroy(m_cairo);
    if (m_surface != nullptr) cairo_surface_destroy(m_surface);
    m_layout = nullptr;
    m_cairo = nullptr;
    m_surface = nullptr;
    m_lastFontTexts = nullptr;
    m_cache.clear();
}
