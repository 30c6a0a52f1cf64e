#include "engine/CommentSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/CommentSpriteBlend.h"

namespace {

// Transparent gaps shorter than this stay inside a run: blending them is cheaper than a new run.
constexpr int kRunGap = 8;
// Runs are padded with transparent pixels to whole blocks of the blend's four-pixel step.
constexpr int kRunBlock = 4;

bool IsWhole(double value) {
    return std::floor(value) == value && std::fabs(value) < 1e9;
}

}  // namespace

std::optional<SpriteTarget> SpriteTarget::Of(cairo_t* cr) {
    if (cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return std::nullopt;
    cairo_surface_t* surface = cairo_get_group_target(cr);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return std::nullopt;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return std::nullopt;

    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    double deviceX = 0;
    double deviceY = 0;
    cairo_surface_get_device_offset(surface, &deviceX, &deviceY);
    const double originX = matrix.x0 + deviceX;
    const double originY = matrix.y0 + deviceY;
    if (matrix.xx != 1 || matrix.yy != 1 || matrix.xy != 0 || matrix.yx != 0 || !IsWhole(originX) ||
        !IsWhole(originY)) {
        return std::nullopt;
    }

    SpriteTarget target;
    cairo_surface_flush(surface);
    target.pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    target.stride = cairo_image_surface_get_stride(surface) / 4;
    target.width = cairo_image_surface_get_width(surface);
    target.height = cairo_image_surface_get_height(surface);
    target.originX = static_cast<int>(originX);
    target.originY = static_cast<int>(originY);
    if (target.pixels == nullptr) return std::nullopt;

    // A clip that leaves out part of the surface is left to Cairo.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    if (x1 + target.originX > 0 || y1 + target.originY > 0 || x2 + target.originX < target.width ||
        y2 + target.originY < target.height) {
        return std::nullopt;
    }
    return target;
}

CommentSprite::CommentSprite(cairo_surface_t* image) {
    cairo_surface_flush(image);
    m_width = cairo_image_surface_get_width(image);
    m_height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image) / 4;
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
    if (data == nullptr) return;
    for (int y = 0; y < m_height; ++y) {
        const std::uint32_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        int x = 0;
        while (x < m_width) {
            while (x < m_width && row[x] == 0) ++x;
            if (x == m_width) break;
            const int begin = x;
            int end = x;
            // Extend over short transparent gaps.
            while (x < m_width) {
                if (row[x] != 0) {
                    end = ++x;
                    continue;
                }
                int gapEnd = x;
                while (gapEnd < m_width && row[gapEnd] == 0 && gapEnd - x < kRunGap) ++gapEnd;
                if (gapEnd == m_width || row[gapEnd] == 0) break;
                x = gapEnd;
            }
            const int padded = (end - begin + kRunBlock - 1) / kRunBlock * kRunBlock;
            m_runs.push_back({y, begin, padded, static_cast<std::uint32_t>(m_pixels.size())});
            m_reach = std::max(m_reach, begin + padded);
            m_pixels.insert(m_pixels.end(), row + begin, row + end);
            m_pixels.insert(m_pixels.end(), padded - (end - begin), 0u);
            x = end;
        }
    }
    m_runs.shrink_to_fit();
    m_pixels.shrink_to_fit();
}

void CommentSprite::Blit(const SpriteTarget& target, int x, int y) const {
    const long left = static_cast<long>(x) + target.originX;
    const long top = static_cast<long>(y) + target.originY;
    if (top >= target.height || top + m_height <= 0) return;
    if (left >= target.width || left + m_width <= 0) return;
    // The runs of the rows inside the target; runs are in row order.
    const auto byRow = [](const Run& run, long row) { return run.row < row; };
    const Run* first = std::lower_bound(m_runs.data(), m_runs.data() + m_runs.size(),
                                        std::max<long>(0, -top), byRow);
    const Run* last = std::lower_bound(first, m_runs.data() + m_runs.size(),
                                       std::min<long>(m_height, target.height - top), byRow);
    // The sprite's columns inside the target.
    const long from = std::max<long>(0, -left);
    const long to = std::min<long>(m_reach, target.width - left);
    // At full-screen font sizes a run is one stroke crossing, a few blocks long, so what a run
    // costs besides its blocks is much of what a pass costs: a sprite wholly inside the picture
    // checks nothing per run.
    const BlendPlace place{target.pixels, top * target.stride + left, target.stride, from, to};
    BlendRuns(first, last, m_pixels.data(), place, from != 0 || to != m_reach);
}

cairo_surface_t* CommentSprite::MakeSurface() const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(m_width, 1),
                                                          std::max(m_height, 1));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_flush(surface);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    for (const Run& run : m_runs) {
        const int length = std::min(run.length, m_width - run.column);  // without the padding
        std::memcpy(data + static_cast<std::ptrdiff_t>(run.row) * stride + run.column,
                    m_pixels.data() + run.first, sizeof(std::uint32_t) * length);
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}
