/*
 * Checks what FramePainter puts on a cairo surface, pixel by pixel and without a decoder. A test
 * builds a small picture in memory, hands its bytes to Store, gives the draw area with SetDrawSize
 * and paints onto a target already filled with a marker colour. The painted pixels are then
 * compared with the expected colours, and the marker is looked for outside the draw area, so
 * painting too much fails as well as painting wrongly. Store and SetDrawSize may come in either
 * order, since the painter holds on to both until Paint.
 */
#include "media/FramePainter.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kMarker = 0x00123456;  // what the target holds where nothing was painted
constexpr std::uint32_t kRed = 0x00FF0000;
constexpr std::uint32_t kBlue = 0x000000FF;

// A BGRx picture as 32-bit pixels (the byte order of a little-endian 0x00RRGGBB).
struct Picture {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;

    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const std::uint8_t* Bytes() const {
        return reinterpret_cast<const std::uint8_t*>(pixels.data());
    }
    int Stride() const { return width * 4; }
};

Picture Filled(int width, int height, std::uint32_t colour) {
    return Picture{width, height,
                   std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, colour)};
}

// Every pixel different, so a shifted, flipped or swapped copy shows.
Picture Numbered(int width, int height) {
    Picture p = Filled(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red grows with the column, green with the row, and blue is the pixel's index. Pixel
            // (1, 2) of a 4x4 picture is 40, 80 and 9, or 0x00285009. Columns and rows up to 6
            // fit, as 7 * 40 = 280 would spill out of its byte.
            p.At(x, y) =
                static_cast<std::uint32_t>((x * 40) << 16 | (y * 40) << 8 | (x + y * width));
        }
    }
    return p;
}

class Target {
  public:
    Target(int width, int height, cairo_format_t format = CAIRO_FORMAT_RGB24)
        : m_surface(cairo_image_surface_create(format, width, height)),
          m_cr(cairo_create(m_surface)) {
        cairo_set_source_rgb(m_cr, 0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0);
        cairo_paint(m_cr);
        // Leaves black as the source colour. With the marker still set, a painter that forgot to
        // set its own source would paint marker on marker, and UntouchedOutside would not notice.
        cairo_set_source_rgb(m_cr, 0, 0, 0);
    }
    ~Target() {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    cairo_t* Context() { return m_cr; }
    // The default mask drops the top byte, which RGB24 leaves undefined; an ARGB32 target can pass
    // a full mask to check alpha too. Cairo needs the flush before its pixel memory is read
    // directly.
    std::uint32_t Pixel(int x, int y, std::uint32_t mask = 0x00FFFFFF) {
        cairo_surface_flush(m_surface);
        const unsigned char* row =
            cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        std::uint32_t value;
        std::memcpy(&value, row + 4 * x, 4);
        return value & mask;
    }
    // Whether every pixel outside (0, 0, width, height) still holds the marker.
    bool UntouchedOutside(int width, int height) {
        for (int y = 0; y < cairo_image_surface_get_height(m_surface); ++y) {
            for (int x = 0; x < cairo_image_surface_get_width(m_surface); ++x) {
                if ((x >= width || y >= height) && Pixel(x, y) != kMarker) {
                    return false;
                }
            }
        }
        return true;
    }

  private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

}  // namespace

TEST(FramePainter, PaintsNothingWithoutAFrameOrADrawSize) {
    const Picture picture = Numbered(4, 3);
    struct Case {
        const char* what;
        bool store;
        int drawWidth, drawHeight;
    };
    // The first case has a valid draw size but no frame, the others a frame but no usable draw
    // size, so either lack must be enough to stop the painting.
    const Case cases[] = {
        {"no frame yet", false, 4, 3},
        {"no draw size yet", true, 0, 0},
        {"zero draw height", true, 4, 0},
        {"negative draw size", true, -4, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramePainter painter;
        if (c.store) {
            ASSERT_TRUE(
                painter.Store(picture.Bytes(), picture.width, picture.height, picture.Stride()));
        }
        painter.SetDrawSize(c.drawWidth, c.drawHeight);
        Target target(6, 5);
        EXPECT_EQ(painter.Paint(target.Context()), 0);
        EXPECT_TRUE(target.UntouchedOutside(0, 0));
    }
}

// The picture is 5x4 and the draw width stays 5, so nothing is scaled. Draw height 2 cuts it to
// two rows; draw height 7 still paints four and leaves the rows below alone instead of stretching
// the picture.
TEST(FramePainter, SameWidthIsCopiedPixelForPixelWithinTheDrawArea) {
    const Picture picture = Numbered(5, 4);
    struct Case {
        int drawHeight;
        int paintedRows;
    };
    // The width decides scaling; a different height only limits the rows.
    for (const Case c : {Case{4, 4}, Case{2, 2}, Case{7, 4}}) {
        SCOPED_TRACE(testing::Message() << "draw height " << c.drawHeight);
        FramePainter painter;
        ASSERT_TRUE(
            painter.Store(picture.Bytes(), picture.width, picture.height, picture.Stride()));
        painter.SetDrawSize(5, c.drawHeight);
        Target target(8, 8);
        EXPECT_EQ(painter.Paint(target.Context()), 1);
        for (int y = 0; y < c.paintedRows; ++y) {
            for (int x = 0; x < 5; ++x) {
                Picture copy = picture;
                ASSERT_EQ(target.Pixel(x, y), copy.At(x, y)) << x << "," << y;
            }
        }
        EXPECT_TRUE(target.UntouchedOutside(5, c.paintedRows));
    }
}

TEST(FramePainter, ScalesToTheDrawSizeWhenTheWidthDiffers) {
    // Left half red, right half blue: after scaling, the middle of each half keeps its colour.
    Picture picture = Filled(4, 4, kRed);
    for (int y = 0; y < 4; ++y) {
        picture.At(2, y) = kBlue;
        picture.At(3, y) = kBlue;
    }
    struct Case {
        int drawWidth, drawHeight;
    };
    for (const Case c : {Case{8, 8}, Case{6, 3}, Case{2, 2}, Case{12, 6}}) {
        SCOPED_TRACE(testing::Message() << c.drawWidth << "x" << c.drawHeight);
        FramePainter painter;
        ASSERT_TRUE(
            painter.Store(picture.Bytes(), picture.width, picture.height, picture.Stride()));
        painter.SetDrawSize(c.drawWidth, c.drawHeight);
        Target target(14, 10);
        EXPECT_EQ(painter.Paint(target.Context()), 1);
        for (int y = 0; y < c.drawHeight; ++y) {
            // Only the outermost columns are compared, because those next to the colour border may
            // blend red and blue. Even at draw width 2, column 0 covers source columns 0 and 1,
            // both red.
            EXPECT_EQ(target.Pixel(0, y), kRed) << y;
            EXPECT_EQ(target.Pixel(c.drawWidth - 1, y), kBlue) << y;
        }
        EXPECT_TRUE(target.UntouchedOutside(c.drawWidth, c.drawHeight));
    }
}

TEST(FramePainter, ScaledEdgesKeepTheirColour) {
    // Sampling past the border must not blend in black or transparency.
    const std::uint32_t grey = 0x00808080;
    const Picture picture = Filled(4, 4, grey);
    FramePainter painter;
    ASSERT_TRUE(painter.Store(picture.Bytes(), 4, 4, picture.Stride()));
    painter.SetDrawSize(7, 5);
    // ARGB32 keeps the alpha byte, so the full mask below also finds an edge that became partly
    // transparent. Going from 4x4 to 7x5 scales by 1.75 and 1.25, which puts sample points between
    // source pixels and near the border.
    Target target(7, 5, CAIRO_FORMAT_ARGB32);
    ASSERT_EQ(painter.Paint(target.Context()), 1);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            ASSERT_EQ(target.Pixel(x, y, 0xFFFFFFFF), 0xFF000000 | grey) << x << "," << y;
        }
    }
}

