#pragma once
// Counts the player's picture paints from outside, through the X DAMAGE extension: every time
// the X server is told to draw a rectangle of at least a quarter of the watched window, that is
// one paint of the picture (the status line and the controls are far smaller). Rectangles with
// the same server time stamp count once, since a paint can reach the server in pieces. A gap
// between two paints longer than lateMs counts as a late paint. Times are the X server's, so
// events read late (while the caller was busy handing a file over) still count at their time.
// One thread; its own X connection.

#include <cstdint>
#include <string>

struct _XDisplay;

class PaintCounter {
  public:
    PaintCounter(const std::string& display, int lateMs);
    ~PaintCounter();
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    // False when the display or its DAMAGE extension is missing.
    bool IsReady() const { return m_display != nullptr && m_damageBase >= 0; }

    // Watches this window from now on (a new window id starts a new watch; 0 stops watching).
    void Watch(unsigned long window);

    // Reads the events waiting so far, without blocking.
    void Poll();

    struct Counts {
        long paints = 0;
        long late = 0;
    };
    // What was counted since the last call, and starts counting afresh.
    Counts Take();

  private:
    _XDisplay* m_display = nullptr;
    int m_damageBase = -1;
    unsigned long m_window = 0;
    unsigned long m_damage = 0;
    int m_lateMs;
    bool m_sawPaint = false;
    unsigned long m_lastStamp = 0;
    Counts m_counts;
};
