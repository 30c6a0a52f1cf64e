#pragma once
// One comment's rendered look, kept as the runs of non-transparent premultiplied ARGB32 pixels
// of each row, and the 32-bit image that sprites are blitted into. Pixels are picture pixels.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/CommentSpriteBlend.h"

// Where a pass may write pixels itself: a Cairo image surface (ARGB32 or RGB24) drawn to with
// OVER, an integer translation and no clip narrower than the surface. Pixel (x, y) in the
// context's user space is row y + originY, column x + originX of the surface.
struct SpriteTarget {
    std::uint32_t* pixels = nullptr;
    int stride = 0;  // in pixels
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;

    // The target of cr when a pass can blend into it directly; nullopt when it must go through
    // Cairo (another surface type or format, a rotation or fractional offset, a clip, another
    // operator). Flushes the surface so its pixels are current.
    static std::optional<SpriteTarget> Of(cairo_t* cr);
};

class CommentSprite {
  public:
    CommentSprite() = default;
    // Keeps the non-transparent pixels of a premultiplied ARGB32 image surface.
    explicit CommentSprite(cairo_surface_t* image);

    // Blends the sprite with its top-left pixel at (x, y) of target's user space, clipped to
    // the target.
    void Blit(const SpriteTarget& target, int x, int y) const;
    // The sprite as a new ARGB32 image surface (the caller destroys it), for targets that must
    // go through Cairo.
    cairo_surface_t* MakeSurface() const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_runs.empty(); }
    // Pixels kept, padding included, for memory accounting.
    std::size_t PixelCount() const { return m_pixels.size(); }
    // Bytes the sprite holds on the heap.
    std::size_t Bytes() const {
        return m_pixels.capacity() * sizeof(std::uint32_t) + m_runs.capacity() * sizeof(Run);
    }

  private:
    // A row's pixels from column on, transparent ones at its end padding it to whole blocks
    // (it may reach past the sprite's width).
    using Run = BlendRun;

    int m_width = 0;
    int m_height = 0;
    int m_reach = 0;  // the furthest column a run's padding reaches, plus one
    std::vector<Run> m_runs;
    std::vector<std::uint32_t> m_pixels;
};
