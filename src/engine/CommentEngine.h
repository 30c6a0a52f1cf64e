#pragma once
// Lays comments out for the picture, places them over time and draws them: the operations the
// rest of the player calls, over three parts with one job each: the store (comments, cursor,
// fonts, colours, counters, NG lists; CommentStore.h), the row layout (geometry and row
// occupancy; CommentRowLayout.h) and the drawing pass's sprite cache (CommentSpriteCache.h).
// The load is in CommentEngineLoad.cpp, the drawing pass in CommentDrawing.cpp. GUI thread
// only; the engine has no lock. Picture coordinates in pixels, times in ms, font sizes in
// points.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "comments/Comment.h"
#include "comments/CommentColour.h"
#include "comments/CommentFileReader.h"
#include "comments/CommentList.h"
#include "comments/NgWordList.h"
#include "comments/VideoInfo.h"
#include "engine/CommentRowLayout.h"
#include "engine/CommentSpriteCache.h"
#include "engine/CommentStore.h"
#include "platform/CommentChoices.h"
#include "platform/Fonts.h"
#include "platform/TextMeasurer.h"

class CommentEngine {
  public:
    // One byte per pixel row of the picture: 0 free, 1 taken.
    using RowArray = CommentRowLayout::RowArray;

    static constexpr int kDefaultLimit = 100;
    static constexpr int kBaseMediumSize = CommentStore::kBaseMediumSize;
    static constexpr int kBaseBigSize = CommentStore::kBaseBigSize;
    static constexpr int kBaseSmallSize = CommentStore::kBaseSmallSize;
    // Rows a scrolling comment keeps beyond its height while its right end is still entering.
    static constexpr int kScrollTrailRows = CommentRowLayout::kScrollTrailRows;
    // The picture height comment files were written for: with "size follows the picture" a
    // comment takes the share of the picture it takes at this height.
    static constexpr int kReferencePictureHeight = 384;

    CommentEngine();
    ~CommentEngine();
    CommentEngine(const CommentEngine&) = delete;
    CommentEngine& operator=(const CommentEngine&) = delete;

    // ---- Layout, while a comment file is loaded ----

    // Scaled sizes := trunc(base x scale), geometry := width x height, gap := height / 11,
    // counters := 0, then Clear(). Fonts, row arrays and settings stay.
    void Prepare(int width, int height, double scale);
    // Three row arrays of picture-height bytes (contents undefined until ClearRows()).
    void AllocateRows() { m_rows.AllocateRows(); }
    // The one font of this point size, made on first use; sizes below 1 point give the 1-point
    // font. Valid until the engine is destroyed.
    const CommentFont& GetFont(int pointSize) { return m_store.GetFont(pointSize); }
    // Picks the font for size, measures the text once, sets x, row -1 and speed, shrinks the
    // font of a text wider than the picture (height and speed keep the full-size values), then
    // inserts the comment after those with the same start. Returns the stored comment.
    Comment& AddComment(Comment comment, CommentSize size, TextMeasurer& measurer);
    // Cursor := first comment.
    void Rewind() { m_store.Rewind(); }
    // Deletes every comment; the cursor points at the end of the empty list.
    void Clear() {
        m_store.Clear();
        ++m_generation;
    }

    // ---- Placement, during the drawing pass ----

    // Gives a visible comment its row (first time only) and its x at playback time t, and marks
    // the rows it holds in this pass.
    void PlaceComment(Comment& comment, std::int64_t t) { m_rows.Place(comment, t); }
    // Finds count consecutive free rows (two-byte candidate test, steps of 2), marks them and
    // returns the first. Without a candidate: a pseudo-random row in [0, rows - count), nothing
    // marked; row 0 when that range is empty.
    int FindFreeRows(RowArray& rows, int count, bool fromBottom) {
        return m_rows.FindFreeRows(rows, count, fromBottom);
    }
    // Frees every row of the three arrays; the first step of each drawing pass.
    void ClearRows() { m_rows.ClearRows(); }
    // The fallback row generator; seeded with 1 at construction, like an unseeded rand().
    void SeedFallbackRandom(std::uint32_t seed) { m_rows.SeedFallbackRandom(seed); }

    // ---- Loading and drawing ----
    // Loads the comment file beside videoPath for a width x height picture at size factor scale
    // (taken through ChosenScale): Prepare, then the file (the sidecar by replaced extension,
    // else the first "<base>*.xml" of the folder by name), NG filtering, thinning by the density
    // choices, layout, counters, Rewind. False with no file (no message) or an unreadable,
    // malformed or too large one ("XML読み込みエラー" through messages, saying so when it is too
    // large); the engine then holds no comments and zero counters. progress, when given, is told
    // after each piece of the file is read (not during layout, when the engine is being filled).
    bool LoadComments(int width, int height, const std::string& videoPath, double scale,
                      class MessagePresenter& messages, const CommentFileProgress& progress = {});

