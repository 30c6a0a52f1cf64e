// The drawing pass: which comments it visits and draws (visibility, cursor, limit), what it
// leaves alone, how shadows and overlaps look, and the life of the sprite cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "CommentDrawingTestImages.h"
#include "FixedSizeEngineTest.h"
#include "engine/CommentEngine.h"
#include "platform/Fonts.h"

namespace {

// A 512 x 384 picture at scale 1 with comments of a fixed measured size.
class DrawingPassTest : public FixedSizeEngineTest {
  protected:
    Comment& Add(std::int32_t startMs, const std::string& text,
                 CommentPosition position = CommentPosition::Scroll) {
        return AddSized(startMs, text, position);
    }

    std::string CursorText() const {
        return engine.Cursor() == engine.Comments().end()
                   ? "(end)"
                   : std::string(engine.Cursor()->second.text);
    }
};

struct VisibilityCase {
    std::int64_t t;
    std::vector<std::string> visible;
    std::string cursor;
};

// Z lasts 0..3000, A 1000..4000, B 5000..8000: both ends are excluded, the cursor moves to a
// comment only once its end lies before t.
TEST_F(DrawingPassTest, VisibleOnlyStrictlyBetweenStartAndEndAndCursorFollowsEndedComments) {
    const VisibilityCase cases[] = {
        {999, {"Z"}, "Z"},  {1000, {"Z"}, "Z"}, {1001, {"Z", "A"}, "Z"},
        {3000, {"A"}, "Z"}, {3001, {"A"}, "Z"}, {4000, {}, "Z"},
        {4001, {}, "A"},    {5001, {"B"}, "A"}, {8001, {}, "B"},
    };
    Add(0, "Z");
    Add(1000, "A");
    Add(5000, "B");
    for (const VisibilityCase& c : cases) {
        engine.Rewind();
        EXPECT_EQ(Visit(c.t), c.visible) << "t=" << c.t;
        EXPECT_EQ(CursorText(), c.cursor) << "t=" << c.t;
    }
}

TEST_F(DrawingPassTest, DrawingAPassDrawsExactlyTheCommentsItVisits) {
    const std::int64_t times[] = {1000, 1001, 3000, 4000, 5001};
    Add(0, "Z");
    Add(1000, "A");
    Add(5000, "B");
    Surface picture = MakeSurface(kWidth, kHeight);
    cairo_t* cr = cairo_create(picture.get());
    for (std::int64_t t : times) {
        engine.Rewind();
        const std::size_t visited = Visit(t).size();
        engine.Rewind();
        engine.DrawComments(t, cr);
        // Every visited comment (all texts differ) was drawn from a sprite of its own.
        EXPECT_EQ(engine.Sprites().DrawnLastPass(), visited) << "t=" << t;
    }
    cairo_destroy(cr);
}

struct LimitCase {
    int limit;
    int visible;
    int drawn;
};

TEST_F(DrawingPassTest, LimitIsCountedAfterDrawingSoOneMoreIsDrawn) {
    const LimitCase cases[] = {{100, 150, 101}, {200, 250, 201}, {100, 50, 50},
                               {100, 101, 101}, {1, 5, 2},       {-3, 5, 1}};
    for (const LimitCase& c : cases) {
        engine.Clear();
        for (int i = 0; i < c.visible; ++i) Add(i, "c" + std::to_string(i));
        engine.Rewind();
        engine.SetLimit(c.limit);
        const std::vector<std::string> visited = Visit(1000);
        ASSERT_EQ(static_cast<int>(visited.size()), c.drawn) << "limit " << c.limit;
        // The earliest comments are drawn and placed; the rest keep row -1.
        int i = 0;
        for (const auto& entry : engine.Comments()) {
            const bool drawn = i < c.drawn;
            if (drawn) {
                EXPECT_EQ(visited[i], entry.second.text);
            }
            EXPECT_EQ(entry.second.row >= 0, drawn) << "limit " << c.limit << " comment " << i;
            ++i;
        }
    }
}

TEST_F(DrawingPassTest, CommentsBeyondTheLimitGetRowsInALaterPassWithinIt) {
    for (int i = 0; i < 101; ++i) Add(100, "early" + std::to_string(i));
    for (int i = 0; i < 49; ++i) Add(2000, "late" + std::to_string(i));
    engine.Rewind();
    Surface picture = MakeSurface(kWidth, kHeight);
    cairo_t* cr = cairo_create(picture.get());

    engine.DrawComments(2500, cr);
    EXPECT_EQ(engine.Sprites().DrawnLastPass(), 101u);
    for (const auto& entry : engine.Comments()) {
        EXPECT_EQ(entry.second.row >= 0, entry.second.startMs == 100) << entry.second.text;
    }
    engine.DrawComments(3200, cr);  // the early ones have ended
    EXPECT_EQ(engine.Sprites().DrawnLastPass(), 49u);
    for (const auto& entry : engine.Comments()) EXPECT_GE(entry.second.row, 0);
    cairo_destroy(cr);
}

struct UntouchedCase {
    const char* name;
    int limit;
    bool withComments;
};

// Limit 0 and an empty list return at once: rows, comments, cursor and picture stay as they are.
TEST_F(DrawingPassTest, LimitZeroOrNoCommentsTouchesNothing) {
    const UntouchedCase cases[] = {{"limit 0", 0, true}, {"empty list", 100, false}};
    for (const UntouchedCase& c : cases) {
        engine.Clear();
        if (c.withComments) {
            Comment& placed = Add(0, "placed");
            placed.row = 40;
            placed.x = 77;
            Add(500, "unplaced");
            engine.Rewind();
        }
        engine.SetLimit(c.limit);
        std::fill(engine.TopRows().begin(), engine.TopRows().end(), 1);
        std::fill(engine.ScrollRows().begin(), engine.ScrollRows().begin() + 10, 1);
        const auto before = engine.Cursor();
        Surface picture = MakeSurface(kWidth, kHeight);
        PaintBackground(picture.get());
        const std::vector<std::uint32_t> pixels = Pixels(picture.get());

        cairo_t* cr = cairo_create(picture.get());
        engine.DrawComments(1000, cr);
        cairo_destroy(cr);
        EXPECT_FALSE(engine.PlaceVisibleComments(1000, nullptr)) << c.name;

        EXPECT_EQ(Pixels(picture.get()), pixels) << c.name;
        EXPECT_TRUE(std::all_of(engine.TopRows().begin(), engine.TopRows().end(),
                                [](std::uint8_t r) { return r == 1; }))
            << c.name;
        EXPECT_EQ(std::count(engine.ScrollRows().begin(), engine.ScrollRows().end(), 1), 10)
            << c.name;
        EXPECT_TRUE(engine.Cursor() == before) << c.name;
        for (const auto& entry : engine.Comments()) {
            const bool placed = entry.second.text == "placed";
            EXPECT_EQ(entry.second.row, placed ? 40 : -1) << c.name;
            EXPECT_EQ(entry.second.x, placed ? 77 : kWidth) << c.name;
        }
        EXPECT_EQ(engine.Sprites().Size(), 0u) << c.name;
    }
}

TEST_F(DrawingPassTest, APassRebuildsTheRowsFromTheCommentsVisibleNow) {
    Add(0, "top", CommentPosition::Top);
    engine.Rewind();
    std::fill(engine.BottomRows().begin(), engine.BottomRows().end(), 1);
    std::fill(engine.ScrollRows().begin(), engine.ScrollRows().end(), 1);
    EXPECT_TRUE(engine.PlaceVisibleComments(100, nullptr));
    EXPECT_EQ(std::count(engine.BottomRows().begin(), engine.BottomRows().end(), 1), 0);
    EXPECT_EQ(std::count(engine.ScrollRows().begin(), engine.ScrollRows().end(), 1), 0);
    EXPECT_EQ(std::count(engine.TopRows().begin(), engine.TopRows().end(), 1), 20);
}

// Starts 0, 1000, 2000, 5000, 6000 (each 3000 ms): passes at rising times, then a seek back.
TEST_F(DrawingPassTest, CursorSkipsEndedCommentsButNeverAVisibleOne) {
    for (int start : {0, 1000, 2000, 5000, 6000}) Add(start, std::to_string(start));
    engine.Rewind();
    struct Step {
        std::int64_t t;
        std::vector<std::string> visible;
        std::string cursor;
    };
    const Step steps[] = {
        {3500, {"1000", "2000"}, "0"},
        {4500, {"2000"}, "1000"},
        {5500, {"5000"}, "2000"},
        // Seeking back without a rewind: comments before the cursor stay hidden.
        {1500, {}, "2000"},
        {2500, {"2000"}, "2000"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Visit(step.t), step.visible) << "t=" << step.t;
        EXPECT_EQ(CursorText(), step.cursor) << "t=" << step.t;
    }
    engine.Rewind();
    EXPECT_EQ(Visit(1500), (std::vector<std::string>{"0", "1000"}));
}

TEST_F(DrawingPassTest, NegativeStartSortsLastAndIsReachedOnlyAfterEveryOtherStarted) {
    Add(-500, "negative");
    Add(1000, "A");
    engine.Rewind();
    // Before A starts the walk stops at A; once A has started it goes on to the negative one,
    // which is visible until its end at 2500.
    EXPECT_EQ(Visit(500), (std::vector<std::string>{}));
    EXPECT_EQ(Visit(1500), (std::vector<std::string>{"A", "negative"}));
    EXPECT_EQ(Visit(2600), (std::vector<std::string>{"A"}));
}

// ---- Pictures drawn with the IPA font ----

class DrawingPictureTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(InstallFontAliases());
        engine.Prepare(200, 100, 1.0);
        engine.AllocateRows();
    }

    // A comment of the given look that stands where it is put (a position the pass does not
    // place), so tests can lay comments over each other.
    Comment& AddAt(int x, int row, CommentColourId colour, const std::string& text = "■",
                   std::int32_t startMs = 0) {
        TextMeasurer measurer;
        Comment comment;
        comment.startMs = startMs;
        comment.endMs = startMs + kCommentDurationMs;
        comment.text = text;
        comment.colour = &engine.Colour(colour);
        comment.position = static_cast<CommentPosition>(7);
        Comment& added = engine.AddComment(comment, CommentSize::Big, measurer);
        added.x = x;
        added.row = row;
        return added;
    }

    Surface Draw(std::int64_t t = 100) {
        engine.Rewind();
        Surface picture = MakeSurface(200, 100);
        PaintBackground(picture.get());
        cairo_t* cr = cairo_create(picture.get());
        engine.DrawComments(t, cr);
        cairo_destroy(cr);
        return picture;
    }

    struct Box {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    };

    // The pixels that differ from the bare background.
    static Box ChangedBox(cairo_surface_t* picture) {
        Surface background = MakeSurface(200, 100);
        PaintBackground(background.get());
        Box box;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (PixelAt(picture, x, y) == PixelAt(background.get(), x, y)) continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        }
        return box;
    }

    CommentEngine engine;
};

