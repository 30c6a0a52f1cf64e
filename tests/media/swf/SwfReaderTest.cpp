// Bit and byte reading: field widths, sign extension, alignment, and reads past the end.

#include <gtest/gtest.h>

#include "SwfTestWriter.h"
#include "media/swf/SwfReader.h"

namespace {

// Most values sit at the edge of their width, such as 7 and -8 in 4 bits, where a wrong sign
// extension shows. The fields follow one another without alignment, so one misread width would
// also spoil what comes after it.
TEST(SwfReader, SignedAndUnsignedBitFieldsRoundTrip) {
    struct Case {
        std::int32_t value;
        unsigned bits;
    } cases[] = {{0, 1},       {-1, 1},          {5, 4},           {-8, 4},
                 {7, 4},       {1000, 11},       {-1024, 11},      {123456, 18},
                 {-65536, 17}, {0x3FFFFFFF, 31}, {-0x40000000, 31}};
    BitWriter w;
    for (const auto& c : cases) {
        w.SB(c.value, c.bits);
        // Writes the same bit pattern again as unsigned: -8 in 4 bits is 1000, which must read
        // back as 8. The mask relies on widths below 32, because shifting a 32-bit value by 32 is
        // undefined.
        w.UB(static_cast<std::uint32_t>(c.value) & ((1u << c.bits) - 1), c.bits);
    }
    Bytes bytes = w.Take();
    SwfReader r(bytes.data(), bytes.size());
    for (const auto& c : cases) {
        EXPECT_EQ(r.SB(c.bits), c.value) << c.value << " in " << c.bits << " bits";
        EXPECT_EQ(r.UB(c.bits), static_cast<std::uint32_t>(c.value) & ((1u << c.bits) - 1));
    }
    EXPECT_FALSE(r.Failed());
}

TEST(SwfReader, ByteReadsSkipThePartlyReadByte) {
    const std::uint8_t data[] = {0xA0, 0x34, 0x12};
    SwfReader r(data, sizeof data);
    // 0xA0 is 10100000, so the first three bits, 101, give 5. U16 then drops the other five bits
    // and reads 0x34 and 0x12, low byte first.
    EXPECT_EQ(r.UB(3), 5u);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(SwfReader, RectUsesItsOwnFieldWidth) {
    const SwfRect cases[] = {
        {0, 10240, 0, 7680}, {0, 6400, 0, 4800}, {-200, 300, 5, 9}, {0, 327660, 0, 200000}};
    for (unsigned forced : {0u, 15u, 20u}) {
        for (const SwfRect& rect : cases) {
            // A forced width must hold the largest coordinate and its sign. 10240 needs 15 bits
            // and fits all the forced widths, but 327660 needs 20, so that rectangle is skipped at
            // 15. Width 0 forces nothing and skips no rectangle.
            if (forced && SignedBits({rect.xMax, rect.yMax, rect.xMin, rect.yMin}) > forced)
                continue;
            BitWriter w;
            w.Rect(rect, forced);
            w.U8(0xAB);  // the byte right after must be read from the right place
            Bytes bytes = w.Take();
            SwfReader r(bytes.data(), bytes.size());
            SwfRect got = r.Rect();
            EXPECT_EQ(got.xMin, rect.xMin);
            EXPECT_EQ(got.xMax, rect.xMax);
            EXPECT_EQ(got.yMin, rect.yMin);
            EXPECT_EQ(got.yMax, rect.yMax);
            EXPECT_EQ(r.U8(), 0xAB) << "width " << forced;
        }
    }
}

// The fractions are exact in binary fixed point (0.25 is 64/256), so they must come back
// unchanged. Three records are written back to back, so a record that ends in the wrong place also
// upsets the next.
TEST(SwfReader, MatrixAndColorTransformRoundTrip) {
    SwfMatrix m;
    m.xx = 1.5;
    m.yy = -0.25;
    m.yx = 0.125;
    m.xy = -2;
    m.x0 = -300;
    m.y0 = 4500;
    SwfColorTransform t;
    t.mult[0] = 0.5;
    t.mult[3] = 0.25;
    t.add[1] = -40;
    t.add[2] = 255;
    BitWriter w;
    w.Matrix(m);
    w.ColorTransform(t, true);
    // An identity matrix checks the defaults: scale 1 and offset 0 must come back after a matrix
    // that had other values.
    w.Matrix(SwfMatrix{});
    Bytes bytes = w.Take();
    SwfReader r(bytes.data(), bytes.size());
    SwfMatrix got = r.Matrix();
    EXPECT_DOUBLE_EQ(got.xx, 1.5);
    EXPECT_DOUBLE_EQ(got.yy, -0.25);
    EXPECT_DOUBLE_EQ(got.yx, 0.125);
    EXPECT_DOUBLE_EQ(got.xy, -2);
    EXPECT_DOUBLE_EQ(got.x0, -300);
    EXPECT_DOUBLE_EQ(got.y0, 4500);
    SwfColorTransform gt = r.ColorTransform(true);
    EXPECT_DOUBLE_EQ(gt.mult[0], 0.5);
    EXPECT_DOUBLE_EQ(gt.mult[1], 1);
    EXPECT_DOUBLE_EQ(gt.mult[3], 0.25);
    EXPECT_DOUBLE_EQ(gt.add[1], -40);
    EXPECT_DOUBLE_EQ(gt.add[2], 255);
    SwfMatrix identity = r.Matrix();
    EXPECT_DOUBLE_EQ(identity.xx, 1);
    EXPECT_DOUBLE_EQ(identity.x0, 0);
    EXPECT_FALSE(r.Failed());
}

TEST(SwfReader, ReadsPastTheEndFailAndReturnZero) {
    // With every bit set, a read that returned partial data could not look like the zero expected
    // from a failed one. The same bytes give the rectangle a field width of 31, far more than the
    // data holds.
    const std::uint8_t data[] = {0xFF, 0xFF, 0xFF};
    struct Case {
        const char* what;
        void (*read)(SwfReader&);
    } cases[] = {
        {"U32 over 3 bytes", [](SwfReader& r) { EXPECT_EQ(r.U32(), 0u); }},
        {"25 bits over 24", [](SwfReader& r) { EXPECT_EQ(r.UB(25), 0u); }},
        {"bit width over 32", [](SwfReader& r) { EXPECT_EQ(r.UB(40), 0u); }},
        {"string without terminator", [](SwfReader& r) { EXPECT_EQ(r.String(), ""); }},
        {"skip past end", [](SwfReader& r) { r.Skip(4); }},
        {"rect with 31-bit fields", [](SwfReader& r) { r.Rect(); }},
        {"sub-reader longer than data", [](SwfReader& r) { EXPECT_TRUE(r.Sub(10).Failed()); }},
    };
    for (const auto& c : cases) {
        // Each case needs its own reader, because a failure is never cleared.
        SwfReader r(data, sizeof data);
        c.read(r);
        EXPECT_TRUE(r.Failed()) << c.what;
        EXPECT_EQ(r.U8(), 0) << c.what << ": the failure sticks";
    }
}

TEST(SwfReader, EncodedU32AndStrings) {
    const std::uint8_t data[] = {0xE5, 0x8E, 0x26, 'a', 'b', 0, 0x7F};
    SwfReader r(data, sizeof data);
    // Seven bits per byte, lowest first, with the high bit meaning that more follow: 101 + (14 <<
    // 7) + (38 << 14) = 624485. The string read must also consume its terminator, or the last
    // number would read as 0 instead of 127.
    EXPECT_EQ(r.EncodedU32(), 624485u);
    EXPECT_EQ(r.String(), "ab");
    EXPECT_EQ(r.EncodedU32(), 127u);
    EXPECT_FALSE(r.Failed());
}

}  // namespace
