#include "platform/WindowPositionCode.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t kFirstXChar = 56;
constexpr std::size_t kDigitsPerNumber = 8;

// Code points of a UTF-8 string; a stray continuation byte counts as a character of its own so
// positions never shift past garbage silently (it is rejected later as a non-letter anyway).
std::vector<char32_t> CodePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        if (i + length > text.size()) length = 1;
        out.push_back(length == 1 ? lead : 0xFFFD);
        i += length;
    }
    return out;
}

std::optional<std::uint32_t> DecodeNumber(const std::vector<char32_t>& chars, std::size_t first) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < kDigitsPerNumber; ++k) {
        const char32_t c = chars[first + k];
        if (c < U'A' || c > U'P') return std::nullopt;
        value |= static_cast<std::uint32_t>(c - U'A') << (4 * k);
    }
    return value;
}

}  // namespace

WindowPosition DecodeWindowPosition(const std::string& value) {
    const std::vector<char32_t> chars = CodePoints(value);
    if (chars.size() < kFirstXChar + 2 * kDigitsPerNumber) return {};
    const auto x = DecodeNumber(chars, kFirstXChar);
    const auto y = DecodeNumber(chars, kFirstXChar + kDigitsPerNumber);
    if (!x || !y) return {};
    // Two's complement reinterpretation: a window left of or above the primary screen.
    return {static_cast<int>(static_cast<std::int32_t>(*x)),
            static_cast<int>(static_cast<std::int32_t>(*y))};
}