struct ShadowCase {
    CommentColourId colour;
    bool shadow;
};

// The shadow is one black copy one pixel right and down, under the text: the drawn area grows
// by exactly one pixel to the right and at the bottom, and the text itself stays on top.
TEST_F(DrawingPictureTest, ShadowIsOneBlackCopyOnePixelRightAndDownUnderTheText) {
    const ShadowCase cases[] = {{CommentColourId::White, true},
                                {CommentColourId::White, false},
                                {CommentColourId::Black, true},
                                {CommentColourId::Black, false},
                                {CommentColourId::Red, true}};
    // The top-left quadrant of the background is (64, 64, 64).
    for (const ShadowCase& c : cases) {
        engine.Clear();
        AddAt(20, 10, c.colour);
        engine.SetShadow(false);
        const Box plain = ChangedBox(Draw().get());
        ASSERT_GE(plain.right, plain.left);
        engine.SetShadow(c.shadow);
        Surface picture = Draw();
        const Box drawn = ChangedBox(picture.get());
        const int grow = c.shadow ? 1 : 0;
        EXPECT_EQ(drawn.left, plain.left);
        EXPECT_EQ(drawn.top, plain.top);
        EXPECT_EQ(drawn.right, plain.right + grow);
        EXPECT_EQ(drawn.bottom, plain.bottom + grow);

        const CommentColour& own = engine.Colour(c.colour);
        const Rgb text{own.red, own.green, own.blue};
        const int midY = (plain.top + plain.bottom) / 2;
        const int midX = (plain.left + plain.right) / 2;
        // The middle of the filled square is the text's colour, shadow or not.
        EXPECT_EQ(PixelAt(picture.get(), midX, midY), text);
        // Just beyond the text's right edge: darkened by the shadow, or the bare background.
        const Rgb beyond = PixelAt(picture.get(), plain.right + 1, midY);
        if (c.shadow) {
            EXPECT_LT(std::max({beyond.red, beyond.green, beyond.blue}), 64);
        } else {
            EXPECT_EQ(beyond, (Rgb{64, 64, 64}));
        }
    }
}