TEST(FramePainter, FollowsNewFramesAndSizes) {
    FramePainter painter;
    painter.SetDrawSize(4, 4);

    // A small frame is scaled up to the draw size...
    const Picture small = Filled(2, 2, kRed);
    ASSERT_TRUE(painter.Store(small.Bytes(), 2, 2, small.Stride()));
    {
        Target target(5, 5);
        painter.Paint(target.Context());
        // An unscaled copy of the 2x2 frame would end at (1, 1), so red at (3, 3) shows that it
        // was enlarged.
        EXPECT_EQ(target.Pixel(3, 3), kRed);
        EXPECT_TRUE(target.UntouchedOutside(4, 4));
    }
    // ...a frame of the draw width is then copied as it is...
    const Picture exact = Numbered(4, 4);
    ASSERT_TRUE(painter.Store(exact.Bytes(), 4, 4, exact.Stride()));
    {
        Target target(5, 5);
        painter.Paint(target.Context());
        Picture copy = exact;
        EXPECT_EQ(target.Pixel(1, 2), copy.At(1, 2));
        EXPECT_EQ(target.Pixel(3, 0), copy.At(3, 0));
    }
    // ...new pixels of the same size replace the old ones...
    const Picture blue = Filled(4, 4, kBlue);
    ASSERT_TRUE(painter.Store(blue.Bytes(), 4, 4, blue.Stride()));
    {
        Target target(4, 4);
        painter.Paint(target.Context());
        EXPECT_EQ(target.Pixel(2, 2), kBlue);
    }
    // ...a new draw size rescales the frame held...
    painter.SetDrawSize(2, 2);
    {
        Target target(4, 4);
        painter.Paint(target.Context());
        EXPECT_EQ(target.Pixel(1, 1), kBlue);
        EXPECT_TRUE(target.UntouchedOutside(2, 2));
    }
    // ...and Clear forgets the frame.
    painter.Clear();
    {
        Target target(4, 4);
        // The draw size is still 2x2 at this point, so the 0 comes from the missing frame alone.
        EXPECT_EQ(painter.Paint(target.Context()), 0);
        EXPECT_TRUE(target.UntouchedOutside(0, 0));
    }
}

TEST(FramePainter, AnUnusablePictureKeepsThePreviousFrame) {
    FramePainter painter;
    painter.SetDrawSize(3, 3);
    const Picture red = Filled(3, 3, kRed);
    ASSERT_TRUE(painter.Store(red.Bytes(), 3, 3, red.Stride()));
    EXPECT_FALSE(painter.Store(red.Bytes(), 3, 3, 4));  // stride shorter than a row
    // Here 20 is the right stride for a width of 5, so the null pointer is the only reason to
    // refuse. The red 3x3 frame must survive both refusals with its size as well as its pixels.
    EXPECT_FALSE(painter.Store(nullptr, 5, 5, 20));
    Target target(3, 3);
    EXPECT_EQ(painter.Paint(target.Context()), 1);
    EXPECT_EQ(target.Pixel(2, 2), kRed);
}
