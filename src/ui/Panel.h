#pragma once
// The video panel: while a video plays it paints the current frame with the comments due over
// it, composed off screen and shown in one copy, at most one frame per 15 ms, and measures how
// long a paint takes so the repaint thread can pace itself. Paused or stopped, every paint shows
// the last composed picture again (the toolkit keeps no old pixels), black before there is one.
// The picture is composed in the screen's device pixels (twice the window's size per side on a
// doubled HiDPI screen) and shown 1:1. While a movie plays, the mouse over the picture goes to
// its backend in those device pixels, and a hand cursor shows over what answers a click.
// Painting and the mouse run on the GUI thread; the draw size may be read from any thread.

#include <wx/panel.h>

#include <atomic>
#include <cstdint>

#include "engine/FrameComposer.h"
#include "platform/TickCount.h"

class CommentEngine;
class MediaCtrl;

// What the panel reads from the main window at each paint. GUI thread.
class PanelOwner {
  public:
    virtual ~PanelOwner() = default;
    virtual MediaCtrl* ActiveMedia() const = 0;  // the control whose state and frame count
    virtual CommentEngine& Engine() = 0;
    virtual std::uint64_t SyncTick() const = 0;     // tick count at the reference point
    virtual std::int64_t SyncPosition() const = 0;  // media position (ms) at that moment
    virtual void SetPaintInterval(int ms) = 0;      // for the repaint thread's sleep
};

// The 15 ms guard and the measured paint interval, in wrapping 32-bit tick arithmetic.
class PaintPacer {
  public:
    static constexpr std::uint32_t kMinimumGap = 15;  // ms between two drawn frames
    static constexpr int kMinimumInterval = 16;       // ms the repaint thread sleeps at least

    // True when at least 15 ms have passed since the last drawn frame (the first paint always
    // draws); it then becomes the last drawn frame. The unsigned difference survives the tick
    // count wrapping around between the two.
    bool ShouldDraw(std::uint32_t now);

    // The repaint interval for a paint that started at start and ended at end: its cost, but
    // at least 16 ms.
    static int Interval(std::uint32_t start, std::uint32_t end);

    std::uint32_t LastDrawTick() const { return m_lastDraw; }

  private:
    std::uint32_t m_lastDraw = 0;
    bool m_drewBefore = false;
};

class Panel : public wxPanel {
  public:
    // Created as the main window's only child at (0, 0), 200 x 250, named "panel", with a custom
    // background style so that nothing but OnPaint ever draws on it. clock must outlive the
    // panel; so must owner.
    Panel(wxWindow* parent, PanelOwner& owner, const TickSource& clock);

    // The picture rectangle (0, 0, width, height) in window coordinates, set when a video opens;
    // 0 x 0 before that.
    void SetDrawSize(int width, int height);
    // Device pixels per window pixel on the panel's screen (1, or 2 with GDK_SCALE=2).
    double PictureScale() const;
    // The picture rectangle's size in device pixels: what the backend and the comments draw at.
    wxSize PicturePixels() const;
    int DrawWidth() const { return m_drawWidth.load(std::memory_order_relaxed); }
    int DrawHeight() const { return m_drawHeight.load(std::memory_order_relaxed); }

    std::uint32_t LastPaintTick() const { return m_pacer.LastDrawTick(); }
    // How many frames this panel has composed and shown (for tests and benchmarks).
    long FramesDrawn() const { return m_framesDrawn; }
    const FrameComposer& Composer() const { return m_composer; }
    // The hand cursor shows (the mouse is over something in the movie that answers a click).
    bool ShowsHandCursor() const { return m_handCursor; }

  private:
    void OnPaint(wxPaintEvent& event);
    // Left button and moves over the picture, to the playing backend; the right button is the
    // picture's menu and stays the frame's.
    void OnMouse(wxMouseEvent& event);
    void PaintPlaying(wxDC& dc, MediaCtrl& media);
    // Paused or stopped: the last composed picture, fitted to the picture rectangle should that
    // have changed since; black when nothing was composed yet.
    void PaintStill(wxDC& dc);
    // The rest of the panel (behind the control bar) in the panel's normal background colour.
    void PaintOutsidePicture(wxDC& dc);

    PanelOwner& m_owner;
    const TickSource& m_clock;
    PaintPacer m_pacer;
    FrameComposer m_composer;
    std::atomic<int> m_drawWidth{0};
    std::atomic<int> m_drawHeight{0};
    long m_framesDrawn = 0;
    bool m_handCursor = false;

    wxDECLARE_EVENT_TABLE();
};
