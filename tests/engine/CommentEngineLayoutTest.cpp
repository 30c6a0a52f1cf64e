// Load-time layout: sizes for the picture, fonts, measuring, speed and shrink-to-fit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixedSizeMeasurer.h"
#include "comments/MailCommands.h"
#include "engine/CommentEngine.h"

namespace {

// Checks how the engine lays comments out as they are loaded: the sizes and gap that Prepare
// derives, the measuring and shrinking in AddComment, the order of the stored comments and the
// colour table. The tests that load a scene follow the order of a load: Prepare sets picture and
// scale, AllocateRows makes rows to match, AddComment measures and stores, and Rewind puts the
// cursor on the first comment. A measurer with a fixed answer makes widths and speeds exact; only
// the last test measures with the real font.
Comment MakeComment(const std::string& text, std::int32_t startMs = 1000) {
    Comment comment;
    comment.startMs = startMs;
    comment.endMs = startMs + kCommentDurationMs;
    comment.text = text;
    return comment;
}

// Scale and height go into Prepare; the sizes and the gap are the results expected from it.
struct ScaleCase {
    double scale;
    int height;
    int medium, big, small, gap;
};

class PrepareTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(PrepareTest, ScalesTheSizesTruncatingAndSetsTheGap) {
    const ScaleCase& c = GetParam();
    CommentEngine engine;
    engine.Prepare(640, c.height, c.scale);
    EXPECT_EQ(engine.ScaledSize(CommentSize::Medium), c.medium);
    EXPECT_EQ(engine.ScaledSize(CommentSize::Big), c.big);
    EXPECT_EQ(engine.ScaledSize(CommentSize::Small), c.small);
    EXPECT_EQ(engine.Gap(), c.gap);
    EXPECT_EQ(engine.PictureWidth(), 640);
    EXPECT_EQ(engine.PictureHeight(), c.height);
}

// Sizes are truncated, not rounded: Big at 1.5 is 29 x 1.5 = 43.5, giving 43. Each gap here equals
// height / 11 truncated, so it follows the height and not the scale: 540 / 11 = 49.09 gives 49,
// while 34 x 1.5 would give 51. The last case shows that Prepare itself lets a size reach 0.
INSTANTIATE_TEST_SUITE_P(
    Scales, PrepareTest,
    testing::Values(ScaleCase{0.5, 192, 9, 14, 5, 17}, ScaleCase{1.0, 384, 18, 29, 11, 34},
                    ScaleCase{1.5, 540, 27, 43, 16, 49}, ScaleCase{2.0, 768, 36, 58, 22, 69},
                    ScaleCase{0.3, 10, 5, 8, 3, 0}, ScaleCase{0.01, 1, 0, 0, 0, 0}));

TEST(CommentEngine, PrepareResetsCountersAndCommentsButKeepsFontsAndSettings) {
    CommentEngine engine;
    FixedSizeMeasurer measurer;
    engine.Prepare(512, 384, 1.0);
    engine.AllocateRows();
    // The address is kept to show that a second Prepare reuses the same font object.
    const CommentFont* font18 = &engine.GetFont(18);
    engine.AddComment(MakeComment("a"), CommentSize::Medium, measurer);
    // Non-zero counters and settings changed on purpose, so that a reset and a kept value can be
    // told apart.
    engine.Counters() = VideoInfo{5, 6, 7};
    engine.SetLimit(200);
    engine.SetShadow(false);

    engine.Prepare(1024, 768, 2.0);
    EXPECT_TRUE(engine.Comments().Empty());
    EXPECT_EQ(engine.Cursor(), engine.Comments().end());
    EXPECT_EQ(engine.Counters().commentCount, 0);
    EXPECT_EQ(engine.Counters().viewCount, 0);
    EXPECT_EQ(engine.Counters().mylistCount, 0);
    EXPECT_EQ(&engine.GetFont(18), font18);
    EXPECT_EQ(engine.Limit(), 200);
    EXPECT_FALSE(engine.Shadow());
    // Rows are replaced only by AllocateRows.
    EXPECT_EQ(engine.ScrollRows().size(), 384u);
    // Needed after each Prepare with a new height, or the rows still fit the former picture: 384
    // rows for a height of 768.
    engine.AllocateRows();
    EXPECT_EQ(engine.ScrollRows().size(), 768u);
    EXPECT_EQ(engine.TopRows().size(), 768u);
    EXPECT_EQ(engine.BottomRows().size(), 768u);
}

// Fonts are compared by address because stored comments point at them. f18 is read again after
// size 29 has been made, so adding a font must leave the earlier objects in place.
TEST(CommentEngine, GetFontGivesOneObjectPerPointSizeAndClampsBelowOnePoint) {
    CommentEngine engine;
    const CommentFont& f18 = engine.GetFont(18);
    EXPECT_EQ(&engine.GetFont(18), &f18);
    EXPECT_NE(&engine.GetFont(29), &f18);
    EXPECT_EQ(f18.PointSize(), 18);
    EXPECT_EQ(f18.Face(), kCommentFaceName);
    // 0 and -7 must give this very object, not merely another font of one point.
    const CommentFont& f1 = engine.GetFont(1);
    EXPECT_EQ(&engine.GetFont(0), &f1);
    EXPECT_EQ(&engine.GetFont(-7), &f1);
    EXPECT_EQ(f1.PointSize(), 1);
}

// measuredWidth is what the measurer reports at the full size; the expected values are those after
// any shrinking.
struct AddCase {
    const char* name;
    CommentSize size;
    int measuredWidth;
    int expectedPointSize;
    int expectedWidth;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of AddCase.
// A failing case is then shown by its name.
void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.name;
}

class AddCommentTest : public testing::TestWithParam<AddCase> {};

// Picture 512 x 384 at scale 1: Medium 18, Big 29, Small 11.
TEST_P(AddCommentTest, MeasuresOnceSetsSpeedAndShrinksOnlyWhatIsWiderThanThePicture) {
    const AddCase& c = GetParam();
    CommentEngine engine;
    engine.Prepare(512, 384, 1.0);
    engine.AllocateRows();
    FixedSizeMeasurer measurer({c.measuredWidth, 20});

    Comment& stored = engine.AddComment(MakeComment("text"), c.size, measurer);

    // ASSERT, because the next line reads element 0. A single measurement also means that the
    // width of a shrunk comment is set and not measured again.
    ASSERT_EQ(measurer.measuredPointSizes.size(), 1u);
    EXPECT_EQ(measurer.measuredPointSizes[0], engine.ScaledSize(c.size));
    ASSERT_NE(stored.font, nullptr);
    EXPECT_EQ(stored.font->PointSize(), c.expectedPointSize);
    EXPECT_EQ(stored.font, &engine.GetFont(c.expectedPointSize));
    EXPECT_EQ(stored.width, c.expectedWidth);
    // Height and speed keep the full-size measurement even when the font shrinks.
    EXPECT_EQ(stored.height, 20);
    // The distance is the picture plus the text's own width: for 100 pixels, (512 + 100) / 3000 =
    // 0.204.
    EXPECT_DOUBLE_EQ(stored.speed, (512.0 + c.measuredWidth) / 3000.0);
    // A new comment waits at the right edge, and row -1 marks that it has no row yet.
    EXPECT_EQ(stored.x, 512);
    EXPECT_EQ(stored.row, -1);
    EXPECT_EQ(engine.Comments().Size(), 1u);
}

// Only a width above 512 shrinks, so exactly 512 keeps its 18 points. The new size is trunc(size x
// 512 / measured): 11 x 512 / 2048 = 2.75 gives 2. The stored width becomes 512 in every shrunk
// case, even at the one-point floor.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AddCommentTest,
    testing::Values(AddCase{"mediumFits", CommentSize::Medium, 100, 18, 100},
                    AddCase{"bigFits", CommentSize::Big, 100, 29, 100},
                    AddCase{"smallFits", CommentSize::Small, 100, 11, 100},
                    AddCase{"exactlyPictureWide", CommentSize::Medium, 512, 18, 512},
                    // trunc(18 x 512 / 513) = 17
                    AddCase{"onePixelWider", CommentSize::Medium, 513, 17, 512},
                    // Big shrinks from the Big size: trunc(29 x 0.5) = 14, not Medium's 9.
                    AddCase{"bigTwiceWide", CommentSize::Big, 1024, 14, 512},
                    AddCase{"mediumTwiceWide", CommentSize::Medium, 1024, 9, 512},
                    AddCase{"smallFourTimesWide", CommentSize::Small, 2048, 2, 512},
                    // trunc(18 x 512 / 100000) = 0: the font never goes below 1 point.
                    AddCase{"farTooWide", CommentSize::Medium, 100000, 1, 512}));

