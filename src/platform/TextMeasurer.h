#pragma once
// Single-line text extents for comment layout, measured with Pango on a small Cairo image
// surface at 96 dpi. One measurer serves one load; one thread at a time.

#include <cairo.h>
#include <pango/pango.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/Fonts.h"

// Logical extents in pixels.
struct TextExtent {
    int width = 0;
    int height = 0;
};

inline bool operator==(TextExtent a, TextExtent b) {
    return a.width == b.width && a.height == b.height;
}

// A layout on cr that lays text out as the measurer does: 96 dpi, one line (line breaks do not
// start a new line). Drawing code uses it so that drawn text matches the measured size.
PangoLayout* CreateCommentLayout(cairo_t* cr);

// Sets font and text on such a layout; invalid UTF-8 is shown with replacement characters.
void SetCommentLayoutText(PangoLayout* layout, const CommentFont& font, std::string_view text);

class TextMeasurer {
  public:
    // On: results are remembered until Close(). A text made only of characters that the comment
    // font itself draws with context-free advances (Latin, kana, kanji, full/half-width forms,
    // common punctuation and symbols) is measured as the sum of its characters' advances, each
    // laid out once; any other text is laid out whole and remembered per (face, size, text).
    // Off: every text is laid out whole (the reference the cached results must equal).
    enum class Cache { On, Off };

    explicit TextMeasurer(Cache cache = Cache::On);
    virtual ~TextMeasurer();
    TextMeasurer(const TextMeasurer&) = delete;
    TextMeasurer& operator=(const TextMeasurer&) = delete;

    // Makes the surface and layout. Returns false when Cairo cannot.
    virtual bool Open();
    // Width and height of text drawn in font as one line. Opens the measurer if needed;
    // {0, 0} when it cannot be opened.
    virtual TextExtent Measure(const CommentFont& font, std::string_view text);
    // Frees the surface, layout and remembered results. Safe to call more than once.
    virtual void Close();

    bool IsOpen() const { return m_layout != nullptr; }

  private:
    class FontState;

    TextExtent LayoutExtent(const CommentFont& font, std::string_view text);
    FontState& StateFor(const CommentFont& font);
    std::optional<TextExtent> MeasureByAdvances(FontState& state, const CommentFont& font,
                                                std::string_view text);

    Cache m_cacheMode;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    PangoLayout* m_layout = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<FontState>> m_fonts;
    // The state of the font measured last, so a run of one size skips the map lookup.
    FontState* m_lastState = nullptr;
    int m_lastPointSize = 0;
    std::string m_lastFace;
};
