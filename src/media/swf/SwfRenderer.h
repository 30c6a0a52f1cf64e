#pragma once
// Draws a display list with Cairo: background, then objects by depth with concatenated matrices
// and colour transforms, clip layers as masks. Shape paths, glyph paths and decoded bitmaps are
// cached per character, so a frame costs drawing only. GUI thread only.

#include <cairo.h>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "media/swf/SwfBitmapCache.h"
#include "media/swf/SwfDisplayList.h"
#include "media/swf/SwfMovie.h"
#include "media/swf/SwfShapeGeometry.h"
#include "media/swf/SwfShapeRasterCache.h"
#include "media/swf/SwfStagePicture.h"
#include "media/swf/SwfVideoFrames.h"

// Low: no antialiasing, bitmaps never smoothed. Medium: coarse antialiasing, bitmaps never
// smoothed. High: full antialiasing, bitmaps smoothed where their fill asks for it.
enum class SwfQuality { Low, Medium, High };

class SwfRenderer {
  public:
    explicit SwfRenderer(const SwfMovie& movie);

    void SetQuality(SwfQuality quality);
    SwfQuality Quality() const { return m_quality; }

    // Fills (0, 0, width, height) with the background colour and draws the stage into it,
    // scaled uniformly and centred. Leaves the context's state as it found it.
    // `frame` is the main-timeline frame the list shows; it picks character definitions. A frame
    // that shows what the one before showed is copied from the picture kept of it.
    void Draw(cairo_t* cr, const SwfDisplayList& list, std::uint32_t frame, int width, int height);
    // Frames shown from the kept picture so far.
    std::uint64_t PicturesReused() const { return m_picture.Reused(); }

  private:
    struct Mode {
        SwfColorTransform color;
        bool mask = false;     // drawing a clip layer: geometry only, fully opaque
        bool inLayer = false;  // inside a clip drawn into a group of its own (blend modes)
    };

    void DrawRange(cairo_t* cr, const SwfDisplayList& list, std::size_t begin, std::size_t end,
                   const Mode& mode, int nesting);
    void DrawObject(cairo_t* cr, const SwfDisplayObject& object, const Mode& mode, int nesting);
    void DrawCharacter(cairo_t* cr, const SwfDisplayObject& object, const SwfCharacter& character,
                       const Mode& mode, int nesting);
    void DrawShape(cairo_t* cr, const SwfShapeGeometry& geometry, const SwfShapeOutline& outline,
                   const Mode& mode);
    void DrawText(cairo_t* cr, const SwfText& text, const Mode& mode);
    // `shown`: the field's text now (its own, or its variable's).
    void DrawEditText(cairo_t* cr, const SwfEditText& text, const std::string& shown,
                      const Mode& mode);
    void DrawBitmapCharacter(cairo_t* cr, std::uint16_t id, const Mode& mode);
    void DrawVideo(cairo_t* cr, const SwfVideoStream& stream, std::uint16_t ratio,
                   const Mode& mode);
    // Sets the source for a fill; false when there is nothing to paint with.
    bool SetFillSource(cairo_t* cr, const SwfFillStyle& fill, const Mode& mode);
    void FillCurrentPath(cairo_t* cr, const SwfFillStyle& fill, const Mode& mode);
    // How far the outline's strokes reach past its edges, in the context's user units.
    double StrokeMargin(cairo_t* cr, const SwfShapeOutline& outline) const;

    // Caches are keyed by the definition itself, since an id may be defined more than once.
    const SwfShapeGeometry& ShapeGeometry(const SwfShape& shape);
    const SwfShapeGeometry& MorphGeometry(const SwfMorphShape& morph, std::uint16_t ratio,
                                          const SwfShapeOutline** outline);
    const SwfPath* GlyphPath(const SwfFont& font, std::uint32_t glyph);

    // A clip with a scaling grid drawn scaled: its own shapes' points move piecewise so the
    // grid's corners keep their size, its edges stretch one way and its middle both ways.
    struct Slicing {
        double from[2][4];  // per axis: content start, grid start, grid end, content end
        double to[2][4];    // where those go in the clip's space (before its scale)
        bool axis[2] = {false, false};
        SwfMatrix child;  // the shape being drawn: its coordinates to the clip's
    };
    // The slicing for drawing `clip` (placed by `matrix`), or false when none applies.
    bool SetUpSlicing(const SwfDisplayObject& clip, const SwfRect& grid, Slicing& out) const;
    // Moves the points of the current path (shape coordinates) as `m_slicing` says.
    void SliceCurrentPath(cairo_t* cr) const;

    struct MorphEntry {
        std::uint16_t ratio = 0;
        SwfShapeOutline outline;
        SwfShapeGeometry geometry;
    };

    const SwfMovie& m_movie;
    SwfBitmapCache m_bitmaps;
    SwfShapeRasterCache m_rasters;
    SwfStagePicture m_picture;
    SwfVideoFrames m_video;
    std::uint32_t m_frame = 0;
    SwfQuality m_quality = SwfQuality::High;
    double m_stageScale = 1;             // device pixels per stage twip in the current Draw
    const Slicing* m_slicing = nullptr;  // while drawing a sliced clip's own shapes
    std::unordered_map<const SwfShape*, SwfShapeGeometry> m_shapes;
    std::unordered_map<const SwfMorphShape*, MorphEntry> m_morphs;
    std::map<std::pair<const SwfFont*, std::uint32_t>, SwfPath> m_glyphs;
};
