// Container and header: plain, zlib and LZMA bodies, the rectangle's own field width, frame rate
// and frame count, and the stage facts the player backend reports.

#include <gtest/gtest.h>

#include "SwfFixtures.h"
#include "SwfTestWriter.h"
#include "media/swf/SwfContainer.h"
#include "media/swf/SwfMovie.h"

namespace {

// A failed read is only recorded as a test failure here: the ASSERT macros need a function
// returning void, and this one returns a value. The caller then goes on to check whatever the
// reader left in the info.
SwfStageInfo StageOf(const Bytes& file) {
    SwfStageInfo info;
    EXPECT_TRUE(ReadSwfStageInfo(file.data(), file.size(), info));
    return info;
}

// The same movie is written three ways and only the decoded bodies are compared, so the plain file
// serves as the reference. The plain container is decoded first with ASSERT because the later
// comparisons mean nothing without it.
TEST(SwfContainer, CompressedBodiesDecodeToThePlainOne) {
    SwfContainer plain, zlib, lzma;
    Bytes fws = ShapesMovie(Compression::None), cws = ShapesMovie(Compression::Zlib),
          zws = ShapesMovie(Compression::Lzma);
    ASSERT_EQ(DecodeSwfContainer(fws.data(), fws.size(), plain), SwfContainerStatus::Ok);
    ASSERT_EQ(DecodeSwfContainer(cws.data(), cws.size(), zlib), SwfContainerStatus::Ok);
    ASSERT_EQ(DecodeSwfContainer(zws.data(), zws.size(), lzma), SwfContainerStatus::Ok);
    EXPECT_EQ(zlib.body, plain.body);
    EXPECT_EQ(lzma.body, plain.body);
    // Guards the test itself: if the writer ignored the compression argument, the files would be
    // equal and the body checks above would pass without decoding anything.
    EXPECT_NE(cws, fws);
}

// Compressed bodies are decoded into a buffer that grows from 1 MB as the decoder fills it,
// not one of the declared size: a body over several steps comes out whole, in both formats.
TEST(SwfContainer, BodiesLargerThanTheFirstStepDecodeWhole) {
    SwfTestMovie m(160, 120, 12);
    // 3.5 MB in a tag the player skips; bytes that vary so no run of them repeats by chance.
    Bytes filler(3500 * 1024);
    // Each byte is bits 13 to 20 of the product, so neighbours differ: bytes 0, 1 and 2 come out
    // as 0, 187 and 119. Filler that compresses to almost nothing would exercise the decoders far
    // less.
    for (std::size_t i = 0; i < filler.size(); ++i)
        filler[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    m.Raw(SwfTestMovie::TagBytes(255, filler, true));
    m.ShowFrame();
    Bytes fws = m.Build(Compression::None);
    SwfContainer plain;
    ASSERT_EQ(DecodeSwfContainer(fws.data(), fws.size(), plain), SwfContainerStatus::Ok);
    // Proves the filler really reached the body. A smaller body could fit in the first 1 MB step
    // and the test would no longer cover growing.
    ASSERT_GT(plain.body.size(), filler.size());
    for (Compression c : {Compression::Zlib, Compression::Lzma}) {
        Bytes file = m.Build(c);
        SwfContainer decoded;
        ASSERT_EQ(DecodeSwfContainer(file.data(), file.size(), decoded), SwfContainerStatus::Ok);
        // Size is checked apart from content, so a body cut off at a step shows up as a length
        // rather than as a bare mismatch.
        EXPECT_EQ(decoded.body.size(), plain.body.size())
            << (c == Compression::Lzma ? "LZMA" : "zlib");
        EXPECT_TRUE(decoded.body == plain.body) << (c == Compression::Lzma ? "LZMA" : "zlib");
    }
}

TEST(SwfContainer, StageInfoFromHeaders) {
    // The field widths must hold the stage in twips, 20 to a pixel, as signed numbers: 320 px is
    // 6400 and fits 14 bits (up to 8191), 512 px is 10240 and fits 15 (up to 16383), while 1920 px
    // is 38400 and needs at least 17.
    struct Case {
        const char* what;
        int width, height;
        double fps;
        unsigned stageBits;
        Compression compression;
        int expectRate;
    } cases[] = {
        {"512x384 with 15-bit fields", 512, 384, 24, 15, Compression::None, 24},
        {"same stored zlib-compressed", 512, 384, 24, 15, Compression::Zlib, 24},
        {"same stored LZMA-compressed", 512, 384, 24, 15, Compression::Lzma, 24},
        {"24.5 fps truncates to 24", 512, 384, 24.5, 15, Compression::None, 24},
        {"14-bit fields as one encoder writes", 320, 240, 10, 14, Compression::None, 10},
        {"20-bit fields for a big stage", 1920, 1080, 30, 20, Compression::Zlib, 30},
        {"minimal fields", 640, 360, 29.97, 0, Compression::None, 29},
    };
    for (const auto& c : cases) {
        SwfTestMovie m(c.width, c.height, c.fps);
        m.ShowFrame();
        SwfStageInfo info = StageOf(m.Build(c.compression, -1, c.stageBits));
        EXPECT_TRUE(info.isMovie) << c.what;
        EXPECT_EQ(info.width, static_cast<unsigned>(c.width)) << c.what;
        EXPECT_EQ(info.height, static_cast<unsigned>(c.height)) << c.what;
        EXPECT_EQ(info.frameRate, c.expectRate) << c.what;
    }
}

// A file that is no movie is still a successful read with isMovie false, unlike a damaged movie,
// where the read returns false. The list includes an empty file and signatures cut short, so the
// reader must check the size before it looks at any byte.
TEST(SwfContainer, FilesThatAreNoMovieReadAsZeros) {
    const char* cases[] = {"C", "Cxx-not-compressed", "CW", "XYZ....", "", "FW"};
    for (const char* text : cases) {
        Bytes file(text, text + std::char_traits<char>::length(text));
        SwfStageInfo info;
        // A value no header here gives, so the zero expected below proves that the reader resets
        // the field.
        info.frameRate = 99;
        EXPECT_TRUE(ReadSwfStageInfo(file.data(), file.size(), info)) << text;
        EXPECT_FALSE(info.isMovie) << text;
        EXPECT_EQ(info.frameRate, 0) << text;
        EXPECT_EQ(info.width, 0u) << text;
        EXPECT_EQ(info.height, 0u) << text;
    }
}

TEST(SwfContainer, DamagedCompressedBodyFails) {
    Bytes cws = ShapesMovie(Compression::Zlib);
    // The first 8 bytes, signature, version and length, stay valid, so the file is still taken for
    // a zlib movie. The stream then opens with 0xFF, whose method nibble is 15 where zlib accepts
    // only 8.
    for (std::size_t i = 8; i < cws.size(); ++i) cws[i] = 0xFF;
    SwfStageInfo info;
    EXPECT_FALSE(ReadSwfStageInfo(cws.data(), cws.size(), info));
    SwfMovie movie;
    EXPECT_EQ(ParseSwfMovie(cws.data(), cws.size(), movie), SwfParseStatus::Damaged);
}

// A declared count other than 0 is kept as it stands, 0 falls back to the ShowFrames, and the
// result is at least 1.
TEST(SwfContainer, FrameCountDeclaredOrCounted) {
    struct Case {
        const char* what;
        int declared;
        int showFrames;
        std::uint32_t expect;
    } cases[] = {
        {"header says 0: the ShowFrames count", 0, 7, 7},
        {"header agrees", 5, 5, 5},
        {"header says more than written", 10, 3, 10},
        {"no frames at all still has frame 0", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SwfTestMovie m(100, 100, 12);
        for (int i = 0; i < c.showFrames; ++i) m.ShowFrame();
        Bytes file = m.Build(Compression::None, c.declared);
        SwfMovie movie;
        ASSERT_EQ(ParseSwfMovie(file.data(), file.size(), movie), SwfParseStatus::Ok) << c.what;
        EXPECT_EQ(movie.timeline.frameCount, c.expect) << c.what;
        // The frames list holds only what was written: with 10 declared and 3 shown, frameCount is
        // 10 but frames has 3 entries, so frameCount is no safe bound for indexing it.
        EXPECT_EQ(movie.timeline.frames.size(), static_cast<std::size_t>(c.showFrames)) << c.what;
    }
}

TEST(SwfContainer, LongTagHeadersAndUnknownTagsAreSkippedByLength) {
    SwfTestMovie m(100, 100, 12);
    m.Raw(SwfTestMovie::TagBytes(9, {1, 2, 3}, true));  // background in a long header
    m.Tag(777, Bytes(100, 0xEE));                       // unknown
    m.Tag(12, Bytes{0x07, 0x00});                       // actions: not run
    // The label comes after the odd tags on purpose: a wrong length for any of them would leave
    // the parser out of step, and this label would not be found.
    m.Label("intro");
    m.ShowFrame();
    Bytes file = m.Build();
    SwfMovie movie;
    ASSERT_EQ(ParseSwfMovie(file.data(), file.size(), movie), SwfParseStatus::Ok);
    EXPECT_EQ(movie.background, (SwfRgba{1, 2, 3, 255}));
    ASSERT_EQ(movie.timeline.frames.size(), 1u);
    EXPECT_EQ(movie.timeline.frames[0].label, "intro");
}

}  // namespace