// Blue stands one pixel up and left of red, so blue's shadow lies exactly on red: whichever is
// later in the list covers the other, shadow included. At red's last fully covered column,
// blue's shadow covers fully and blue's text at most partly, so no red is left there.
TEST_F(DrawingPictureTest, LaterCommentAndItsShadowCoverEarlierOnes) {
    AddAt(20, 10, CommentColourId::Red);
    engine.SetShadow(false);
    Surface alone = Draw();
    const Box box = ChangedBox(alone.get());
    const int midY = (box.top + box.bottom) / 2;
    int fullRight = box.right;
    while (fullRight > box.left && !(PixelAt(alone.get(), fullRight, midY) == Rgb{255, 0, 0})) {
        --fullRight;
    }
    ASSERT_GT(fullRight, box.left);

    struct OrderCase {
        bool redFirst;
        int redChannel;
    };
    const OrderCase cases[] = {{true, 0}, {false, 255}};
    for (const OrderCase& c : cases) {
        engine.Clear();
        engine.SetShadow(true);
        if (c.redFirst) {
            AddAt(20, 10, CommentColourId::Red);
            AddAt(19, 9, CommentColourId::Blue);
        } else {
            AddAt(19, 9, CommentColourId::Blue);
            AddAt(20, 10, CommentColourId::Red);
        }
        Surface picture = Draw();
        EXPECT_EQ(PixelAt(picture.get(), fullRight, midY).red, c.redChannel)
            << (c.redFirst ? "red first" : "blue first");
    }
}

