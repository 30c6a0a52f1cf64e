/*
 * Decodes the bytes of an NG word file into UTF-16 units and parses one line of units into an
 * entry. The encoding is judged from the whole file, and both the mark size and the whole-file
 * decoding rest on that answer; a caller that decodes piece by piece has to settle it first and
 * pass it in. Parsing works on units and converts only the value it keeps to UTF-8. Bad UTF-8
 * bytes and, on the way back, lone surrogates become U+FFFD instead of stopping the work.
 */
#include "comments/NgWordFileText.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>

namespace {

using Units = std::vector<char16_t>;

constexpr char16_t kReplacement = 0xFFFD;

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// Needs the whole file: a piece of UTF-16 text without its mark may hold no NUL byte (U+3042 is 42
// 30) and would pass for UTF-8.
bool IsUtf16(std::string_view bytes) {
    return StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF") ||
           bytes.find('\0') != std::string_view::npos;
}

// bytes without their mark.
Units DecodeUtf16Le(std::string_view bytes) {
    std::size_t at = 0;
    Units units;
    units.reserve((bytes.size() - at) / 2);
    for (; at + 1 < bytes.size(); at += 2) {
        const auto low = static_cast<unsigned char>(bytes[at]);
        const auto high = static_cast<unsigned char>(bytes[at + 1]);
        units.push_back(static_cast<char16_t>(low | (high << 8)));
    }
    return units;
}

// Points past U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits
// 0x3D give D83D and whose lower ten bits 0x200 give DE00.
void AppendUtf16(Units& units, std::uint32_t codePoint) {
    if (codePoint < 0x10000) {
        units.push_back(static_cast<char16_t>(codePoint));
    } else {
        codePoint -= 0x10000;
        units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    }
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// One well-formed sequence starting at bytes[at]: its code point and length, or length 0.
// Overlong forms, encoded surrogates and points past U+10FFFF are not well formed.
struct Utf8Sequence {
    std::uint32_t codePoint = 0;
    std::size_t length = 0;
};

Utf8Sequence ReadUtf8Sequence(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    // The smallest code point that needs this length; anything below it is overlong. C0 AF decodes
    // to 0x2F, under 0x80, and is refused.
    std::uint32_t minimum = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte, or 0xF8 and above, cannot start a sequence.
        return {};
    }
    // Must come before the loop, which would otherwise read past the end when the last sequence is
    // cut short.
    if (at + length > bytes.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        if (!IsContinuation(byte)) return {};
        // Each continuation byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || surrogate || codePoint > 0x10FFFF) return {};
    return {codePoint, length};
}

// bytes without their mark.
Units DecodeUtf8(std::string_view bytes) {
    Units units;
    // Enough without growing: a sequence never gives more units than it has bytes.
    units.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Utf8Sequence sequence = ReadUtf8Sequence(bytes, at);
        if (sequence.length == 0) {
            units.push_back(kReplacement);
            // Skips one byte, not the length the lead promised, so good text right after a broken
            // sequence survives: E3 81 41 gives two U+FFFD and then "A".
            ++at;
        } else {
            AppendUtf16(units, sequence.codePoint);
            at += sequence.length;
        }
    }
    return units;
}

}  // namespace

bool IsUtf16NgWordFileText(std::string_view bytes) {
    return IsUtf16(bytes);
}

std::size_t NgWordFileTextMarkSize(std::string_view bytes) {
    if (IsUtf16(bytes)) return StartsWith(bytes, "\xFF\xFE") ? 2 : 0;
    return StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
}

std::vector<char16_t> DecodeNgWordFileBytes(std::string_view bytes, bool utf16) {
    return utf16 ? DecodeUtf16Le(bytes) : DecodeUtf8(bytes);
}

std::vector<char16_t> DecodeNgWordFileText(std::string_view bytes) {
    return DecodeNgWordFileBytes(bytes.substr(NgWordFileTextMarkSize(bytes)), IsUtf16(bytes));
}

std::string NgUnitsToUtf8(const char16_t* first, const char16_t* last) {
    std::u16string units(first, last);
    // Lone surrogates are replaced first because g_utf16_to_utf8 fails on them, and the whole
    // piece would be lost. A proper pair is stepped over as one, so its low half is not taken for
    // a lone one.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i;
        } else if (high || low) {
            units[i] = kReplacement;
        }
    }
    // GLib stops at a NUL unit: the pieces between them go one by one.
    std::string out;
    std::size_t start = 0;
    for (;;) {
        // With no NUL left, find gives npos, which min turns into the size: the sign of the last
        // piece.
        const std::size_t nul = std::min(units.find(u'\0', start), units.size());
        glong written = 0;
        gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(units.data() + start),
                                      static_cast<glong>(nul - start), nullptr, &written, nullptr);
        if (utf8) out.append(utf8, static_cast<std::size_t>(written));
        g_free(utf8);
        if (nul == units.size()) return out;
        out += '\0';
        start = nul + 1;
    }
}

std::optional<NgEntry> NgEntryOfLine(const char16_t* line, const char16_t* lineEnd) {
    // "re," with nothing after it is no pattern; it falls through and is turned down below for its
    // two-character first field.
    if (lineEnd - line > 3 && line[0] == u'r' && line[1] == u'e' && line[2] == u',') {
        return NgEntry{NgEntryKind::Pattern, NgUnitsToUtf8(line + 3, lineEnd)};
    }
    const char16_t* firstComma = std::find(line, lineEnd, u',');
    const bool oneCharFirstField = firstComma - line == 1;
    const bool hasSecondField = firstComma != lineEnd && firstComma + 1 != lineEnd;
    // The length test has to stay first: on an empty line it ends the condition before *line is
    // read. "1,abc,x" holds the word abc and "1," holds nothing, but "1,,x" holds an empty word.
    if (!oneCharFirstField || !hasSecondField || (*line != u'0' && *line != u'1')) {
        return std::nullopt;
    }
    const char16_t* second = firstComma + 1;
    const char16_t* secondEnd = std::find(second, lineEnd, u',');
    return NgEntry{*line == u'0' ? NgEntryKind::User : NgEntryKind::Word,
                   NgUnitsToUtf8(second, secondEnd)};
}
