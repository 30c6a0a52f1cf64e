/*
 * Checks the pixel sizes TextMeasurer reports for comment text, mainly by comparing an object that
 * remembers results with one that has its cache off; the two must agree for each text and font
 * tried. Hand-picked texts come first, then a repeatable random corpus. The remaining tests check
 * the scale, the single-line rule, broken input, and opening and closing. Measure opens the
 * measurer by itself, so the tests can call it on a new object.
 */
#include "platform/TextMeasurer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Texts where a character's width could depend on its neighbours or on another font:
// ligatures, kerning pairs, tabs, combining marks, separators, emoji, characters the comment
// font lacks, invalid UTF-8.
const std::vector<std::string> kTexts = {
    "",
    "w",
    "wwwwwwwwww",
    "8888888888888",
    "こんにちは",
    "草",
    "弾幕薄いよ！何やってんの！",
    "Mixed 日本語 and ASCII",
    "ｷﾀ━━━(ﾟ∀ﾟ)━━━!!",
    "☆★♪ ♫ ♬",
    "office fi ffi fl AV To Wa LT Yo",
    "a\tb\tc",
    "か\xE3\x82\x99き\xE3\x82\x9A",
    "e\xCC\x81 n\xCC\x83",
    "soft\xC2\xADhyphen",
    "line\xE2\x80\xA8sep",
    "zero\xE2\x80\x8Bwidth",
    "\xE2\x80\xAE\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A",
    "emoji \xF0\x9F\x98\x80 \xE2\x98\x95 #\xEF\xB8\x8F\xE2\x83\xA3",
    "简体字这个们",
    "한국어",
    "Ελληνικά Кириллица",
    "\xff\xfe broken",
    "ﾊﾞｶ ｶﾞｯ",
};

TEST(TextMeasurer, CachedAndUncachedMeasurementsAgreeAcrossSizesAndFontSwitches) {
    TextMeasurer cached(TextMeasurer::Cache::On);
    TextMeasurer uncached(TextMeasurer::Cache::Off);
    const CommentFont small(11), medium(18), big(29);
    // Switching fonts between repeated texts exercises the cache's per-font lookup.
    for (int round = 0; round < 3; ++round) {
        for (const std::string& text : kTexts) {
            // Medium is measured again right after big, so a lookup by text alone would answer
            // with big's extent. From the second round on, each pair of text and size has been
            // seen before.
            for (const CommentFont* font : {&medium, &big, &medium, &small}) {
                SCOPED_TRACE(text + " @" + std::to_string(font->PointSize()));
                EXPECT_EQ(cached.Measure(*font, text), uncached.Measure(*font, text));
            }
        }
    }
}

