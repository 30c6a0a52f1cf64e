#pragma once
// Fonts (glyph outlines, codes, advances), static text (glyph runs) and edit text fields.

#include <cstdint>
#include <string>
#include <vector>

#include "media/swf/SwfReader.h"
#include "media/swf/SwfShape.h"

struct SwfFont {
    std::string name;
    bool bold = false, italic = false;
    double emSquare = 1024;  // glyph units per em: 1024, or 20480 for DefineFont3
    std::vector<SwfShapeOutline> glyphs;
    std::vector<std::uint16_t> codes;      // character code per glyph, when known
    std::vector<std::int16_t> advances;    // glyph units, when the font has a layout
    std::int16_t ascent = 0, descent = 0;  // glyph units, when the font has a layout

    bool HasOutlines() const { return !glyphs.empty(); }
};

struct SwfGlyphRun {
    std::uint16_t fontId = 0;
    SwfRgba color;
    std::uint16_t height = 0;  // twips
    std::int32_t y = 0;        // baseline, twips in text space
    struct Glyph {
        std::uint32_t index;
        std::int32_t x;  // twips in text space
    };
    std::vector<Glyph> glyphs;
};

struct SwfText {
    SwfRect bounds;
    SwfMatrix matrix;
    std::vector<SwfGlyphRun> runs;
};

struct SwfEditText {
    SwfRect bounds;
    std::uint16_t fontId = 0;        // 0 with no font
    std::uint16_t fontHeight = 240;  // twips
    SwfRgba color;
    std::uint8_t align = 0;  // 0 left, 1 right, 2 centre, 3 justify
    std::uint16_t leftMargin = 0, rightMargin = 0;
    std::int16_t leading = 0;
    bool wordWrap = false, multiline = false, password = false, border = false, html = false;
    bool useOutlines = false;
    std::string variable;  // a script variable the field shows ("" none), as the movie wrote it
    std::string rawText;   // UTF-8 as the movie wrote it (html tags kept): a variable's start
    std::string text;      // what the field shows: tags removed and entities decoded when html
};

// version 1: DefineFont (glyphs only), 2: DefineFont2, 3: DefineFont3.
bool ParseDefineFont(SwfReader& r, int version, SwfEdgeBudget& budget, SwfFont& out);
// DefineFontInfo 1/2: name and codes for an existing font.
bool ParseDefineFontInfo(SwfReader& r, int version, SwfFont& font);
// version 1: RGB colours, 2: RGBA.
bool ParseDefineText(SwfReader& r, int version, SwfEdgeBudget& budget, SwfText& out);
bool ParseDefineEditText(SwfReader& r, SwfEditText& out);

// What a field shows for `value` (UTF-8): plain text when the field is html, stars for a
// password.
std::string SwfEditTextShown(const SwfEditText& field, const std::string& value);

// The plain text of a simple HTML fragment: tags dropped, <br> and </p> as line breaks,
// the five XML entities decoded.
std::string SwfHtmlToPlainText(const std::string& html);
