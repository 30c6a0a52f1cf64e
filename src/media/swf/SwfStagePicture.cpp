/*
 * Avoids redrawing an unchanged stage by comparing byte records of what the frames show.
 * ShowIfSame serialises the display list into m_coming and paints the kept picture on a match; on
 * a miss the caller draws, and Drawn decides whether to copy the target. Of three equal frames,
 * the first leaves its record in m_last, the second is copied and the third is painted from the
 * copy. ShowIfSame also sets the size that PlainTarget and Drawn rely on, so it has to run first.
 */
#include "media/swf/SwfStagePicture.h"

#include <cstring>
#include <utility>

namespace {

// Copies the object's own bytes, so a string passed here would record its internals, not its
// characters; the bound text goes in by size and content for that reason.
template <typename T>
void Append(std::vector<unsigned char>& record, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    record.insert(record.end(), bytes, bytes + sizeof value);
}

// Every field the renderer reads, by value: equal records draw equal pixels. Doubles go in as
// their bytes, so the comparison errs only towards drawing again (0.0 against -0.0).
void Record(std::vector<unsigned char>& record, const SwfDisplayList& list) {
    // The count marks where a nested list ends: without it, an object with one child could give
    // the same bytes as two siblings.
    Append(record, list.size());
    for (const SwfDisplayObject& object : list) {
        Append(record, object.depth);
        Append(record, object.characterId);
        Append(record, object.matrix);
        Append(record, object.colorTransform);
        Append(record, object.ratio);
        Append(record, object.clipDepth);
        Append(record, object.visible);
        Append(record, object.blendMode);
        Append(record, object.filters.get());  // filter lists are never changed in place
        Append(record, object.hasBoundText);
        if (object.hasBoundText) {
            Append(record, object.boundText.size());
            record.insert(record.end(), object.boundText.begin(), object.boundText.end());
        }
        Record(record, object.children);
    }
}

}  // namespace

SwfStagePicture::~SwfStagePicture() {
    Clear();
}

void SwfStagePicture::Clear() {
    if (m_picture) cairo_surface_destroy(m_picture);
    m_picture = nullptr;
    m_kept.clear();
    m_last.clear();
}

bool SwfStagePicture::PlainTarget(cairo_t* cr) const {
    cairo_surface_t* target = cairo_get_target(cr);
    // While a group is pushed, drawing lands on a different surface from the one cairo_get_target
    // returns.
    if (cairo_get_group_target(cr) != target ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_width(target) < m_width ||
        cairo_image_surface_get_height(target) < m_height)
        return false;
    double dx = 0, dy = 0;
    cairo_surface_get_device_offset(target, &dx, &dy);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (dx != 0 || dy != 0 || m.xx != 1 || m.yx != 0 || m.xy != 0 || m.yy != 1 || m.x0 != 0 ||
        m.y0 != 0)
        return false;
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return x0 <= 0 && y0 <= 0 && x1 >= m_width && y1 >= m_height;
}

bool SwfStagePicture::ShowIfSame(cairo_t* cr, const SwfDisplayList& list, std::uint32_t frame,
                                 int width, int height, int quality) {
    m_width = width;
    m_height = height;
    m_coming.clear();
    Append(m_coming, width);
    Append(m_coming, height);
    Append(m_coming, quality);
    Append(m_coming, frame);
    Record(m_coming, list);
    if (!m_picture || m_coming != m_kept || !PlainTarget(cr) ||
        cairo_image_surface_get_format(cairo_get_target(cr)) !=
            cairo_image_surface_get_format(m_picture))
        return false;
    cairo_save(cr);
    // SOURCE replaces the old pixels, alpha included, where the default OVER would blend a
    // translucent picture into them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_picture, 0, 0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    // After this swap m_coming holds an older record, so Drawn must follow only a miss.
    std::swap(m_last, m_coming);
    ++m_reused;
    return true;
}

void SwfStagePicture::Drawn(cairo_t* cr) {
    if (m_coming == m_last && PlainTarget(cr)) {
        cairo_surface_t* target = cairo_get_target(cr);
        const cairo_format_t format = cairo_image_surface_get_format(target);
        if (m_picture && (cairo_image_surface_get_format(m_picture) != format ||
                          cairo_image_surface_get_width(m_picture) != m_width ||
                          cairo_image_surface_get_height(m_picture) != m_height)) {
            cairo_surface_destroy(m_picture);
            m_picture = nullptr;
        }
        if (!m_picture) m_picture = cairo_image_surface_create(format, m_width, m_height);
        cairo_t* copy = cairo_create(m_picture);
        cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(copy, target, 0, 0);
        cairo_paint(copy);
        // A failed surface creation carries over into the context's status, so this one check
        // covers both creating and painting.
        const bool copied = cairo_status(copy) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(copy);
        if (copied)
            m_kept = m_coming;
        else
            Clear();
    }
    std::swap(m_last, m_coming);
}