    // The drawing pass at playback time t (ms), once per painted frame: from the cursor on, in
    // list order, places each comment visible at t (start < t < end) and draws it from its
    // cached sprite onto cr with its text's top-left at (x, row), its shadow (one pixel right
    // and down) first when shadow is on; stops after limit + 1 comments. Limit 0 or no comments:
    // returns at once, rows and comments untouched.
    void DrawComments(std::int64_t t, cairo_t* cr);
    // The same pass drawing each text with Pango every time (laid out anew for the shadow and
    // for the text, as two plain text-drawing calls do), no sprites: the reference that the
    // sprites must match and the benchmark's baseline. Not used by the player.
    void DrawCommentsAsText(std::int64_t t, cairo_t* cr);
    // The pass without drawing: clears the rows, moves the cursor, places the visible comments
    // and hands each to visit (may be empty) in drawing order, within the limit. Returns false
    // when it returned at once (limit 0 or no comments).
    bool PlaceVisibleComments(std::int64_t t, const std::function<void(Comment&)>& visit);
    // DrawComments in two steps, for a caller that draws only when the picture would change:
    // PlaceComments is the pass without drawing, remembering what it placed; it returns true when
    // the comments placed, their places and how they look are exactly those of the previous
    // PlaceComments (nothing moved by a whole pixel, came or went), so drawing them would draw
    // the same. DrawPlacedComments then draws them onto cr. No allocation once a pass has placed
    // as many comments as the limit allows.
    bool PlaceComments(std::int64_t t);
    void DrawPlacedComments(cairo_t* cr);
    const CommentSpriteCache& Sprites() const { return m_sprites; }
    // The comment drawn on top at picture pixel (x, y) by the last pass (the one drawn last
    // where several overlap), or null. Valid until comments are added, removed or cleared.
    const Comment* CommentDrawnAt(int x, int y) const;
    // Playback time (ms) of the last placing pass.
    std::int64_t LastPassTime() const { return m_lastPassTime; }

    // Takes out of the loaded comments those the NG lists now drop (after an entry was added),
    // without reading the file again; returns how many went.
    std::size_t ApplyNgLists();

    // ---- Display settings (commands) ----
    // The display choices: opacity from the next drawing pass on, density, duration and size
    // from the next LoadComments (NeedsReload says whether a change needs one).
    void SetChoices(const CommentChoices& choices);
    const CommentChoices& Choices() const { return m_choices; }
    static bool NeedsReload(const CommentChoices& before, const CommentChoices& after);
    // The size factor comments are laid out at for a picture of pictureHeight pixels shown at
    // size factor scale: the picture's height over kReferencePictureHeight when the size follows
    // the picture, else scale; times the comment size factor.
    double ChosenScale(int pictureHeight, double scale) const;
    int Limit() const { return m_limit; }
    void SetLimit(int limit) { m_limit = limit; }
    bool Shadow() const { return m_shadow; }
    void SetShadow(bool on) { m_shadow = on; }

    // ---- State for the reader, the drawing pass and the status line ----
    CommentList& Comments() { return m_store.Comments(); }
    const CommentList& Comments() const { return m_store.Comments(); }
    CommentList::Iterator Cursor() { return m_store.Cursor(); }
    CommentList::ConstIterator Cursor() const { return m_store.Cursor(); }
    void SetCursor(CommentList::Iterator cursor) { m_store.SetCursor(cursor); }
    VideoInfo& Counters() { return m_store.Counters(); }
    const VideoInfo& Counters() const { return m_store.Counters(); }
    NgWordList& NgLists() { return m_store.NgLists(); }
    const NgWordList& NgLists() const { return m_store.NgLists(); }
    const CommentColour& Colour(CommentColourId id) const { return m_store.Colour(id); }
    const CommentColour& ShadowColour() const { return Colour(CommentColourId::Black); }
    int ScaledSize(CommentSize size) const { return m_store.ScaledSize(size); }
    int PictureWidth() const { return m_rows.PictureWidth(); }
    int PictureHeight() const { return m_rows.PictureHeight(); }
    int Gap() const { return m_rows.Gap(); }
    RowArray& TopRows() { return m_rows.TopRows(); }
    RowArray& BottomRows() { return m_rows.BottomRows(); }
    RowArray& ScrollRows() { return m_rows.ScrollRows(); }
    const RowArray& TopRows() const { return m_rows.TopRows(); }
    const RowArray& BottomRows() const { return m_rows.BottomRows(); }
    const RowArray& ScrollRows() const { return m_rows.ScrollRows(); }

  private:
    // What a placed comment looks like on the picture, as PlaceComments compares passes.
    struct PlacedComment {
        const Comment* comment;
        std::int32_t x, row, width, height;
        const CommentFont* font;
        const CommentColour* colour;
        const char* text;
        std::size_t textSize;
        bool operator==(const PlacedComment& o) const {
            return comment == o.comment && x == o.x && row == o.row && width == o.width &&
                   height == o.height && font == o.font && colour == o.colour && text == o.text &&
                   textSize == o.textSize;
        }
    };
    struct PassLook {
        std::uint64_t generation = 0;
        bool shadow = true;
        CommentOpacity opacity;
        bool operator==(const PassLook& o) const {
            return generation == o.generation && shadow == o.shadow && opacity == o.opacity;
        }
    };

    CommentStore m_store;
    CommentRowLayout m_rows;
    CommentSpriteCache m_sprites;
    int m_limit = kDefaultLimit;
    bool m_shadow = true;
    // Playback time of the last placing pass; below every start before the first.
    std::int64_t m_lastPassTime = INT64_MIN;
    CommentChoices m_choices;
    // Bumped whenever the comments or their layout may have changed under the same addresses.
    std::uint64_t m_generation = 0;
    std::vector<PlacedComment> m_placed;  // by the last PlaceComments, in drawing order
    std::vector<PlacedComment> m_placing;
    PassLook m_placedLook;
};
