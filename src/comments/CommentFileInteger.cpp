/*
 * Reads a number in one pass over the text: white space, a sign, then digits gathered as a 64-bit
 * magnitude that is clamped to 32 bits at the end.
 */
#include "comments/CommentFileInteger.h"

#include <cstddef>
#include <limits>

namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::int32_t ParseCommentFileInteger(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Accumulated as a magnitude; once past the range, further digits cannot bring it back.
    constexpr std::int64_t kMaxMagnitude =
        std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        // The largest magnitude still multiplied is 2147483648, giving at most 21474836489, so no
        // length of input overflows 64 bits.
        if (magnitude <= kMaxMagnitude) magnitude = magnitude * 10 + (text[at] - '0');
    }
    if (negative) {
        return magnitude >= kMaxMagnitude ? std::numeric_limits<std::int32_t>::min()
                                          : static_cast<std::int32_t>(-magnitude);
    }
    // The positive end is one nearer to zero: 2147483648 becomes 2147483647, while -2147483648 is
    // kept.
    return magnitude >= kMaxMagnitude - 1 ? std::numeric_limits<std::int32_t>::max()
                                          : static_cast<std::int32_t>(magnitude);
}