// Big scales to trunc(29 x 0.01) = 0 and is raised to 1. The width of 10 fits the picture, so this
// is the floor for ordinary sizes, apart from the one for shrinking.
TEST(CommentEngine, TinyScaleGivesOnePointFontsInsteadOfZero) {
    CommentEngine engine;
    engine.Prepare(512, 384, 0.01);
    FixedSizeMeasurer measurer({10, 2});
    const Comment& stored = engine.AddComment(MakeComment("x"), CommentSize::Big, measurer);
    EXPECT_EQ(stored.font->PointSize(), 1);
}

TEST(CommentEngine, AddCommentKeepsFileOrderForEqualStartsAndRewindFindsTheFirst) {
    CommentEngine engine;
    engine.Prepare(512, 384, 1.0);
    engine.AllocateRows();
    FixedSizeMeasurer measurer;
    engine.AddComment(MakeComment("b1", 2000), CommentSize::Medium, measurer);
    engine.AddComment(MakeComment("neg", -100), CommentSize::Medium, measurer);
    engine.AddComment(MakeComment("a", 1000), CommentSize::Medium, measurer);
    engine.AddComment(MakeComment("b2", 2000), CommentSize::Medium, measurer);
    // Adding does not move the cursor off the end, so a load has to finish with Rewind.
    EXPECT_EQ(engine.Cursor(), engine.Comments().end());

    engine.Rewind();
    std::vector<std::string> order;
    // Walking from the cursor, not from the beginning, also proves that Rewind found the first
    // comment.
    for (auto it = engine.Cursor(); it != engine.Comments().end(); ++it) {
        order.emplace_back(it->second.text);
    }
    // b1 stays ahead of b2 as they were added in that order, and the negative start of -100 sorts
    // last, after 2000.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b1", "b2", "neg"}));

    engine.Clear();
    EXPECT_TRUE(engine.Comments().Empty());
    EXPECT_EQ(engine.Cursor(), engine.Comments().end());
}

