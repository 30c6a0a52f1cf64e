#pragma once
// The video panel: while a video plays it paints the current frame with the comments due over
// it, composed off screen and shown in one copy. Its paints are paced by the window's frame clock
// (one new frame per screen refresh) once the first playing paint has started the clock's ticks;
// where no frame clock ticks, by the repaint thread, at most one frame per 15 ms, with each
// paint's cost measured so that thread can pace itself. Paused or stopped, every paint shows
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
#include "ui/FrameClockTicks.h"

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

// The 15 ms guard, the frame clock's one frame per cycle and the measured paint interval, in
// wrapping 32-bit tick arithmetic.
class PaintPacer {
  public:
    static constexpr std::uint32_t kMinimumGap = 15;  // ms between two drawn frames
    static constexpr int kMinimumInterval = 16;       // ms the repaint thread sleeps at least
    // ms the repaint thread sleeps while the frame clock paces the paints: its requests then
    // only restart the clock's ticks should they have stopped.
    static constexpr int kFrameClockInterval = 100;
    static constexpr std::int64_t kNoCycle = -1;

    // True when at least 15 ms have passed since the last drawn frame (the first paint always
    // draws), or when cycle is a frame clock cycle in which no frame was drawn yet (a screen
    // refresh is due for a new frame however early its clock runs); the paint then becomes the
    // last drawn frame. The unsigned difference survives the tick count wrapping around.
    bool ShouldDraw(std::uint32_t now, std::int64_t cycle = kNoCycle);

    // The repaint interval for a paint that started at start and ended at end: its cost, but
    // at least 16 ms.
    static int Interval(std::uint32_t start, std::uint32_t end);

    std::uint32_t LastDrawTick() const { return m_lastDraw; }

  private:
    std::uint32_t m_lastDraw = 0;
    std::int64_t m_lastCycle = kNoCycle;
    bool m_drewBefore = false;
};

class Panel : public wxPanel {
  public:
    // Created as the main window's first child at (0, 0), 200 x 250, named "panel", with a custom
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

    // Paused: composes the picture again with the comments at the time they were last drawn
    // (after some were taken out) and repaints. Does nothing before a picture was composed.
    void ComposeAgain();

    std::uint32_t LastPaintTick() const { return m_pacer.LastDrawTick(); }
    // How many frames this panel has composed and shown (for tests and benchmarks).
    long FramesDrawn() const { return m_framesDrawn; }
    const FrameComposer& Composer() const { return m_composer; }

    // Whether a playing paint starts the frame clock's ticks (the default); off, the repaint
    // thread alone paces the paints, as where no frame clock ticks. For benchmarks and tests.
    void SetFrameClockPacing(bool use);
    bool FrameClockPaces() const { return m_ticks.Running(); }
    long FrameClockTickCount() const { return m_ticks.Ticks(); }

    // Whether paints go straight into the panel's own window rather than through the toolkit's
    // double buffer (one server-side picture made and copied per paint). Off by default. False
    // where the toolkit cannot: the panel then keeps the double buffer.
    bool SetDirectPainting(bool direct);
    // The hand cursor shows (the mouse is over something in the movie that answers a click).
    bool ShowsHandCursor() const { return m_handCursor; }

  private:
    void OnPaint(wxPaintEvent& event);
    // Left button and moves over the picture, to the playing backend; the right button is the
    // picture's menu and stays the frame's.
    void OnMouse(wxMouseEvent& event);
    // One frame clock cycle: while the active control plays, the picture is invalidated so the
    // cycle paints a new frame; otherwise the ticks end (false) until the next playing paint.
    bool OnFrameClockTick();
    void PaintPlaying(wxDC& dc, MediaCtrl& media);
    // Paused or stopped: the last composed picture, fitted to the picture rectangle should that
    // have changed since; black when nothing was composed yet.
    void PaintStill(wxDC& dc);
    // The rest of the panel (behind the control bar) in the panel's normal background colour.
    void PaintOutsidePicture(wxDC& dc);

    PanelOwner& m_owner;
    const TickSource& m_clock;
    PaintPacer m_pacer;
    FrameClockTicks m_ticks;
    bool m_useFrameClock = true;
    FrameComposer m_composer;
    std::atomic<int> m_drawWidth{0};
    std::atomic<int> m_drawHeight{0};
    long m_framesDrawn = 0;
    bool m_handCursor = false;

    wxDECLARE_EVENT_TABLE();
};
