#include "platform/TextMeasurer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    "emoji-free ☆★♪",
};

TEST(TextMeasurer, CachedAndUncachedMeasurementsAgreeAcrossSizesAndFontSwitches) {
    TextMeasurer cached(TextMeasurer::Cache::On);
    TextMeasurer uncached(TextMeasurer::Cache::Off);
    const CommentFont small(11), medium(18), big(29);
    // Switching fonts between repeated texts exercises the cache's per-font lookup.
    for (int round = 0; round < 3; ++round) {
        for (const std::string& text : kTexts) {
            for (const CommentFont* font : {&medium, &big, &medium, &small}) {
                SCOPED_TRACE(text + " @" + std::to_string(font->PointSize()));
                EXPECT_EQ(cached.Measure(*font, text), uncached.Measure(*font, text));
            }
        }
    }
}

TEST(TextMeasurer, PointSizesMapToPixelsAt96Dpi) {
    TextMeasurer measurer;
    const TextExtent at24 = measurer.Measure(CommentFont(24), "こんにちは");
    const TextExtent at48 = measurer.Measure(CommentFont(48), "こんにちは");
    // 24 points at 96 dpi is a 32-pixel em (24 px at 72 dpi); five kana are a few ems wide.
    EXPECT_GE(at24.height, 32);
    EXPECT_GE(at24.width, 4 * 32);
    EXPECT_LE(at24.width, 5 * 32);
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
    EXPECT_GT(withBreaks.width, oneLine.width);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, oneLine.height);
}

TEST(TextMeasurer, InvalidUtf8AndEmbeddedNulAreMeasuredWithoutCrashing) {
    TextMeasurer measurer;
    const CommentFont font(18);
    const TextExtent invalid = measurer.Measure(font, "ab\xff\xfe\xc3");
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
    measurer.Close();
    EXPECT_FALSE(measurer.IsOpen());
    ASSERT_TRUE(measurer.Open());
    EXPECT_EQ(measurer.Measure(CommentFont(18), "reopen"), first);
    EXPECT_GT(first.width, 0);
}

}  // namespace