// A random corpus over the characters comments use most, mixed with ones that need the whole
// text laid out; the remembered results must equal laying out every text whole.
TEST(TextMeasurer, RememberedResultsEqualWholeTextLayoutOnARandomCorpus) {
    // First and last code point, both included. None of the ranges touches the surrogates D800 to
    // DFFF, so every character drawn can be encoded as valid UTF-8.
    const std::vector<std::pair<char32_t, char32_t>> ranges = {
        {0x20, 0x7E},     {0xA0, 0xFF},     {0x2010, 0x203F},  {0x2190, 0x22FF}, {0x2460, 0x26FF},
        {0x3000, 0x30FF}, {0x3200, 0x33FF}, {0x4E00, 0x9FFF},  {0xF900, 0xFAFF}, {0xFF01, 0xFFEF},
        {0x0300, 0x036F}, {0xAC00, 0xACFF}, {0x1F600, 0x1F64F}};
    // The standard fixes the sequence of mt19937 for a given seed, so a failing text turns up
    // again on the next run. Taking remainders keeps that true across libraries, whose
    // distributions may differ.
    std::mt19937 random(12345);
    TextMeasurer remembered(TextMeasurer::Cache::On);
    TextMeasurer whole(TextMeasurer::Cache::Off);
    for (int size : {1, 5, 11, 18, 22, 29, 36, 58}) {
        const CommentFont font(size);
        for (int i = 0; i < 300; ++i) {
            std::u32string text;
            const int length = 1 + static_cast<int>(random() % 30);
            // Mostly one range per text, as comments are; sometimes any mix.
            const bool mixed = random() % 3 == 0;
            auto range = ranges[random() % ranges.size()];
            for (int k = 0; k < length; ++k) {
                if (mixed) range = ranges[random() % ranges.size()];
                // The + 1 makes the last code point reachable: for 0x20 to 0x7E the remainder is 0
                // to 94, and 0x20 + 94 is 0x7E.
                text += static_cast<char32_t>(range.first +
                                              random() % (range.second - range.first + 1));
            }
            std::string utf8;
            for (char32_t c : text) {
                if (c < 0x80) {
                    utf8 += static_cast<char>(c);
                } else if (c < 0x800) {
                    // Two bytes, the upper bits first: U+00E9 gives C3 A9.
                    utf8 += static_cast<char>(0xC0 | (c >> 6));
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                } else if (c < 0x10000) {
                    // Three bytes of 4, 6 and 6 bits: U+3042 gives E3 81 82.
                    utf8 += static_cast<char>(0xE0 | (c >> 12));
                    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    // Four bytes of 3, 6, 6 and 6 bits: U+1F600 gives F0 9F 98 80.
                    utf8 += static_cast<char>(0xF0 | (c >> 18));
                    utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            // Stops at the first difference, as one cause could otherwise fail many of the 2400
            // texts.
            ASSERT_EQ(remembered.Measure(font, utf8), whole.Measure(font, utf8))
                << "size " << size << " text [" << utf8 << "]";
        }
    }
}

TEST(TextMeasurer, PointSizesMapToPixelsAt96Dpi) {
    TextMeasurer measurer;
    const TextExtent at24 = measurer.Measure(CommentFont(24), "こんにちは");
    const TextExtent at48 = measurer.Measure(CommentFont(48), "こんにちは");
    // 24 points at 96 dpi is a 32-pixel em (24 px at 72 dpi); five kana are a few ems wide.
    EXPECT_GE(at24.height, 32);
    // The bounds are 128 and 160 pixels. At 72 dpi five kana would take at most 5 * 24 = 120 and
    // miss the lower one.
    EXPECT_GE(at24.width, 4 * 32);
    EXPECT_LE(at24.width, 5 * 32);
    // The slack of 4 pixels allows for rounding at each size.
    EXPECT_NEAR(at48.width, 2 * at24.width, 4);
    EXPECT_NEAR(at48.height, 2 * at24.height, 4);
}

TEST(TextMeasurer, MeasuresOneLineWhateverTheTextHolds) {
    TextMeasurer measurer;
    const CommentFont font(18);
    const TextExtent oneLine = measurer.Measure(font, "abcd");
    const TextExtent withBreaks = measurer.Measure(font, "ab\ncd\r\nef");
    const TextExtent empty = measurer.Measure(font, "");
    EXPECT_EQ(withBreaks.height, oneLine.height);
    // The characters after the breaks must add to the width; a measurement that stopped at the
    // first break would be narrower than "abcd".
    EXPECT_GT(withBreaks.width, oneLine.width);
    EXPECT_EQ(empty.width, 0);
    // An empty text still has the height of a line.
    EXPECT_EQ(empty.height, oneLine.height);
}

TEST(TextMeasurer, InvalidUtf8AndEmbeddedNulAreMeasuredWithoutCrashing) {
    TextMeasurer measurer;
    const CommentFont font(18);
    const TextExtent invalid = measurer.Measure(font, "ab\xff\xfe\xc3");
    // The explicit length keeps the characters after the NUL; built from the literal alone, the
    // string would end at "ab".
    const TextExtent withNul = measurer.Measure(font, std::string("ab\0cd", 5));
    EXPECT_GT(invalid.width, measurer.Measure(font, "ab").width);
    EXPECT_GT(withNul.width, measurer.Measure(font, "ab").width);
}

TEST(TextMeasurer, OpensOnDemandAndCanBeReopenedAfterClose) {
    TextMeasurer measurer;
    EXPECT_FALSE(measurer.IsOpen());
    const TextExtent first = measurer.Measure(CommentFont(18), "reopen");
    EXPECT_TRUE(measurer.IsOpen());
    measurer.Close();
    // Closing twice in a row must do no harm.
    measurer.Close();
    EXPECT_FALSE(measurer.IsOpen());
    ASSERT_TRUE(measurer.Open());
    // The same extent after reopening shows that closing does not change later results.
    EXPECT_EQ(measurer.Measure(CommentFont(18), "reopen"), first);
    // Rules out that the two extents agree only because both are empty.
    EXPECT_GT(first.width, 0);
}

}  // namespace
