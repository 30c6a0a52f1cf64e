#pragma once
// Single-line text extents for comment layout, measured with Pango on a small Cairo image
// surface at 96 dpi. One measurer serves one load; GUI thread (or any one thread) only.

#include <cairo.h>
#include <pango/pango.h>

#include <map>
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
    // Comment files repeat short texts a lot, so by default extents are remembered per
    // (face, point size, text) until Close().
    enum class Cache { On, Off };

    explicit TextMeasurer(Cache cache = Cache::On);
    virtual ~TextMeasurer();
    TextMeasurer(const TextMeasurer&) = delete;
    TextMeasurer& operator=(const TextMeasurer&) = delete;

    // Makes the surface and layout. Returns false when Cairo cannot.
    virtual bool Open();
    // Width and height of text drawn in font as one line. Opens the measurer if needed;
    // {0, 0} when it cannot be opened.
    virtual TextExtent Measure(const CommentFont& font, const std::string& text);
    // Frees the surface, layout and cache. Safe to call more than once.
    virtual void Close();

    bool IsOpen() const { return m_layout != nullptr; }

  private:
    using TextsOfOneFont = std::unordered_map<std::string, TextExtent>;

    TextExtent MeasureWithPango(const CommentFont& font, const std::string& text);

    Cache m_cacheMode;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    PangoLayout* m_layout = nullptr;
    // The cache entry of the font measured last, so a run of one size skips the outer lookup.
    TextsOfOneFont* m_lastFontTexts = nullptr;
    int m_lastPointSize = 0;
    std::string m_lastFace;
    std::map<std::pair<std::string, int>, TextsOfOneFont> m_cache;
};