TEST(CommentEngine, ColourTableMatchesTheMailCommands) {
    struct ColourCase {
        const char* mail;
        int red, green, blue;
    };
    // Each mail word goes through InterpretMail and then the engine's table, so a mismatch between
    // the two shows up here. The later names come in pairs that share a colour, such as truered
    // and red2.
    const ColourCase cases[] = {
        {"", 255, 255, 255},
        {"black", 0, 0, 0},
        {"red", 255, 0, 0},
        {"pink", 255, 128, 128},
        {"orange", 255, 204, 0},
        {"yellow", 255, 255, 0},
        {"green", 0, 255, 0},
        {"cyan", 0, 255, 255},
        {"blue", 0, 0, 255},
        {"purple", 192, 0, 255},
        {"niconicowhite", 204, 204, 153},
        {"white2", 204, 204, 153},
        {"truered", 204, 0, 51},
        {"red2", 204, 0, 51},
        {"passionorange", 255, 102, 0},
        {"orange2", 255, 102, 0},
        {"madyellow", 153, 153, 0},
        {"yellow2", 153, 153, 0},
        {"elementalgreen", 0, 204, 102},
        {"green2", 0, 204, 102},
        {"marineblue", 51, 255, 252},
        {"blue2", 51, 255, 252},
        {"nobleviolet", 102, 51, 204},
        {"purple2", 102, 51, 204},
    };
    CommentEngine engine;
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.mail);
        const CommentColour& colour = engine.Colour(InterpretMail(c.mail).colour);
        EXPECT_EQ(colour.red, c.red);
        EXPECT_EQ(colour.green, c.green);
        EXPECT_EQ(colour.blue, c.blue);
    }
    const CommentColour& shadow = engine.ShadowColour();
    EXPECT_EQ(shadow.red + shadow.green + shadow.blue, 0);
}

TEST(CommentEngine, RealFontLayoutShrinksAWideJapaneseTextToThePictureWidth) {
    CommentEngine engine;
    engine.Prepare(512, 384, 1.0);
    engine.AllocateRows();
    TextMeasurer measurer;
    ASSERT_TRUE(measurer.Open());
    // 40 repeats of two characters make 80, meant to be far wider than 512 pixels at 18 points.
    std::string wide;
    for (int i = 0; i < 40; ++i) wide += "弾幕";
    // This reference is read after another AddComment, so storing a comment must not move the
    // earlier ones.
    const Comment& narrow =
        engine.AddComment(MakeComment("こんにちは"), CommentSize::Medium, measurer);
    const Comment& shrunk = engine.AddComment(MakeComment(wide), CommentSize::Medium, measurer);
    measurer.Close();

    EXPECT_GT(narrow.width, 0);
    EXPECT_LT(narrow.width, 512);
    EXPECT_EQ(narrow.font->PointSize(), 18);
    // Exactly 512, since the shrunk width is assigned rather than taken from the smaller font.
    EXPECT_EQ(shrunk.width, 512);
    EXPECT_LT(shrunk.font->PointSize(), 18);
    EXPECT_GE(shrunk.font->PointSize(), 1);
    // Both texts are one line of the same 18-point font before shrinking.
    EXPECT_EQ(shrunk.height, narrow.height);
    // The speed uses the width before shrinking, which is above 512, so it must exceed 1024 /
    // 3000, about 0.341.
    EXPECT_GT(shrunk.speed, (512.0 + 512.0) / 3000.0);
}

}  // namespace
