#pragma once
// The last stage picture the renderer drew, kept with a record of everything its pixels came
// from (size, quality, main frame, and each placed object's drawing state, nested clips
// included), so a frame that shows the same again costs one copy instead of a redraw: a still
// movie, or a movie between its changes, drawn full screen under moving comments. A picture is
// kept only once a frame repeats the one before it, so a movie that changes every frame pays for
// the record alone, never for a copy. Only plain targets take part: an image surface drawn at
// (0, 0) without a transformation or a clip smaller than the picture. GUI thread only.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "media/swf/SwfDisplayList.h"

class SwfStagePicture {
  public:
    SwfStagePicture() = default;
    ~SwfStagePicture();
    SwfStagePicture(const SwfStagePicture&) = delete;
    SwfStagePicture& operator=(const SwfStagePicture&) = delete;

    // Records what the coming frame shows. When the kept picture shows exactly that, paints it
    // into (0, 0, width, height) of cr and returns true; otherwise the caller draws the frame
    // and then calls Drawn with the same cr.
    bool ShowIfSame(cairo_t* cr, const SwfDisplayList& list, std::uint32_t frame, int width,
                    int height, int quality);
    // The frame recorded by the last ShowIfSame has been drawn into cr.
    void Drawn(cairo_t* cr);
    // Forgets the kept picture (the movie or what its characters look like changed).
    void Clear();

    // How many frames were shown from the kept picture, for tests.
    std::uint64_t Reused() const { return m_reused; }

  private:
    bool PlainTarget(cairo_t* cr) const;

    std::vector<unsigned char> m_coming;  // record of the frame being drawn
    std::vector<unsigned char> m_last;    // record of the frame drawn before it
    std::vector<unsigned char> m_kept;    // record of m_picture
    cairo_surface_t* m_picture = nullptr;
    int m_width = 0, m_height = 0;
    std::uint64_t m_reused = 0;
};
