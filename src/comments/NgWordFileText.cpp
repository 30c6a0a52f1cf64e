#include "comments/NgWordFileText.h"

#include <cstdint>

namespace {

using Units = std::vector<char16_t>;

constexpr char16_t kReplacement = 0xFFFD;

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

bool IsUtf16(std::string_view bytes) {
    return StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF") ||
           bytes.find('\0') != std::string_view::npos;
}

Units DecodeUtf16Le(std::string_view bytes) {
    std::size_t at = StartsWith(bytes, "\xFF\xFE") ? 2 : 0;
    Units units;
    units.reserve((bytes.size() - at) / 2);
    for (; at + 1 < bytes.size(); at += 2) {
        const auto low = static_cast<unsigned char>(bytes[at]);
        const auto high = static_cast<unsigned char>(bytes[at + 1]);
        units.push_back(static_cast<char16_t>(low | (high << 8)));
    }
    return units;
}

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
    std::uint32_t minimum = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return {};
    }
    if (at + length > bytes.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        if (!IsContinuation(byte)) return {};
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || surrogate || codePoint > 0x10FFFF) return {};
    return {codePoint, length};
}

Units DecodeUtf8(std::string_view bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
    Units units;
    units.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Utf8Sequence sequence = ReadUtf8Sequence(bytes, at);
        if (sequence.length == 0) {
            units.push_back(kReplacement);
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

std::vector<char16_t> DecodeNgWordFileText(std::string_view bytes) {
    return IsUtf16(bytes) ? DecodeUtf16Le(bytes) : DecodeUtf8(bytes);
}
