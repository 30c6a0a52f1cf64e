// Integer attributes of the comment file: the string-to-long rules with a 32-bit long.

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "comments/CommentFileInteger.h"

namespace {

// Checks that ParseCommentFileInteger turns attribute texts into 32-bit values by the
// string-to-long rules. The rows of the table at the end are parameters of one fixture, so a wrong
// row fails as a test of its own, and PrintTo puts its text into the output.
struct IntegerCase {
    std::string text;
    std::int32_t value;
};

// Control characters written as \xNN, so that test names stay on one line.
void PrintTo(const IntegerCase& c, std::ostream* out) {
    *out << '"';
    // Unsigned, so that bytes from 0x80 up cannot turn negative and pass the test for control
    // characters.
    for (unsigned char ch : c.text) {
        if (ch < 0x20) {
            const char digits[] = "0123456789abcdef";
            *out << "\\x" << digits[ch >> 4] << digits[ch & 15];
        } else {
            *out << ch;
        }
    }
    *out << '"';
}

class CommentFileIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(CommentFileIntegerTest, ReadsLikeStringToLong) {
    EXPECT_EQ(ParseCommentFileInteger(GetParam().text), GetParam().value)
        << "text: \"" << GetParam().text << "\"";
}

// Leading ASCII white space is skipped, then one sign and the digits up to the first other
// character count; no digit gives 0. Out of range clamps: 2147483648 gives INT32_MAX. The no-break
// space literal is split because \xa05 would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommentFileIntegerTest,
    testing::Values(IntegerCase{"", 0}, IntegerCase{"150", 150}, IntegerCase{"0", 0},
                    IntegerCase{"007", 7}, IntegerCase{" -5", -5}, IntegerCase{"\t\n\v\f\r 42", 42},
                    IntegerCase{"+12", 12}, IntegerCase{"12abc", 12}, IntegerCase{"12 34", 12},
                    IntegerCase{"1.9", 1}, IntegerCase{"1e5", 1}, IntegerCase{"abc", 0},
                    IntegerCase{"-", 0}, IntegerCase{"+-1", 0}, IntegerCase{"- 5", 0},
                    IntegerCase{"0x1A", 0}, IntegerCase{"１２", 0},
                    IntegerCase{"\xc2\xa0"
                                "5",
                                0},
                    IntegerCase{"2147483647", INT32_MAX}, IntegerCase{"2147483648", INT32_MAX},
                    IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"-2147483649", INT32_MIN},
                    IntegerCase{"99999999999999999999999999", INT32_MAX},
                    IntegerCase{"-99999999999999999999999999", INT32_MIN},
                    IntegerCase{"00000000000000000000000000012", 12},
                    IntegerCase{"2147483646x", 2147483646}));

}  // namespace
