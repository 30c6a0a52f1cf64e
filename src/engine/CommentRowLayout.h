#pragma once
// The comment engine's row layout: the picture's geometry and the three row-occupancy arrays
// (top, bottom, scrolling) that give each visible comment its rows and its x during a drawing
// pass. GUI thread only; pixels are picture pixels, times ms.

#include <cstdint>
#include <random>
#include <vector>

#include "comments/Comment.h"

class CommentRowLayout {
  public:
    // One byte per pixel row of the picture: 0 free, 1 taken.
    using RowArray = std::vector<std::uint8_t>;

    // Rows a scrolling comment keeps beyond its height while its right end is still entering.
    static constexpr int kScrollTrailRows = 10;

    // Geometry := width x height, gap := height / 11. The row arrays stay as they are.
    void SetPicture(int width, int height);
    // Three row arrays of picture-height bytes (contents undefined until ClearRows()).
    void AllocateRows();
    // Frees every row of the three arrays; the first step of each drawing pass.
    void ClearRows();

    // Gives a visible comment its row (first time only) and its x at playback time t, and marks
    // the rows it holds in this pass.
    void Place(Comment& comment, std::int64_t t);
    // Finds count consecutive free rows (two-byte candidate test, steps of 2), marks them and
    // returns the first. Without a candidate: a pseudo-random row in [0, rows - count), nothing
    // marked; row 0 when that range is empty.
    int FindFreeRows(RowArray& rows, int count, bool fromBottom);
    // The fallback row generator; seeded with 1 at construction, like an unseeded rand().
    void SeedFallbackRandom(std::uint32_t seed) { m_fallbackRandom.seed(seed); }

    int PictureWidth() const { return m_pictureWidth; }
    int PictureHeight() const { return m_pictureHeight; }
    int Gap() const { return m_gap; }
    RowArray& TopRows() { return m_topRows; }
    RowArray& BottomRows() { return m_bottomRows; }
    RowArray& ScrollRows() { return m_scrollRows; }
    const RowArray& TopRows() const { return m_topRows; }
    const RowArray& BottomRows() const { return m_bottomRows; }
    const RowArray& ScrollRows() const { return m_scrollRows; }

  private:
    int FallbackRow(int rowCount, int count);

    int m_pictureHeight = 0;
    int m_pictureWidth = 0;
    int m_gap = 0;
    RowArray m_bottomRows;
    RowArray m_topRows;
    RowArray m_scrollRows;
    std::minstd_rand m_fallbackRandom{1};
};
