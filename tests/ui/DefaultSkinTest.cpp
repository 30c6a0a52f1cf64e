// The default skin committed in skin/: every picture the main window asks for is there at 1x and
// 2x, and the files are what tools/skin-art draws today (so nobody edits one and forgets the
// other).

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../app/TempFolder.h"
#include "TelvoPaths.h"

namespace {

const std::string kSkinFolder = std::string(TELVO_SOURCE_DIR) + "/skin";

// The pictures the buttons show, with the size class each belongs to.
struct Wanted {
    const char* name;
    int size;
};
const Wanted kWanted[] = {
    {"play", 52},   {"play_hover", 52},   {"pause", 52},   {"pause_hover", 52},
    {"stop", 52},   {"stop_hover", 52},   {"comment", 24}, {"comment_hover", 24},
    {"window", 24}, {"window_hover", 24}, {"lock", 24},    {"lock_hover", 24},
    {"shadow", 24}, {"shadow_hover", 24},
};

struct Png {
    explicit Png(const std::string& path)
        : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(surface); }
    bool Ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    std::uint32_t Pixel(int x, int y) const {
        cairo_surface_flush(surface);
        const unsigned char* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    cairo_surface_t* surface;
};

// Share of fully transparent pixels: a picture must leave its corners clear (so it sits on any
// theme) and still draw something.
double TransparentShare(const Png& png) {
    int clear = 0;
    for (int y = 0; y < png.Height(); ++y) {
        for (int x = 0; x < png.Width(); ++x) clear += (png.Pixel(x, y) >> 24) == 0;
    }
    return double(clear) / (png.Width() * png.Height());
}

int LargestChannelDifference(const Png& a, const Png& b) {
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            for (int shift = 0; shift < 32; shift += 8) {
                const int ca = (a.Pixel(x, y) >> shift) & 0xFF;
                const int cb = (b.Pixel(x, y) >> shift) & 0xFF;
                largest = std::max(largest, std::abs(ca - cb));
            }
        }
    }
    return largest;
}

TEST(DefaultSkin, HoldsEveryPictureAtNormalAndDoubleSize) {
    for (const Wanted& w : kWanted) {
        for (int scale : {1, 2}) {
            const std::string file = std::string(w.name) + (scale == 2 ? "@2x" : "") + ".png";
            const Png png(kSkinFolder + "/" + file);
            ASSERT_TRUE(png.Ok()) << file;
            EXPECT_EQ(png.Width(), w.size * scale) << file;
            EXPECT_EQ(png.Height(), w.size * scale) << file;
            EXPECT_EQ(png.Pixel(0, 0) >> 24, 0u) << file << ": corner not transparent";
            const double clear = TransparentShare(png);
            EXPECT_GT(clear, 0.02) << file;
            EXPECT_LT(clear, 0.6) << file;
        }
    }
}

TEST(DefaultSkin, HoverPicturesDifferFromTheirNormalOnes) {
    for (const char* name : {"play", "pause", "stop", "comment", "window", "lock", "shadow"}) {
        const Png normal(kSkinFolder + "/" + name + ".png");
        const Png hover(kSkinFolder + "/" + name + "_hover.png");
        ASSERT_TRUE(normal.Ok() && hover.Ok()) << name;
        // At least a tenth of the range in some channel: visibly another picture.
        EXPECT_GT(LargestChannelDifference(normal, hover), 25) << name;
    }
}

TEST(DefaultSkin, CommittedFilesMatchWhatTheArtToolDraws) {
    TempFolder out;
    const std::string tool = std::string(TELVO_BINARY_DIR) + "/telvo-skin-art";
    ASSERT_EQ(std::system((tool + " " + out.Path()).c_str()), 0)
        << tool << " did not run; build the telvo-skin-art target";
    for (const Wanted& w : kWanted) {
        for (const char* suffix : {"", "@2x"}) {
            const std::string file = std::string(w.name) + suffix + ".png";
            const Png committed(kSkinFolder + "/" + file);
            const Png drawn(out.File(file));
            ASSERT_TRUE(committed.Ok() && drawn.Ok()) << file;
            ASSERT_EQ(committed.Width(), drawn.Width()) << file;
            // A little slack for antialiasing differences between Cairo versions.
            EXPECT_LE(LargestChannelDifference(committed, drawn), 8)
                << file << " differs from tools/skin-art: run telvo-skin-art skin";
        }
    }
}

}  // namespace
