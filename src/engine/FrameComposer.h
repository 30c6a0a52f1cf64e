#pragma once
// Composes one picture off screen: the backend's current video frame, then the comments due at
// the playback time over it, in a Cairo RGB24 image surface of the picture's size that is made
// anew only when that size changes. The video panel shows the result in one copy; a tool can
// write it to a file. GUI thread only (the picture source's DrawFrame and the engine are).

#include <cairo.h>

#include <cstdint>
#include <functional>

class CommentEngine;
class PictureSource;

// Playback time of the comments in ms: tick + low 32 bits of syncPosition - low 32 bits of
// syncTick, in 32-bit arithmetic (so the tick count's wrap-around cancels out), widened with its
// sign. syncTick/syncPosition are the tick count and the media position taken together when
// playback last started or moved.
std::int64_t CommentTime(std::uint32_t tick, std::uint64_t syncTick, std::int64_t syncPosition);

class FrameComposer {
  public:
    FrameComposer() = default;
    ~FrameComposer();
    FrameComposer(const FrameComposer&) = delete;
    FrameComposer& operator=(const FrameComposer&) = delete;

    // Paints source's newest frame into the width x height picture, then has engine draw the
    // comments at the time commentTime() returns once the frame is painted. Where the source
    // has no frame to paint (none decoded yet, or no source) the picture is black, so comments
    // never pile up over an old picture. Returns the picture, owned here and valid until the
    // next call; null for an empty size.
    cairo_surface_t* Compose(int width, int height, PictureSource* source, CommentEngine& engine,
                             const std::function<std::int64_t()>& commentTime);

    // The last composed picture, or null.
    cairo_surface_t* Picture() const { return m_surface; }

    // How many picture surfaces have been made so far (one per size change).
    int SurfacesMade() const { return m_surfacesMade; }

  private:
    bool EnsureSurface(int width, int height);

    cairo_surface_t* m_surface = nullptr;
    int m_surfacesMade = 0;
};
