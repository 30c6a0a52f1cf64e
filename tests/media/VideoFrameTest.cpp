/*
 * Checks that copying a four-bytes-a-pixel picture into a VideoFrame drops the padding between
 * source rows, keeps its buffer while the size stays the same, and follows a change of size. The
 * source pictures come from one helper that gives each byte a value computed from its row and
 * column, so a test can work out what a copied byte must be. Pictures that cannot be copied must
 * be refused with the earlier frame left whole, which the last test checks by trying them all on
 * one frame.
 */
#include "media/VideoFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A source picture whose every byte tells its row and column, with padding bytes between rows
// that must never reach the copy.
std::vector<std::uint8_t> PaddedPicture(int width, int height, int stride) {
    // The largest value written below is 3 x 16 + 23 = 71 for the 6 x 4 picture, so a 0xEE (238)
    // in a copy can only have come from padding.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 4; ++x) {
            bytes[static_cast<std::size_t>(y) * stride + x] = static_cast<std::uint8_t>(y * 16 + x);
        }
    }
    return bytes;
}

}  // namespace

TEST(CopyVideoFrame, CopiesRowsWithoutTheSourcePadding) {
    struct Case {
        int width, height, stride;
    };
    // Strides 12 and 20 are exactly one row (3 x 4 and 5 x 4 bytes); 16 and 64 leave padding to be
    // skipped.
    for (const Case c : {Case{3, 2, 12}, Case{3, 2, 16}, Case{1, 5, 64}, Case{5, 1, 20}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " stride " << c.stride);
        const std::vector<std::uint8_t> src = PaddedPicture(c.width, c.height, c.stride);
        VideoFrame frame;
        ASSERT_TRUE(CopyVideoFrame(src.data(), c.width, c.height, c.stride, frame));
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
        EXPECT_EQ(frame.stride, c.width * 4);
        ASSERT_EQ(frame.data.size(), static_cast<std::size_t>(c.width * 4 * c.height));
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width * 4; ++x) {
                ASSERT_EQ(frame.data[y * frame.stride + x], static_cast<std::uint8_t>(y * 16 + x))
                    << "row " << y << " byte " << x;
            }
        }
    }
}

TEST(CopyVideoFrame, ReusesTheBufferForPicturesOfOneSize) {
    const std::vector<std::uint8_t> first = PaddedPicture(4, 3, 16);
    std::vector<std::uint8_t> second = first;
    second[0] = 0x42;
    VideoFrame frame;
    ASSERT_TRUE(CopyVideoFrame(first.data(), 4, 3, 16, frame));
    // The same address after the second copy means no reallocation, and the changed first byte
    // shows that the second copy did take place.
    const std::uint8_t* buffer = frame.data.data();
    ASSERT_TRUE(CopyVideoFrame(second.data(), 4, 3, 16, frame));
    EXPECT_EQ(frame.data.data(), buffer);
    EXPECT_EQ(frame.data[0], 0x42);
}

TEST(CopyVideoFrame, FollowsASizeChange) {
    const std::vector<std::uint8_t> small = PaddedPicture(2, 2, 8);
    const std::vector<std::uint8_t> large = PaddedPicture(6, 4, 32);
    VideoFrame frame;
    ASSERT_TRUE(CopyVideoFrame(small.data(), 2, 2, 8, frame));
    ASSERT_TRUE(CopyVideoFrame(large.data(), 6, 4, 32, frame));
    EXPECT_EQ(frame.width, 6);
    EXPECT_EQ(frame.height, 4);
    ASSERT_EQ(frame.data.size(), 6u * 4 * 4);
    // The last byte is row 3, byte 23. A copy that kept the 32-byte source stride or the old size
    // would end on something else.
    EXPECT_EQ(frame.data.back(), static_cast<std::uint8_t>(3 * 16 + 23));
}

TEST(CopyVideoFrame, RefusesUnusablePicturesAndKeepsTheFrame) {
    const std::vector<std::uint8_t> src = PaddedPicture(4, 4, 16);
    VideoFrame frame;
    ASSERT_TRUE(CopyVideoFrame(src.data(), 4, 4, 16, frame));
    const std::vector<std::uint8_t> kept = frame.data;
    struct Case {
        const char* what;
        const std::uint8_t* data;
        int width, height, stride;
    };
    // The last two rows have a stride that is long enough for int arithmetic to be the only
    // obstacle: 0x40000000 x 4 and 4096 x 0x100000 are both 2^32, which wraps to 0 in 32 bits. The
    // source holds just 64 bytes, so the refusal has to come before anything is read.
    const Case cases[] = {
        {"null source", nullptr, 4, 4, 16},
        {"zero width", src.data(), 0, 4, 16},
        {"negative height", src.data(), 4, -1, 16},
        {"stride shorter than a row", src.data(), 4, 4, 15},
        {"width whose row overflows int", src.data(), 0x40000000, 1, 0x7FFFFFFF},
        {"height whose size overflows int", src.data(), 1024, 0x100000, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(CopyVideoFrame(c.data, c.width, c.height, c.stride, frame));
        EXPECT_EQ(frame.width, 4);
        EXPECT_EQ(frame.height, 4);
        EXPECT_EQ(frame.data, kept);
    }
}
