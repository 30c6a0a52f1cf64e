// Truncated, corrupted and hostile movies: loading fails or draws what it can, never crashes,
// never runs away in time or memory.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "SwfFixtures.h"
#include "SwfRenderProbe.h"
#include "media/swf/SwfBitmap.h"
#include "media/swf/SwfLimits.h"
#include "media/swf/SwfPlayer.h"
#include "media/swf/SwfStage.h"
#include "media/swf/SwfText.h"

namespace {

// Loads and, when that works, draws a few frames. Returns the load status.
SwfParseStatus LoadAndDraw(const Bytes& bytes) {
    ManualTickSource clock;
    SwfPlayer player(clock);
    SwfParseStatus status = player.LoadBytes(bytes.data(), bytes.size());
    // A refused movie is a valid outcome for the callers, so nothing is drawn and nothing is
    // reported as a failure.
    if (status != SwfParseStatus::Ok) return status;
    RenderedFrame frame(40, 30);
    cairo_t* cr = cairo_create(frame.Surface());
    // Goes forward over a frame and then back, so that both directions of seeking are tried. A
    // movie with a single frame is asked for frames it does not have.
    for (std::uint32_t f : {0u, 2u, 1u}) {
        player.GotoFrame(f);
        player.Draw(cr, 40, 30);
    }
    // A cairo context keeps its first error, so one look after the last draw covers all three.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS) << cairo_status_to_string(cairo_status(cr));
    cairo_destroy(cr);
    return status;
}

TEST(SwfBadInput, EveryTruncationOfEveryFixtureIsHandled) {
    for (const auto& [name, bytes] : AllFixtures()) {
        // Stops one byte short of the whole file and starts with the empty one, so each proper
        // prefix is tried.
        for (std::size_t len = 0; len < bytes.size(); ++len) {
            Bytes cut(bytes.begin(), bytes.begin() + len);
            SwfParseStatus status = LoadAndDraw(cut);
            // The signature takes three bytes, so anything shorter cannot be known for a movie.
            // For longer cuts the status is left open; what counts is that loading and drawing
            // return.
            if (len < 3) {
                EXPECT_EQ(status, SwfParseStatus::NotAMovie) << name << " cut at " << len;
            }
        }
    }
}

TEST(SwfBadInput, RandomCorruptionsAreHandled) {
    // The fixed seed gives the same damage on each run, so a round named in a failure can be
    // repeated.
    std::mt19937 random(7);
    for (const auto& [name, bytes] : AllFixtures()) {
        for (int round = 0; round < 200; ++round) {
            Bytes damaged = bytes;
            int flips = 1 + static_cast<int>(random() % 8);
            // Flips one bit somewhere after the eight header bytes, so that the signature and the
            // declared length stay whole and the damage reaches the parsing of the body. Two flips
            // may meet on one bit and cancel out.
            for (int i = 0; i < flips; ++i)
                damaged[8 + random() % (damaged.size() - 8)] ^=
                    static_cast<std::uint8_t>(1u << (random() % 8));
            SCOPED_TRACE(name + " round " + std::to_string(round));
            LoadAndDraw(damaged);
        }
    }
}

TEST(SwfBadInput, OversizedBitmapsAreRefusedBeforeAllocating) {
    struct Case {
        const char* what;
        std::uint16_t width, height;
    } cases[] = {{"65535 x 65535", 65535, 65535},
                 {"one side past the cap", kSwfMaxBitmapSide + 1, 1},
                 {"zero width", 0, 10}};
    // At four bytes a pixel, 65535 x 65535 would need about 17 GB. The pixel vector must still be
    // empty after the refusal, which shows that the size is checked before any memory is taken for
    // it.
    for (const auto& c : cases) {
        SwfBitmapSource source;
        source.kind = SwfBitmapSource::Kind::Lossless;
        source.format = 5;
        source.width = c.width;
        source.height = c.height;
        source.data = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};  // empty zlib stream
        SwfImage image;
        EXPECT_FALSE(DecodeSwfBitmap(source, {}, image)) << c.what;
        EXPECT_TRUE(image.pixels.empty()) << c.what;
    }
}

TEST(SwfBadInput, ShortLosslessDataFailsInsteadOfReadingBeyond) {
    SwfTestMovie m(50, 50, 12);
    m.DefineLossless(1, 8, 8, std::vector<std::uint32_t>(64, 0xFFFF0000u), false);
    Bytes movie = m.Build();
    SwfMovie parsed;
    ASSERT_EQ(ParseSwfMovie(movie.data(), movie.size(), parsed), SwfParseStatus::Ok);
    // A copy, so that the height can be changed while the compressed data stays that of 8 rows.
    SwfBitmapSource source = std::get<SwfBitmapSource>(*parsed.Find(1));
    source.height = 9;  // one row more than the data holds
    SwfImage image;
    EXPECT_FALSE(DecodeSwfBitmap(source, {}, image));
    // With the true height the same data decodes, so the extra row alone was the reason for the
    // failure above.
    source.height = 8;
    EXPECT_TRUE(DecodeSwfBitmap(source, {}, image));
}

