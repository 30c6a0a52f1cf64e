#pragma once
// Keeps the newest video frame and paints it at (0, 0) of a Cairo context at the draw size,
// scaled only when the draw width differs from the frame width. The Cairo surface and pattern
// over the frame are built when the frame size changes, so painting allocates nothing of ours.
// Not thread-safe: one thread (the GUI thread) uses it.

#include <cairo.h>

#include <cstdint>

#include "media/VideoFrame.h"

class FramePainter {
  public:
    FramePainter() = default;
    FramePainter(const FramePainter&) = delete;
    FramePainter& operator=(const FramePainter&) = delete;
    ~FramePainter();

    // Copies a BGRx picture (rows srcStride bytes apart) in as the frame to paint. False when
    // the picture is unusable; the previous frame then stays.
    bool Store(const std::uint8_t* src, int width, int height, int srcStride);

    // Pixels of the area DrawFrame paints; 0 x 0 paints nothing.
    void SetDrawSize(int width, int height);

    // Forgets the frame (a new file is loaded); the draw size stays.
    void Clear();

    bool HasFrame() const { return m_pattern != nullptr; }
    // A number that changes whenever what Paint paints may change (a frame stored, a new draw
    // size, the frame forgotten); never 0.
    std::uint64_t Serial() const { return m_serial; }
    const VideoFrame& Frame() const { return m_frame; }

    // Paints the frame into the rectangle (0, 0, draw width, draw height) of cr, replacing what
    // was there. Returns 1 when something was painted, 0 otherwise.
    int Paint(cairo_t* cr) const;

  private:
    void WrapFrame();
    void UpdateScale();
    void DropSurface();

    VideoFrame m_frame;
    cairo_surface_t* m_surface = nullptr;  // over m_frame.data
    cairo_pattern_t* m_pattern = nullptr;  // m_surface with the draw-size scale
    int m_drawWidth = 0;
    int m_drawHeight = 0;
    bool m_scaled = false;
    std::uint64_t m_serial = 1;
};