TEST_F(DrawingPictureTest, CommentsWithTheSameStartAreDrawnInFileOrder) {
    AddAt(20, 10, CommentColourId::Red, "■", 50);
    AddAt(20, 10, CommentColourId::Green, "■", 50);
    engine.SetShadow(false);
    Surface picture = Draw();
    const Box box = ChangedBox(picture.get());
    EXPECT_EQ(PixelAt(picture.get(), (box.left + box.right) / 2, (box.top + box.bottom) / 2),
              (Rgb{0, 255, 0}));
}

// ---- The sprite cache ----

// Sprites are keyed by look: made once, shared by identical comments, and still there when
// playback seeks back to comments that had ended.
TEST_F(DrawingPictureTest, SpritesAreMadeOncePerLookAndOutliveTheirComments) {
    AddAt(10, 10, CommentColourId::White, "一", 0);
    AddAt(10, 40, CommentColourId::White, "二", 1000);
    AddAt(10, 70, CommentColourId::White, "三", 5000);
    AddAt(60, 70, CommentColourId::White, "三", 5500);  // the same look as the one before
    AddAt(90, 70, CommentColourId::Red, "三", 5500);    // another colour: a look of its own
    Surface picture = MakeSurface(200, 100);
    cairo_t* cr = cairo_create(picture.get());
    struct Step {
        std::int64_t t;
        std::size_t drawn;
        std::size_t held;
        std::uint64_t rendered;
    };
    const Step steps[] = {
        {500, 1, 1, 1},  {1500, 2, 2, 2}, {3500, 1, 2, 2},
        {4500, 0, 2, 2}, {6000, 2, 4, 4}, {500, 1, 4, 4},  // a seek back renders nothing
    };
    for (const Step& step : steps) {
        engine.Rewind();
        engine.DrawComments(step.t, cr);
        EXPECT_EQ(engine.Sprites().DrawnLastPass(), step.drawn) << "t=" << step.t;
        EXPECT_EQ(engine.Sprites().Size(), step.held) << "t=" << step.t;
        EXPECT_EQ(engine.Sprites().RenderCount(), step.rendered) << "t=" << step.t;
    }
    // A reload of the same comments finds their sprites.
    engine.Clear();
    AddAt(10, 40, CommentColourId::White, "二", 1000);
    engine.Rewind();
    engine.DrawComments(1500, cr);
    EXPECT_EQ(engine.Sprites().RenderCount(), 4u);
    cairo_destroy(cr);
}