TEST(SwfBadInput, SelfPlacingSpriteNestsOnlyToTheCap) {
    SwfTestMovie m(50, 50, 12);
    SwfTestMovie::Place self;
    self.character = 1;
    // The first frame of sprite 1 places sprite 1 again, so building it would go on without end if
    // nesting had no cap.
    m.DefineSprite(1, {SwfTestMovie::PlaceObject2Tag(self), {}});
    m.PlaceObject(self).ShowFrame().ShowFrame().ShowFrame();
    Bytes bytes = m.Build();
    SwfMovie movie;
    ASSERT_EQ(ParseSwfMovie(bytes.data(), bytes.size(), movie), SwfParseStatus::Ok);
    SwfStage stage(movie);
    stage.Seek(2);
    int depth = 0;
    // Each list holds the one sprite placed in it, so following the first child down to an empty
    // list counts the levels.
    for (const SwfDisplayList* list = &stage.List(); !list->empty(); list = &list->front().children)
        ++depth;
    EXPECT_LE(depth, kSwfMaxSpriteNesting);
    // The sprite must really be nested up to a limit; refusing it altogether would also satisfy
    // the check above.
    EXPECT_GT(depth, 2);
    EXPECT_EQ(LoadAndDraw(bytes), SwfParseStatus::Ok);
}

TEST(SwfBadInput, SpriteFanOutIsBoundedByTheObjectCap) {
    // Five sprite levels, each placing the next level 40 times: 40^5 objects if unbounded.
    SwfTestMovie m(50, 50, 12);
    ShapeBuilder dot(1);
    dot.Solid(SwfRgba{0, 0, 0, 255}).Style(-1, 1, -1).Rectangle(0, 0, 20, 20);
    m.DefineShape(100, 1, {0, 20, 0, 20}, dot);
    for (int level = 0; level < 5; ++level) {
        Bytes places;
        for (int i = 0; i < 40; ++i) {
            SwfTestMovie::Place p;
            // Each copy gets a depth of its own, as a second place at an occupied depth would not
            // add an object.
            p.depth = static_cast<std::uint16_t>(i + 1);
            // Level 0 places the dot, and each later level places the sprite defined by the pass
            // before it: level 1 places sprite 1 and defines sprite 2, up to sprite 5, which the
            // main timeline places. Unbounded, that is 40^5 = 102,400,000 dots.
            p.character = level == 0 ? 100 : level;
            Bytes tag = SwfTestMovie::PlaceObject2Tag(p);
            places.insert(places.end(), tag.begin(), tag.end());
        }
        m.DefineSprite(static_cast<std::uint16_t>(level + 1), {places, {}});
    }
    SwfTestMovie::Place top;
    top.character = 5;
    m.PlaceObject(top).ShowFrame().ShowFrame();
    Bytes bytes = m.Build();
    SwfMovie movie;
    ASSERT_EQ(ParseSwfMovie(bytes.data(), bytes.size(), movie), SwfParseStatus::Ok);
    SwfStage stage(movie);
    stage.Seek(1);
    EXPECT_LE(CountDisplayObjects(stage.List()), kSwfMaxDisplayObjects);
    // The cap must cut the tree short, not empty it.
    EXPECT_GT(CountDisplayObjects(stage.List()), 1000u);
}

TEST(SwfBadInput, SpriteReplacingItselfIsBoundedByTheBuildBudget) {
    // Each level places the sprite three times at one depth, each place replacing the one
    // before: the live list stays a chain of 16, but building it unbounded is 3^16 sprites.
    SwfTestMovie m(50, 50, 12);
    SwfTestMovie::Place self;
    self.character = 1;
    const Bytes place = SwfTestMovie::PlaceObject2Tag(self);
    m.DefineSprite(1, {Joined({place, place, place}), {}});
    m.PlaceObject(self).ShowFrame().ShowFrame().ShowFrame();
    Bytes bytes = m.Build();
    SwfMovie movie;
    ASSERT_EQ(ParseSwfMovie(bytes.data(), bytes.size(), movie), SwfParseStatus::Ok);
    SwfStage stage(movie);
    // Builds the first frame, which uses up the first budget; the two ticks further down bring the
    // total to three, hence 3 x 3 = 9 names for each allowed build there.
    stage.Reset();
    // Every place names its instance (numbers start at 1): three a built sprite, one the main
    // timeline.
    EXPECT_LE(stage.State().nextInstance, 3 * kSwfMaxClipBuildsPerTick + 2);
    stage.Tick();
    stage.Tick();
    EXPECT_LE(stage.State().nextInstance, 9 * kSwfMaxClipBuildsPerTick + 4)
        << "each tick has a budget of its own";
    EXPECT_EQ(LoadAndDraw(bytes), SwfParseStatus::Ok);
}

