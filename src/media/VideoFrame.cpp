/*
 * Copies a decoded picture row by row, or in one block, into a reusable frame after all size
 * checks have passed.
 */
#include "media/VideoFrame.h"

#include <cstring>
#include <limits>

namespace {

constexpr int kBytesPerPixel = 4;

}  // namespace

bool CopyVideoFrame(const std::uint8_t* src, int width, int height, int srcStride,
                    VideoFrame& frame) {
    if (src == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    if (width > std::numeric_limits<int>::max() / kBytesPerPixel) {
        return false;
    }
    const int rowBytes = width * kBytesPerPixel;
    // Dividing first keeps the byte count from overflowing int: at width 1920 a row takes 7680
    // bytes, so at most 279620 rows pass.
    if (srcStride < rowBytes || height > std::numeric_limits<int>::max() / rowBytes) {
        return false;
    }
    if (frame.width != width || frame.height != height) {
        frame.data.assign(static_cast<std::size_t>(rowBytes) * height, 0);
        frame.width = width;
        frame.height = height;
        frame.stride = rowBytes;
    }
    // Unpadded source rows match the frame's layout exactly; otherwise each row is copied alone to
    // drop its padding.
    if (srcStride == rowBytes) {
        std::memcpy(frame.data.data(), src, frame.data.size());
        return true;
    }
    for (int row = 0; row < height; ++row) {
        std::memcpy(frame.data.data() + static_cast<std::size_t>(row) * rowBytes,
                    src + static_cast<std::size_t>(row) * srcStride, rowBytes);
    }
    return true;
}
