#include "platform/TextMeasurer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>

namespace {

// Characters whose advance does not depend on their neighbours when the comment font itself
// draws them: no combining marks, no line or paragraph separators, no bidi or zero-width
// controls, no emoji-presentation symbols (Pango gives those a run of their own). Whether
// the font has the character is checked separately.
bool IsContextFreeCharacter(std::uint32_t c) {
    if (c >= 0x20 && c <= 0x7E) return true;
    if (c >= 0xA0 && c <= 0xFF) return c != 0xAD;  // soft hyphen shows only at a break
    if (c >= 0x2010 && c <= 0x2027) return true;
    if (c >= 0x2030 && c <= 0x203F) return true;
    if (c >= 0x2190 && c <= 0x22FF) return true;  // arrows, mathematical operators
    if (c >= 0x2460 && c <= 0x24FF) return true;  // enclosed alphanumerics
    if (c >= 0x2500 && c <= 0x25FF) return true;  // box drawing, blocks, shapes
    if (c == 0x2605 || c == 0x2606 || c == 0x260E || c == 0x2640 || c == 0x2642) return true;
    if (c >= 0x2660 && c <= 0x266F) return true;  // suits, notes
    if (c >= 0x3000 && c <= 0x3029) return true;  // CJK punctuation (302A.. are marks)
    if (c >= 0x3030 && c <= 0x303F) return true;
    if (c >= 0x3041 && c <= 0x3096) return true;  // hiragana (3099, 309A combine)
    if (c >= 0x309B && c <= 0x30FF) return true;  // katakana
    if (c >= 0x31F0 && c <= 0x31FF) return true;
    if (c >= 0x3200 && c <= 0x33FF) return true;  // enclosed CJK, compatibility
    if (c >= 0x4E00 && c <= 0x9FFF) return true;  // CJK unified ideographs
    if (c >= 0xF900 && c <= 0xFAFF) return true;
    if (c >= 0xFF01 && c <= 0xFFEF) return true;  // full-width and half-width forms
    return false;
}

// Decodes one UTF-8 character of at most three bytes; nullopt for anything else (which the
// caller hands to the whole-text path).
std::optional<std::uint32_t> DecodeBmp(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) {
        ++at;
        return first;
    }
    if (first >= 0xC2 && first <= 0xDF && at + 1 < text.size() && (byte(at + 1) & 0xC0) == 0x80) {
        const std::uint32_t c = ((first & 0x1Fu) << 6) | (byte(at + 1) & 0x3Fu);
        at += 2;
        return c;
    }
    if (first >= 0xE0 && first <= 0xEF && at + 2 < text.size() && (byte(at + 1) & 0xC0) == 0x80 &&
        (byte(at + 2) & 0xC0) == 0x80) {
        const std::uint32_t c =
            ((first & 0x0Fu) << 12) | ((byte(at + 1) & 0x3Fu) << 6) | (byte(at + 2) & 0x3Fu);
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        at += 3;
        return c;
    }
    return std::nullopt;
}

std::string EncodeUtf8(std::uint32_t c) {
    char bytes[6];
    return std::string(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
}

}  // namespace

// What one measurer remembers about one font: the font Pango picks first for it, its line
// height, per-character advances (BMP, in pages of 256 made on first use) and whole texts.
class TextMeasurer::FontState {
  public:
    static constexpr std::int32_t kUnknown = -1;
    static constexpr std::int32_t kNeedsWholeText = -2;

    explicit FontState(PangoFont* primary) : m_primary(primary) {}
    ~FontState() {
        if (m_primary != nullptr) g_object_unref(m_primary);
    }
    FontState(const FontState&) = delete;
    FontState& operator=(const FontState&) = delete;

    bool HasChar(std::uint32_t c) const {
        return m_primary != nullptr && pango_font_has_char(m_primary, c);
    }

    std::int32_t& Advance(std::uint32_t c) {
        std::unique_ptr<Page>& page = m_pages[(c >> 8) & 0xFF];
        if (!page) {
            page = std::make_unique<Page>();
            page->fill(kUnknown);
        }
        return (*page)[c & 0xFF];
    }

    int lineHeight = 0;
    std::unordered_map<std::string, TextExtent> texts;

  private:
    using Page = std::array<std::int32_t, 256>;
    PangoFont* m_primary;
    std::array<std::unique_ptr<Page>, 256> m_pages;
};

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

TextExtent TextMeasurer::Measure(const CommentFont& font, std::string_view text) {
    if (!Open()) return {};
    if (m_cacheMode == Cache::Off) return LayoutExtent(font, text);

    FontState& state = StateFor(font);
    if (const std::optional<TextExtent> fast = MeasureByAdvances(state, font, text)) return *fast;
    std::string key(text);
    auto found = state.texts.find(key);
    if (found != state.texts.end()) return found->second;
    const TextExtent extent = LayoutExtent(font, text);
    state.texts.emplace(std::move(key), extent);
    return extent;
}

TextExtent TextMeasurer::LayoutExtent(const CommentFont& font, std::string_view text) {
    SetCommentLayoutText(m_layout, font, text);
    TextExtent extent;
    pango_layout_get_pixel_size(m_layout, &extent.width, &extent.height);
    return extent;
}

TextMeasurer::FontState& TextMeasurer::StateFor(const CommentFont& font) {
    // Compared by value: a font object may be freed and another made at the same address.
    if (m_lastState != nullptr && font.PointSize() == m_lastPointSize &&
        font.Face() == m_lastFace) {
        return *m_lastState;
    }
    std::unique_ptr<FontState>& state = m_fonts[{font.Face(), font.PointSize()}];
    if (!state) {
        PangoContext* context = pango_layout_get_context(m_layout);
        state = std::make_unique<FontState>(pango_context_load_font(context, font.Description()));
        state->lineHeight = LayoutExtent(font, "").height;
    }
    m_lastState = state.get();
    m_lastPointSize = font.PointSize();
    m_lastFace = font.Face();
    return *state;
}

// With round glyph positions each glyph's advance is a whole number of pixels, so a text that
// stays in one font with context-free characters is exactly as wide as the sum of its
// characters, and exactly as high as the font's line.
std::optional<TextExtent> TextMeasurer::MeasureByAdvances(FontState& state, const CommentFont& font,
                                                          std::string_view text) {
    std::int64_t width = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::optional<std::uint32_t> c = DecodeBmp(text, at);
        if (!c || !IsContextFreeCharacter(*c)) return std::nullopt;
        std::int32_t& advance = state.Advance(*c);
        if (advance == FontState::kUnknown) {
            advance = state.HasChar(*c) ? LayoutExtent(font, EncodeUtf8(*c)).width
                                        : FontState::kNeedsWholeText;
        }
        if (advance == FontState::kNeedsWholeText) return std::nullopt;
        width += advance;
    }
    return TextExtent{static_cast<int>(std::min<std::int64_t>(width, INT_MAX)), state.lineHeight};
}

void TextMeasurer::Close() {
    m_fonts.clear();
    m_lastState = nullptr;
    if (m_layout != nullptr) g_object_unref(m_layout);
    if (m_cairo != nullptr) cairo_destroy(m_cairo);
    if (m_surface != nullptr) cairo_surface_destroy(m_surface);
    m_layout = nullptr;
    m_cairo = nullptr;
    m_surface = nullptr;
}
