/*
 * Reads fonts, static text and edit fields out of a SwfReader and turns field values into the text
 * to show. ParseDefineFont fills the glyph shapes, and ParseDefineFontInfo can later give the same
 * font its name, style and character codes, so it needs the glyphs in place. ParseDefineEditText
 * passes its initial text through SwfEditTextShown, which strips markup with SwfHtmlToPlainText
 * and masks passwords. The parsers read several fields in a row and then ask the reader whether it
 * failed; on false, the output may be partly filled.
 */
#include "media/swf/SwfText.h"

#include <algorithm>
#include <cstdint>

namespace {

// Glyph shapes lie between offsets of a table relative to `tableStart`; each offset is checked
// against the data that really follows.
bool ReadGlyphs(SwfReader& r, const std::vector<std::uint32_t>& offsets, std::size_t tableStart,
                std::size_t tableEnd, const std::uint8_t* base, SwfEdgeBudget& budget,
                SwfFont& out) {
    out.glyphs.resize(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        std::size_t begin = tableStart + offsets[i];
        std::size_t end = i + 1 < offsets.size() ? tableStart + offsets[i + 1] : tableEnd;
        // Each glyph ends where the next begins, so offsets must not decrease: with 4, 20, 12 the
        // second glyph would run from 20 back to 12 and the font is refused. Checking the end
        // against tableEnd bounds the beginning too.
        if (begin > end || end > tableEnd) return false;
        SwfReader glyph(base + begin, end - begin);
        if (!ParseGlyphShape(glyph, budget, out.glyphs[i])) return false;
    }
    (void)r;
    return true;
}

std::string Latin1ToUtf8(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two bytes hold any value from 0x80 to 0xFF: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 |
            // 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

bool ParseDefineFont(SwfReader& r, int version, SwfEdgeBudget& budget, SwfFont& out) {
    // Offsets below are relative to `base`, the first byte after the font id.
    const std::uint8_t* base = r.Current();
    const std::size_t origin = r.Position();
    const std::size_t total = r.Remaining();
    if (version == 1) {
        // Offsets are relative to the table start, which is right here; the first offset tells
        // how many entries the table has.
        std::uint16_t first = r.U16();
        // Entries take two bytes, so the first offset must be even: 6 means three entries, of
        // which two are still to be read. Zero means a font without glyphs.
        if (r.Failed() || first % 2 != 0 || first > total) return false;
        if (first == 0) return true;
        std::vector<std::uint32_t> offsets{first};
        for (std::size_t i = 1; i < first / 2u; ++i) offsets.push_back(r.U16());
        if (r.Failed()) return false;
        return ReadGlyphs(r, offsets, 0, total, base, budget, out);
    }
    std::uint8_t flags = r.U8();
    bool hasLayout = flags & 0x80;
    bool wideOffsets = flags & 0x08;
    bool wideCodes = flags & 0x04;
    out.italic = flags & 0x02;
    out.bold = flags & 0x01;
    r.U8();  // language
    std::uint8_t nameLen = r.U8();
    const std::uint8_t* name = r.Current();
    r.Skip(nameLen);
    // This check comes before the name is copied, because the pointer was taken before Skip showed
    // whether nameLen bytes are really there.
    if (r.Failed()) return false;
    out.name.assign(reinterpret_cast<const char*>(name), nameLen);
    while (!out.name.empty() && out.name.back() == '\0') out.name.pop_back();
    if (version == 3) out.emSquare = 20480;
    std::uint16_t count = r.U16();
    std::size_t tableStart = r.Position() - origin;
    std::vector<std::uint32_t> offsets(count);
    for (auto& o : offsets) o = wideOffsets ? r.U32() : r.U16();
    // The code table starts where the last glyph ends, so this offset also serves as the end bound
    // for ReadGlyphs.
    std::uint32_t codeTableOffset = wideOffsets ? r.U32() : r.U16();
    if (r.Failed()) return false;
    if (count > 0) {
        std::size_t glyphsEnd = tableStart + codeTableOffset;
        if (glyphsEnd > total) return false;
        if (!ReadGlyphs(r, offsets, tableStart, glyphsEnd, base, budget, out)) return false;
        // Continues at the code table wherever the offsets placed it. The check above keeps the
        // subtraction from wrapping, and since r is a reference, the caller's reader moves too.
        SwfReader rest(base + glyphsEnd, total - glyphsEnd);
        r = rest;
    }
    out.codes.resize(count);
    for (auto& c : out.codes) c = wideCodes ? r.U16() : r.U8();
    if (hasLayout && !r.Failed()) {
        out.ascent = r.S16();
        out.descent = r.S16();
        r.S16();  // leading
        out.advances.resize(count);
        for (auto& a : out.advances) a = r.S16();
        if (r.Failed()) out.advances.clear();  // glyphs stay usable without a layout
    }
    return true;
}

// The code table carries no count of its own; its length comes from the glyphs already in the
// font.
bool ParseDefineFontInfo(SwfReader& r, int version, SwfFont& font) {
    std::uint8_t nameLen = r.U8();
    const std::uint8_t* name = r.Current();
    r.Skip(nameLen);
    std::uint8_t flags = r.U8();
    if (version == 2) r.U8();  // language
    if (r.Failed()) return false;
    std::string fontName(reinterpret_cast<const char*>(name), nameLen);
    while (!fontName.empty() && fontName.back() == '\0') fontName.pop_back();
    font.name = fontName;
    // Italic and bold sit one bit higher here than in the flags of ParseDefineFont, so the two
    // cannot share a mask.
    font.italic = flags & 0x04;
    font.bold = flags & 0x02;
    bool wide = flags & 0x01;
    font.codes.resize(font.glyphs.size());
    for (auto& c : font.codes) c = wide ? r.U16() : r.U8();
    return !r.Failed();
}

bool ParseDefineText(SwfReader& r, int version, SwfEdgeBudget& budget, SwfText& out) {
    out.bounds = r.Rect();
    out.matrix = r.Matrix();
    unsigned glyphBits = r.U8();
    unsigned advanceBits = r.U8();
    if (glyphBits > 32 || advanceBits > 32) return false;
    // Carries font, colour, height and y from one record to the next, as a record stores only what
    // changes.
    SwfGlyphRun state;
    // Advances of up to 32 bits each add up past any int: sum wide and pin, since a glyph that
    // far out is off every stage anyway.
    std::int64_t x = 0;
    while (!r.Failed()) {
        std::uint8_t flags = r.U8();
        if (flags == 0) break;
        SwfGlyphRun run = state;
        // The copy of state brings the previous run's glyphs along; they would be repeated without
        // this.
        run.glyphs.clear();
        if (flags & 0x08) run.fontId = r.U16();
        if (flags & 0x04) run.color = version == 2 ? r.Rgba() : r.Rgb();
        if (flags & 0x01) x = r.S16();
        if (flags & 0x02) run.y = r.S16();
        // Height shares its flag with the font id but is stored after the colour and both offsets,
        // so these reads cannot be grouped by flag.
        if (flags & 0x08) run.height = r.U16();
        std::uint8_t count = r.U8();
        if (!budget.left || budget.left < count) return false;
        budget.left -= count;
        for (unsigned i = 0; i < count; ++i) {
            std::uint32_t index = r.UB(glyphBits);
            std::int32_t advance = r.SB(advanceBits);
            // A glyph is placed before its own advance is added: from x = 100, advances 50 and 60
            // place glyphs at 100 and 150 and leave 210, where the next record goes on unless it
            // sets x.
            run.glyphs.push_back({index, static_cast<std::int32_t>(x)});
            x = std::clamp<std::int64_t>(x + advance, INT32_MIN, INT32_MAX);
        }
        // Glyph entries are bit-packed while records start on whole bytes: three entries of 5 + 9
        // bits take 42 bits, so 6 are skipped.
        r.AlignByte();
        // Must precede the move below, which empties run's glyph list.
        state = run;
        out.runs.push_back(std::move(run));
    }
    return !r.Failed();
}

bool ParseDefineEditText(SwfReader& r, SwfEditText& out) {
    out.bounds = r.Rect();
    std::uint8_t f1 = r.U8();
    std::uint8_t f2 = r.U8();
    bool hasText = f1 & 0x80;
    out.wordWrap = f1 & 0x40;
    out.multiline = f1 & 0x20;
    out.password = f1 & 0x10;
    bool hasColor = f1 & 0x04;
    bool hasMaxLength = f1 & 0x02;
    bool hasFont = f1 & 0x01;
    bool hasFontClass = f2 & 0x80;
    bool hasLayout = f2 & 0x20;
    out.border = f2 & 0x08;
    out.html = f2 & 0x02;
    out.useOutlines = f2 & 0x01;
    if (hasFont) out.fontId = r.U16();
    // Values that are not kept are still read, or the fields after them would be taken from the
    // wrong place.
    if (hasFontClass) r.String();
    if (hasFont || hasFontClass) out.fontHeight = r.U16();
    if (hasColor) out.color = r.Rgba();
    if (hasMaxLength) r.U16();
    if (hasLayout) {
        out.align = r.U8();
        out.leftMargin = r.U16();
        out.rightMargin = r.U16();
        r.U16();  // indent
        out.leading = r.S16();
    }
    out.variable = r.String();
    std::string text = hasText ? r.String() : std::string();
    if (r.Failed()) return false;
    // Movies before version 6 store text in a local code page; Latin-1 is the usual one.
    bool validUtf8 = true;
    for (std::size_t i = 0; i < text.size() && validUtf8;) {
        unsigned char c = text[i];
        // The lead byte gives the sequence length. In "caf" followed by 0xE9, 0xE9 >> 4 is 14 and
        // asks for three bytes where one is left, so the whole text is converted from Latin-1.
        std::size_t n = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        if (n == 0 || i + n > text.size()) {
            validUtf8 = false;
            break;
        }
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) validUtf8 = false;
        i += n;
    }
    if (!validUtf8) text = Latin1ToUtf8(text);
    // Depends on the html and password flags set above, and has to run before text is moved into
    // rawText.
    out.text = SwfEditTextShown(out, text);
    if (!out.variable.empty()) out.rawText = std::move(text);
    return true;
}

std::string SwfEditTextShown(const SwfEditText& field, const std::string& value) {
    // Markup goes first so that tags do not add stars to a password.
    std::string shown = field.html ? SwfHtmlToPlainText(value) : value;
    if (field.password) {
        // One star per character, not per byte.
        std::size_t chars = 0;
        // Counts the bytes that are not UTF-8 continuation bytes: "né" is three bytes but gives
        // two stars.
        for (unsigned char c : shown) chars += (c & 0xC0) != 0x80;
        shown.assign(chars, '*');
    }
    return shown;
}

std::string SwfHtmlToPlainText(const std::string& html) {
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            std::size_t end = html.find('>', i);
            // A '<' that is never closed drops the rest: "a<b" becomes "a".
            if (end == std::string::npos) break;
            std::string tag = html.substr(i + 1, end - i - 1);
            std::transform(tag.begin(), tag.end(), tag.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The prefix test also accepts "br/" and "br /". Each closed paragraph adds a newline
            // and trailing ones are trimmed at the end, so "<p>a</p><p>b</p>" gives a and b with
            // one newline between them.
            if (tag.rfind("br", 0) == 0 || tag == "/p") out += '\n';
            i = end + 1;
            continue;
        }
        if (html[i] == '&') {
            static const std::pair<const char*, char> kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool matched = false;
            for (const auto& [name, ch] : kEntities) {
                std::size_t len = std::char_traits<char>::length(name);
                if (html.compare(i, len, name) == 0) {
                    out += ch;
                    // Skipping the whole entity keeps its result from being decoded again:
                    // "&amp;lt;" becomes "&lt;", not "<". An unknown entity falls through and is
                    // copied as it stands.
                    i += len;
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        out += html[i++];
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}
