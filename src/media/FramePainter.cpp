/*
 * Holds a private copy of the newest frame and paints it through a Cairo surface and pattern laid
 * directly over the copy's pixels. Because the surface only borrows that memory, it has to be
 * dropped before the pixels are reallocated or replaced, and built again afterwards. Storing,
 * resizing and clearing move the serial number on, which lets a caller skip repainting.
 */
#include "media/FramePainter.h"

#include <algorithm>

FramePainter::~FramePainter() {
    DropSurface();
}

bool FramePainter::Store(const std::uint8_t* src, int width, int height, int srcStride) {
    ++m_serial;
    const bool sameSize =
        m_surface != nullptr && width == m_frame.width && height == m_frame.height;
    if (sameSize) {
        // Cairo needs a flush before its pixels are written from outside and a mark_dirty after,
        // or it may go on using stale contents.
        cairo_surface_flush(m_surface);
    } else {
        DropSurface();  // the copy may reallocate the pixels under it
    }
    const bool copied = CopyVideoFrame(src, width, height, srcStride, m_frame);
    if (sameSize) {
        // A refused picture of another size leaves the old frame in m_frame but its surface
        // already dropped, so the branch below wraps whatever frame is held, new or old.
        cairo_surface_mark_dirty(m_surface);
    } else if (m_frame.width > 0) {
        WrapFrame();
    }
    return copied;
}

void FramePainter::SetDrawSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != m_drawWidth || height != m_drawHeight) ++m_serial;
    m_drawWidth = width;
    m_drawHeight = height;
    UpdateScale();
}

void FramePainter::Clear() {
    ++m_serial;
    // Goes before the frame is replaced, as the surface points into its pixels.
    DropSurface();
    m_frame = VideoFrame();
}

int FramePainter::Paint(cairo_t* cr) const {
    if (cr == nullptr || m_pattern == nullptr || m_drawWidth == 0 || m_drawHeight == 0) {
        return 0;
    }
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, m_pattern);
    if (m_scaled) {
        cairo_rectangle(cr, 0, 0, m_drawWidth, m_drawHeight);
    } else {
        // Same width: rows are painted one to one, as many as both the frame and the area have.
        cairo_rectangle(cr, 0, 0, std::min(m_drawWidth, m_frame.width),
                        std::min(m_drawHeight, m_frame.height));
    }
    cairo_fill(cr);
    cairo_restore(cr);
    return 1;
}

void FramePainter::WrapFrame() {
    DropSurface();
    m_surface = cairo_image_surface_create_for_data(m_frame.data.data(), CAIRO_FORMAT_RGB24,
                                                    m_frame.width, m_frame.height, m_frame.stride);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        DropSurface();
        return;
    }
    m_pattern = cairo_pattern_create_for_surface(m_surface);
    // Scaling samples beyond the edges; repeating the edge pixels keeps the border from darkening.
    cairo_pattern_set_extend(m_pattern, CAIRO_EXTEND_PAD);
    UpdateScale();
}

// The pattern matrix maps drawn pixels back to frame pixels: a 640 x 360 frame drawn at 1280 x 720
// gets factors of 0.5. Width alone decides on scaling, so the same frame drawn at 640 x 300 stays
// unscaled and loses its bottom 60 rows.
void FramePainter::UpdateScale() {
    if (m_pattern == nullptr) {
        return;
    }
    // Decided when the frame or the draw size changes, never per paint.
    m_scaled = m_drawWidth > 0 && m_drawHeight > 0 && m_drawWidth != m_frame.width;
    cairo_matrix_t toFrame;
    if (m_scaled) {
        cairo_matrix_init_scale(&toFrame, static_cast<double>(m_frame.width) / m_drawWidth,
                                static_cast<double>(m_frame.height) / m_drawHeight);
    } else {
        cairo_matrix_init_identity(&toFrame);
    }
    cairo_pattern_set_matrix(m_pattern, &toFrame);
    cairo_pattern_set_filter(m_pattern, m_scaled ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
}

void FramePainter::DropSurface() {
    if (m_pattern != nullptr) {
        cairo_pattern_destroy(m_pattern);
        m_pattern = nullptr;
    }
    if (m_surface != nullptr) {
        // Finishing makes Cairo let go of the borrowed pixels even if something else still holds a
        // reference to the surface.
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    m_scaled = false;
}
