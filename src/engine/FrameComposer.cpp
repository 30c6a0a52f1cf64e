/*
 * Paints a source's frame and the engine's placed comments into one off-screen surface, and
 * returns that surface untouched when nothing on it would change. Compose settles the surface size
 * first, then has the source take in its newest frame and the engine place its comments; the
 * answers decide whether painting follows. The source and its picture number are kept from one
 * call to the next for that comparison.
 */
#include "engine/FrameComposer.h"

#include "engine/CommentEngine.h"
#include "engine/PictureSource.h"

// With tick 5, syncTick 4294967290 and syncPosition 1000 the sum wraps to 1011, so 11 ms have
// passed since the sync.
std::int64_t CommentTime(std::uint32_t tick, std::uint64_t syncTick, std::int64_t syncPosition) {
    const std::uint32_t t =
        tick + static_cast<std::uint32_t>(syncPosition) - static_cast<std::uint32_t>(syncTick);
    return static_cast<std::int32_t>(t);
}

FrameComposer::~FrameComposer() {
    if (m_surface) cairo_surface_destroy(m_surface);
}

bool FrameComposer::EnsureSurface(int width, int height) {
    if (m_surface && cairo_image_surface_get_width(m_surface) == width &&
        cairo_image_surface_get_height(m_surface) == height) {
        return true;
    }
    if (m_surface) cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    if (width <= 0 || height <= 0) return false;
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    ++m_surfacesMade;
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        return false;
    }
    return true;
}

cairo_surface_t* FrameComposer::Compose(int width, int height, PictureSource* source,
                                        CommentEngine& engine,
                                        const std::function<std::int64_t()>& commentTime) {
    const int surfacesBefore = m_surfacesMade;
    if (!EnsureSurface(width, height)) return nullptr;
    const std::uint64_t sourcePicture = source ? source->UpdatePicture() : 0;
    const bool sameComments = engine.PlaceComments(commentTime());
    // A surface made in this call holds no picture yet, so it rules out reuse even when source and
    // comments are unchanged.
    if (sameComments && sourcePicture != 0 && sourcePicture == m_sourcePicture &&
        source == m_source && m_surfacesMade == surfacesBefore) {
        ++m_reused;
        return m_surface;
    }
    m_source = source;
    m_sourcePicture = sourcePicture;
    cairo_t* cr = cairo_create(m_surface);

    // Saved and restored so whatever state the source leaves does not reach the comments.
    cairo_save(cr);
    const bool painted = source && source->DrawFrame(cr) != 0;
    cairo_restore(cr);
    if (!painted) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    engine.DrawPlacedComments(cr);

    cairo_destroy(cr);
    cairo_surface_flush(m_surface);
    return m_surface;
}