// Over its budget the cache frees the sprites drawn longest ago, never one the current pass
// drew, and draws a freed look again when it comes back.
TEST_F(DrawingPictureTest, SpriteBudgetFreesTheLeastRecentlyDrawnFirst) {
    // One text in three colours: three looks of exactly the same size.
    const Comment& a = AddAt(10, 10, CommentColourId::White, "甲");
    const Comment& b = AddAt(10, 40, CommentColourId::Red, "甲");
    const Comment& c = AddAt(10, 70, CommentColourId::Cyan, "甲");
    Surface picture = MakeSurface(200, 100);
    cairo_t* cr = cairo_create(picture.get());
    const CommentColour& black = engine.ShadowColour();
    const auto pass = [&](CommentSpriteCache& cache, std::vector<const Comment*> drawn) {
        cache.BeginPass(cr);
        for (const Comment* comment : drawn) cache.Draw(*comment, true, black);
        cache.EndPass();
    };
    // Learn what one sprite takes, then allow a little more than two.
    CommentSpriteCache probe;
    pass(probe, {&a});
    const std::size_t one = probe.Bytes();
    ASSERT_GT(one, 0u);

    CommentSpriteCache cache(one * 2 + one / 2);
    pass(cache, {&a, &b, &c});  // over budget, but all three were drawn in this pass
    EXPECT_EQ(cache.Size(), 3u);
    pass(cache, {&b});  // a and c are older than b; a was drawn first, so c is newer
    EXPECT_EQ(cache.Size(), 2u);
    pass(cache, {&c});
    EXPECT_EQ(cache.RenderCount(), 3u) << "b and c were kept";
    pass(cache, {&a});
    EXPECT_EQ(cache.RenderCount(), 4u) << "a was freed first";
    EXPECT_LE(cache.Bytes(), one * 2 + one / 2);

    CommentSpriteCache tiny(1);
    pass(tiny, {&a, &b});
    pass(tiny, {&c});
    EXPECT_EQ(tiny.Size(), 1u) << "only the current pass's sprite stays";
    cairo_destroy(cr);
}

// A sprite not drawn for more than the idle passes, or for longer than the idle time, is freed
// even far under the byte budget; one drawn within both stays, and a look that comes back after
// it was freed is rendered again. The time counts for a player that paints few pictures.
TEST_F(DrawingPictureTest, SpritesNotDrawnForTheIdlePassesOrTimeAreFreedUnderTheBudget) {
    const Comment& a = AddAt(10, 10, CommentColourId::White, "甲");
    const Comment& b = AddAt(10, 40, CommentColourId::Red, "甲");
    Surface picture = MakeSurface(200, 100);
    cairo_t* cr = cairo_create(picture.get());
    const CommentColour& black = engine.ShadowColour();
    using namespace std::chrono_literals;
    constexpr std::uint32_t kIdle = 3;
    constexpr std::chrono::milliseconds kIdleTime = 1000ms;
    struct Case {
        std::uint32_t passesWithoutA;     // passes that drew only b after the one that drew a
        std::chrono::milliseconds apart;  // time between two passes
        bool aHeld;
    };
    const Case cases[] = {
        {1, 10ms, true},          {kIdle, 10ms, true}, {kIdle + 1, 10ms, false},
        {kIdle + 5, 10ms, false}, {1, 1000ms, true},  // exactly the idle time is not beyond it
        {1, 1001ms, false},       {2, 600ms, false},  // slow passes: the time runs out first
    };
    for (const Case& c : cases) {
        std::chrono::steady_clock::time_point now{};
        CommentSpriteCache cache(CommentSpriteCache::kDefaultByteBudget, kIdle, kIdleTime,
                                 [&now] { return now; });
        const auto pass = [&](std::vector<const Comment*> drawn) {
            cache.BeginPass(cr);
            for (const Comment* comment : drawn) cache.Draw(*comment, true, black);
            cache.EndPass();
            now += c.apart;
        };
        pass({&a, &b});
        const std::size_t both = cache.Bytes();
        for (std::uint32_t i = 0; i < c.passesWithoutA; ++i) pass({&b});
        const std::string name = std::to_string(c.passesWithoutA) + " passes " +
                                 std::to_string(c.apart.count()) + " ms apart";
        EXPECT_EQ(cache.Size(), c.aHeld ? 2u : 1u) << name;
        EXPECT_EQ(cache.Bytes() < both, !c.aHeld) << name;
        pass({&a});
        EXPECT_EQ(cache.RenderCount(), c.aHeld ? 2u : 3u) << name;
    }
    cairo_destroy(cr);
}