TEST(SwfBadInput, HostileFieldsInOtherwiseValidMovies) {
    struct Case {
        const char* what;
        std::function<Bytes()> make;
    } cases[] = {
        {"tag length past the end",
         [] {
             SwfTestMovie m(50, 50, 12);
             m.ShowFrame();
             // The first two bytes, low byte first, are 0x0FFF: tag code 63 with all six length
             // bits set, which means that a 32-bit length follows. That length is 0x7FFFFFFF, with
             // only three bytes of content written after it.
             m.Raw({0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
             return m.Build();
         }},
        {"zlib body declaring 4 GB",
         [] {
             Bytes b = ShapesMovie(Compression::Zlib);
             // Bytes 4 to 7 of the header hold the uncompressed file length, here raised to
             // 4,294,967,295. Memory must not be taken on the strength of this number alone.
             b[4] = b[5] = b[6] = b[7] = 0xFF;
             return b;
         }},
        {"LZMA body declaring 4 GB",
         [] {
             Bytes b = ShapesMovie(Compression::Lzma);
             b[4] = b[5] = b[6] = b[7] = 0xFF;
             return b;
         }},
        {"bitmap fill naming a missing bitmap",
         [] {
             SwfTestMovie m(50, 50, 12);
             ShapeBuilder s(3);
             // No bitmap 77 is defined, so the fill can only be found to be missing when it is
             // looked up.
             s.Bitmap(77, ScaleTranslate(20, 20, 0, 0), true, true)
                 .Style(-1, 1, -1)
                 .Rectangle(0, 0, 400, 400);
             m.DefineShape(1, 3, {0, 400, 0, 400}, s);
             SwfTestMovie::Place p;
             p.character = 1;
             return m.PlaceObject(p).ShowFrame().Build();
         }},
        {"edges with huge coordinates",
         [] {
             SwfTestMovie m(50, 50, 12);
             ShapeBuilder s(1);
             // Each coordinate fits in 32 bits, but opposite ones lie 2,000,000,000 apart, just
             // under the int limit of 2,147,483,647, so further sums or scaling in int would
             // overflow.
             s.Solid(SwfRgba{1, 2, 3, 255})
                 .Style(-1, 1, -1)
                 .MoveTo(-1000000000, 1000000000)
                 .LineTo(1000000000, 1000000000)
                 .CurveTo(-1000000000, -1000000000, 5, 5);
             m.DefineShape(1, 1, {0, 400, 0, 400}, s);
             SwfTestMovie::Place p;
             p.character = 1;
             return m.PlaceObject(p).ShowFrame().Build();
         }},
        {"placing characters that do not exist",
         [] {
             SwfTestMovie m(50, 50, 12);
             SwfTestMovie::Place p;
             p.character = 4242;
             // The clip depth also makes the missing character a mask, so clipping has to cope
             // with a mask that has no shape.
             p.clipDepth = 9;
             return m.PlaceObject(p).ShowFrame().Build();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The status is ignored, since a movie may be refused or drawn in part; the checks inside
        // LoadAndDraw still apply.
        LoadAndDraw(c.make());
    }
}

// Advances are up to 32 bits each: a run of them must pin at the edge of the int range rather
// than wrap round to the other side of the stage (or overflow, which the fuzzer found).
TEST(SwfBadInput, GlyphAdvancesPinInsteadOfWrapping) {
    struct Case {
        std::int32_t first, second;
        // Where the third glyph starts, which is the sum of the first two advances held to the int
        // range. 1616928864 + 538976288 is 2155905152, past INT32_MAX, so it pins there, while
        // INT32_MAX + INT32_MIN is -1 and needs no pinning.
        std::int32_t thirdGlyphX;
    } cases[] = {{INT32_MAX, INT32_MAX, INT32_MAX},
                 {INT32_MIN, INT32_MIN, INT32_MIN},
                 {INT32_MAX, INT32_MIN, -1},
                 {1616928864, 538976288, INT32_MAX}};
    for (const Case& c : cases) {
        BitWriter w;
        w.Rect(SwfRect{0, 100, 0, 100});
        w.Matrix(SwfMatrix{});
        w.U8(8);     // glyph index bits
        w.U8(32);    // advance bits
        w.U8(0x81);  // a text record with an x offset
        // The record starts at x = 0, so the second glyph's x is exactly the first advance.
        w.S16(0);
        w.U8(3);
        // The third advance is 0 because no glyph comes after it to be moved.
        for (std::int32_t advance : {c.first, c.second, 0}) {
            w.UB(1, 8);
            w.SB(advance, 32);
        }
        // Glyph entries are packed as bits, and the zero byte that ends the text records must
        // start on a byte boundary.
        w.Align();
        w.U8(0);
        Bytes bytes = w.Take();
        SwfReader r(bytes.data(), bytes.size());
        SwfEdgeBudget budget{1000};
        SwfText text;
        ASSERT_TRUE(ParseDefineText(r, 1, budget, text));
        ASSERT_EQ(text.runs.size(), 1u);
        ASSERT_EQ(text.runs[0].glyphs.size(), 3u);
        EXPECT_EQ(text.runs[0].glyphs[1].x, c.first);
        EXPECT_EQ(text.runs[0].glyphs[2].x, c.thirdGlyphX) << c.first << " + " << c.second;
    }
}

}  // namespace
