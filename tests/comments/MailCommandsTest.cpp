/*
 * Feeds mail strings to InterpretMail and checks the size, colour and position it reads from them.
 * Commands are found as case-sensitive substrings, with no splitting at spaces, so "verysmallish"
 * gives Small, and whatever is not found stays Medium, White or Scroll. When several commands of
 * one kind occur, a fixed precedence decides, not their order in the string: "small big" is Big
 * and "blue red" is Red. One table covers the short strings, and a separate test covers very long
 * ones.
 */
#include "comments/MailCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using P = CommentPosition;
using S = CommentSize;
using C = CommentColourId;

struct MailCase {
    // A std::string and not a pointer, because one case holds a NUL byte: it passes the length 6
    // explicitly, where construction from a plain literal would stop after "sh".
    std::string mail;
    S size;
    C colour;
    P position;
};

// The quotes make the empty mail and stray spaces visible in a failure message.
void PrintTo(const MailCase& c, std::ostream* os) {
    *os << '"' << c.mail << '"';
}

class MailCommandsTest : public testing::TestWithParam<MailCase> {};

TEST_P(MailCommandsTest, GivesSizeColourAndPosition) {
    const MailCase& c = GetParam();
    const MailCommands result = InterpretMail(c.mail);
    // These checks are not fatal, so a wrong size does not hide what colour and position came out.
    EXPECT_EQ(result.size, c.size);
    EXPECT_EQ(result.colour, c.colour);
    EXPECT_EQ(result.position, c.position);
}

// A "ue" is judged where it stands in the string. "blueue" has a second one after that of blue and
// gives Top, while in "ubluee" the only one belongs to blue; cutting "blue" out before searching
// would leave "ue" and wrongly give Top. "true" gives Top because no "red" follows to make it
// truered. Among colours, a plain basic name beats a two-part one even when it comes later, as in
// "niconicowhite black", yet the red inside "red2" does not count as Red.
INSTANTIATE_TEST_SUITE_P(
    Mail, MailCommandsTest,
    testing::Values(MailCase{"", S::Medium, C::White, P::Scroll},
                    MailCase{"184", S::Medium, C::White, P::Scroll},
                    // Size: big wins over small; found inside longer words; case matters.
                    MailCase{"red big", S::Big, C::Red, P::Scroll},
                    MailCase{"shita small", S::Small, C::White, P::Bottom},
                    MailCase{"small big", S::Big, C::White, P::Scroll},
                    MailCase{"verysmallish", S::Small, C::White, P::Scroll},
                    MailCase{"BIG RED UE SHITA", S::Medium, C::White, P::Scroll},
                    // Two-part names are not taken for the basic colour they contain.
                    MailCase{"red2", S::Medium, C::TrueRed, P::Scroll},
                    MailCase{"truered", S::Medium, C::TrueRed, P::Scroll},
                    MailCase{"purple2", S::Medium, C::NobleViolet, P::Scroll},
                    MailCase{"blue2", S::Medium, C::MarineBlue, P::Scroll},
                    MailCase{"marineblue", S::Medium, C::MarineBlue, P::Scroll},
                    MailCase{"orange2", S::Medium, C::PassionOrange, P::Scroll},
                    MailCase{"passionorange", S::Medium, C::PassionOrange, P::Scroll},
                    MailCase{"yellow2", S::Medium, C::MadYellow, P::Scroll},
                    MailCase{"madyellow", S::Medium, C::MadYellow, P::Scroll},
                    MailCase{"green2", S::Medium, C::ElementalGreen, P::Scroll},
                    MailCase{"elementalgreen", S::Medium, C::ElementalGreen, P::Scroll},
                    MailCase{"white2", S::Medium, C::NiconicoWhite, P::Scroll},
                    MailCase{"niconicowhite", S::Medium, C::NiconicoWhite, P::Scroll},
                    MailCase{"nobleviolet", S::Medium, C::NobleViolet, P::Scroll},
                    MailCase{"pink", S::Medium, C::Pink, P::Scroll},
                    MailCase{"orange", S::Medium, C::Orange, P::Scroll},
                    MailCase{"yellow", S::Medium, C::Yellow, P::Scroll},
                    MailCase{"green", S::Medium, C::Green, P::Scroll},
                    MailCase{"cyan", S::Medium, C::Cyan, P::Scroll},
                    MailCase{"blue", S::Medium, C::Blue, P::Scroll},
                    MailCase{"purple", S::Medium, C::Purple, P::Scroll},
                    MailCase{"black", S::Medium, C::Black, P::Scroll},
                    MailCase{"white", S::Medium, C::White, P::Scroll},
                    // The earlier test in the order decides.
                    MailCase{"blue red", S::Medium, C::Red, P::Scroll},
                    MailCase{"niconicowhite black", S::Medium, C::Black, P::Scroll},
                    MailCase{"nobleviolet red", S::Medium, C::Red, P::Scroll},
                    MailCase{"purple2 pink", S::Medium, C::Pink, P::Scroll},
                    // Position: "ue" counts except as the ue of blue or truered; ue beats shita.
                    MailCase{"ue", S::Medium, C::White, P::Top},
                    MailCase{"shita", S::Medium, C::White, P::Bottom},
                    MailCase{"ue shita", S::Medium, C::White, P::Top},
                    MailCase{"blue ue", S::Medium, C::Blue, P::Top},
                    MailCase{"blue shita", S::Medium, C::Blue, P::Bottom},
                    MailCase{"truered shita", S::Medium, C::TrueRed, P::Bottom},
                    MailCase{"marineblue", S::Medium, C::MarineBlue, P::Scroll},
                    MailCase{"blueue", S::Medium, C::Blue, P::Top},
                    MailCase{"ubluee", S::Medium, C::Blue, P::Scroll},
                    MailCase{"true", S::Medium, C::White, P::Top},
                    MailCase{"queue", S::Medium, C::White, P::Top},
                    MailCase{"big ue red", S::Big, C::Red, P::Top},
                    // Bytes that are not a command's: an embedded NUL splits "shita".
                    MailCase{std::string("sh\0ita", 6), S::Medium, C::White, P::Scroll},
                    MailCase{"\xff\xfe\x80 small", S::Small, C::White, P::Scroll}));

// The first string is 800,000 bytes with 200,000 occurrences of "ue", each of them part of a blue,
// so the search has to pass over every one before it can answer Scroll.
TEST(InterpretMail, HandlesMailOfAnyLength) {
    std::string repeatedBlue;
    for (int i = 0; i < 200000; ++i) repeatedBlue += "blue";
    MailCommands result = InterpretMail(repeatedBlue);
    EXPECT_EQ(result.colour, C::Blue);
    EXPECT_EQ(result.position, P::Scroll);

    // Only the very last two bytes make the difference, so a search that gives up after some
    // number of rejected matches would fail here.
    result = InterpretMail(repeatedBlue + "ue");
    EXPECT_EQ(result.position, P::Top);

    // All three commands sit behind a mebibyte of filler, which shows that no part of the mail is
    // cut off before the search.
    const std::string longMail = std::string(1 << 20, 'x') + "shita small yellow2";
    result = InterpretMail(longMail);
    EXPECT_EQ(result.size, S::Small);
    EXPECT_EQ(result.colour, C::MadYellow);
    EXPECT_EQ(result.position, P::Bottom);
}

}  // namespace