// After a size change the comments are drawn at other point sizes: the old sizes' sprites stay
// for a seek back within the idle passes, then leave, so the cache holds only what is drawn now
// instead of filling toward its budget with every size ever shown.
TEST_F(DrawingPictureTest, SpritesOfASizeNoLongerDrawnLeaveAfterTheIdlePasses) {
    AddAt(10, 10, CommentColourId::White, "乙");
    Surface picture = MakeSurface(200, 100);
    cairo_t* cr = cairo_create(picture.get());
    engine.Rewind();
    engine.DrawComments(100, cr);
    ASSERT_EQ(engine.Sprites().Size(), 1u);

    engine.Prepare(200, 100, 0.5);  // the window was made smaller: the same text, smaller
    engine.AllocateRows();
    AddAt(10, 10, CommentColourId::White, "乙");
    const auto passes = [&](std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            engine.Rewind();
            engine.DrawComments(100, cr);
        }
    };
    passes(CommentSpriteCache::kDefaultIdlePasses);
    EXPECT_EQ(engine.Sprites().Size(), 2u) << "kept for a way back to the old size";
    passes(1);
    EXPECT_EQ(engine.Sprites().Size(), 1u);
    EXPECT_EQ(engine.Sprites().RenderCount(), 2u);
    cairo_destroy(cr);
}

// Whatever changes a comment's look makes its sprite be drawn again, and the picture then equals
// plain text drawing with the new look.
TEST_F(DrawingPictureTest, ChangedLookRedrawsTheSprite) {
    struct Change {
        const char* name;
        void (*apply)(CommentEngine&, Comment&);
    };
    const Change changes[] = {
        {"shadow off", [](CommentEngine& e, Comment&) { e.SetShadow(!e.Shadow()); }},
        {"shrunk font", [](CommentEngine& e, Comment& c) { c.font = &e.GetFont(14); }},
        {"colour",
         [](CommentEngine& e, Comment& c) { c.colour = &e.Colour(CommentColourId::Cyan); }},
        {"text", [](CommentEngine&, Comment& c) { c.text = "別の文"; }},
    };
    for (const Change& change : changes) {
        CommentEngine sprites;
        CommentEngine text;
        for (CommentEngine* e : {&sprites, &text}) {
            LoadScene(*e, 200, 100, 1.0, {{0, "影つき文字", CommentColourId::Yellow}});
        }
        Surface picture = MakeSurface(200, 100);
        cairo_t* cr = cairo_create(picture.get());
        sprites.DrawComments(100, cr);
        sprites.DrawComments(200, cr);
        EXPECT_EQ(sprites.Sprites().RenderCount(), 1u) << "moving alone redraws nothing";

        for (CommentEngine* e : {&sprites, &text}) {
            change.apply(*e, e->Comments().begin()->second);
        }
        PaintBackground(picture.get());
        sprites.DrawComments(300, cr);
        cairo_destroy(cr);
        EXPECT_EQ(sprites.Sprites().RenderCount(), 2u) << change.name;
        text.Rewind();
        Surface reference = PlayTo(text, DrawPath::Text, 200, 100, 300);
        EXPECT_LE(CompareImages(picture.get(), reference.get(), 1).maxChannelDiff, 1)
            << change.name;
    }
}

// A text too long for a sprite is drawn as text each pass, and looks the same.
TEST_F(DrawingPictureTest, TextTooLargeForASpriteIsStillDrawn) {
    std::string longText;
    for (int i = 0; i < 400; ++i) longText += "長";
    CommentEngine sprites;
    CommentEngine text;
    for (CommentEngine* e : {&sprites, &text}) {
        LoadScene(*e, 200, 100, 1.0, {{0, longText, CommentColourId::White}});
        Comment& comment = e->Comments().begin()->second;
        comment.font = &e->GetFont(29);  // undo the shrink: about 15000 pixels wide
    }
    Surface a = PlayTo(sprites, DrawPath::Sprites, 200, 100, 1500);
    Surface b = PlayTo(text, DrawPath::Text, 200, 100, 1500);
    EXPECT_EQ(sprites.Sprites().Size(), 1u);
    EXPECT_LE(CompareImages(a.get(), b.get(), 1).maxChannelDiff, 1);
    Surface background = MakeSurface(200, 100);
    PaintBackground(background.get());
    EXPECT_GT(CompareImages(a.get(), background.get(), 24).pixelsOverThreshold, 100);
}

TEST_F(DrawingPictureTest, BlankTextsDrawNothing) {
    AddAt(10, 10, CommentColourId::White, "", 0);
    AddAt(10, 40, CommentColourId::White, "   ", 0);
    Surface picture = Draw();
    EXPECT_LT(ChangedBox(picture.get()).right, 0);
}

}  // namespace
