#pragma once
// Composes one picture off screen: the backend's current video frame, then the comments due at
// the playback time over it, in a Cairo RGB24 image surface of the picture's size that is made
// anew only when that size changes. When the source promises the same frame and the comments
// stand where they stood (none moved by a pixel, came or went, or changed), the last picture
// is the new one and nothing is painted. The video panel shows the result in one copy; a tool
// can write it to a file. GUI thread only (the picture source's DrawFrame and the engine are);
// the composer must be the only one placing its engine's comments.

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

    // Has engine place the comments at the time commentTime() returns, then paints source's
    // newest frame into the width x height picture and the comments over it, unless the last
    // picture already shows exactly that (see above). Where the source has no frame to paint
    // (none decoded yet, or no source) the picture is black, so comments never pile up over an
    // old picture. Returns the picture, owned here and valid until the next call; null for an
    // empty size.
    cairo_surface_t* Compose(int width, int height, PictureSource* source, CommentEngine& engine,
                             const std::function<std::int64_t()>& commentTime);

    // The last composed picture, or null.
    cairo_surface_t* Picture() const { return m_surface; }

    // How many picture surfaces have been made so far (one per size change).
    int SurfacesMade() const { return m_surfacesMade; }
    // How many Compose calls returned the last picture unchanged.
    long PicturesReused() const { return m_reused; }
    // The next Compose paints in full whatever the source promises (to measure that cost).
    void Forget() { m_sourcePicture = 0; }

  private:
    bool EnsureSurface(int width, int height);

    cairo_surface_t* m_surface = nullptr;
    int m_surfacesMade = 0;
    // What the picture shows: the source and its picture number (0: no promise).
    const PictureSource* m_source = nullptr;
    std::uint64_t m_sourcePicture = 0;
    long m_reused = 0;
};
