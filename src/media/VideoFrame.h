#pragma once
// The newest decoded picture, copied out of the decoder: 32-bit pixels in the byte order B, G, R,
// unused (Cairo's RGB24 on little-endian machines), rows top first and `stride` bytes apart.

#include <cstdint>
#include <vector>

struct VideoFrame {
    std::vector<std::uint8_t> data;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes from one row to the next, 4 * width
};

// Copies a width x height picture whose rows lie srcStride bytes apart into frame. The frame's
// buffer is reallocated only when the picture size differs from its own, so copying pictures of
// one size never allocates. Returns false and leaves frame alone for a null source, a size that
// is not positive or too large, or a stride shorter than a row.
bool CopyVideoFrame(const std::uint8_t* src, int width, int height, int srcStride,
                    VideoFrame& frame);
