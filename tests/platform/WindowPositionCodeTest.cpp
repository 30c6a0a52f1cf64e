#include "platform/WindowPositionCode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

// Writes a 36-byte block the way the settings file holds it, with x at bytes 28..31 and y at
// 32..35, so the tests state positions rather than letter soup.
std::string EncodeBlock(std::int32_t x, std::int32_t y) {
    std::array<std::uint8_t, 36> bytes{};
    for (int i = 0; i < 36; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);  // filler
    for (int k = 0; k < 4; ++k) {
        bytes[28 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * k));
        bytes[32 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(y) >> (8 * k));
    }
    std::string letters;
    for (std::uint8_t b : bytes) {
        letters += static_cast<char>('A' + (b & 0x0F));
        letters += static_cast<char>('A' + (b >> 4));
    }
    return letters;
}

std::string WithCharAt(std::string value, std::size_t index, char c) {
    value[index] = c;
    return value;
}

struct DecodeCase {
    const char* what;
    std::string value;
    int x;
    int y;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.what;
}

class DecodeWindowPositionTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeWindowPositionTest, GivesThePositionOrNone) {
    const DecodeCase& c = GetParam();
    const WindowPosition p = DecodeWindowPosition(c.value);
    EXPECT_EQ(p.x, c.x) << c.what;
    EXPECT_EQ(p.y, c.y) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Values, DecodeWindowPositionTest,
    ::testing::Values(
        DecodeCase{"ordinary place", EncodeBlock(100, 200), 100, 200},
        DecodeCase{"origin", EncodeBlock(0, 0), 0, 0},
        DecodeCase{"every nibble used", EncodeBlock(0x12345678, 0x0FEDCBA9), 0x12345678,
                   0x0FEDCBA9},
        DecodeCase{"left of the primary screen", EncodeBlock(-8, 30), -8, 30},
        DecodeCase{"high bit in both", EncodeBlock(INT32_MIN, -1), INT32_MIN, -1},
        DecodeCase{"largest positive", EncodeBlock(INT32_MAX, 1), INT32_MAX, 1},
        DecodeCase{"longer values keep their first 72 characters", EncodeBlock(5, 6) + "ABCDEFGH",
                   5, 6},
        DecodeCase{"one character short", EncodeBlock(5, 6).substr(0, 71), -1, -1},
        DecodeCase{"x present but y missing", EncodeBlock(5, 6).substr(0, 64), -1, -1},
        DecodeCase{"empty", "", -1, -1},
        DecodeCase{"letter past P in x", WithCharAt(EncodeBlock(5, 6), 60, 'Q'), -1, -1},
        DecodeCase{"lower case in y", WithCharAt(EncodeBlock(5, 6), 71, 'a'), -1, -1},
        DecodeCase{"digit in y", WithCharAt(EncodeBlock(5, 6), 64, '0'), -1, -1},
        // Positions count characters, not UTF-8 bytes: a two-byte character early on must not
        // shift where x and y are read.
        DecodeCase{"non-ASCII character before the numbers",
                   "\xC3\xA9" + EncodeBlock(5, 6).substr(1), 5, 6},
        DecodeCase{"non-ASCII character inside x",
                   EncodeBlock(5, 6).substr(0, 57) + "\xC3\xA9" + EncodeBlock(5, 6).substr(58), -1,
                   -1}));

}  // namespace
